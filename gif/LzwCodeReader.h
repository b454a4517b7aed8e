// Taking GIF LZW codes from the code bytes, least significant bit first:
// the one bit reader both decoders inline into their loops.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace lzw {

inline std::uint64_t LoadLittle64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Tops `bits` up to at least `width` held bits from [p, end). False when
// the bytes run out first; the bits of the bytes taken stay held.
[[gnu::always_inline]] inline bool Refill(std::uint64_t& bits, int& held, const std::uint8_t*& p,
                                          const std::uint8_t* end, int width) {
    if (end - p >= 8) {
        // A word at a time: at least 56 bits held afterwards. The bits above
        // `held` repeat the next byte's, so or-ing it in again later changes
        // nothing.
        bits |= LoadLittle64(p) << held;
        p += (63 - held) >> 3;
        held |= 56;
        return true;
    }
    // The end of the piece, a byte at a time.
    do {
        if (p == end) return false;
        bits |= static_cast<std::uint64_t>(*p++) << held;
        held += 8;
    } while (held < width);
    return true;
}

}  // namespace lzw
