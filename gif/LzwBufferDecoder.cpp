#include "gif/LzwBufferDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
// Strings are copied a chunk at a time, which may read and write up to a
// chunk less one byte past their end.
constexpr std::size_t kChunk = 16;

// Where a literal's string sits: byte i holds i, and a chunk can be read
// from any of them.
struct TLiterals {
    std::uint8_t bytes[256 + kChunk];
    constexpr TLiterals() : bytes() {
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    }
};
constexpr TLiterals kLiterals;

inline std::uint64_t LoadLittle64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline void CopyChunk(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t v[kChunk];
    std::memcpy(v, src, kChunk);
    std::memcpy(dst, v, kChunk);
}
}  // namespace

struct TLzwBufferDecoder::State {
    // A code's string: its first byte and its length. Literals point into
    // kLiterals, every other code into the buffer.
    const std::uint8_t* from[kMaxCodes];
    std::uint16_t length[kMaxCodes];

    const std::uint8_t* buffer = nullptr;
    unsigned clear = 0, endCode = 0, firstFree = 0, nextFree = 0;
    int codeSize = 0, width = 0;
    unsigned capacity = 0;
    std::uint32_t mask = 0;
    // Where the last code's string was written, and its length: the next
    // code's entry is that string and one byte more, which the buffer holds
    // right there once the next string is written.
    std::size_t lastAt = 0;
    unsigned lastLength = 0;
    bool tableFull = false;
    bool havePrev = false;  // as in TLzwDecoder
    bool suspect = false, afterClear = false;
    TStatus final = TStatus::NeedInput;

    std::uint64_t bits = 0;
    int held = 0;
};

TLzwBufferDecoder::TLzwBufferDecoder(int literalWidth, bool suspect) : state_(new State) {
    if (literalWidth < 1 || literalWidth > kMaxCodeWidth - 1)
        throw ELzwError("LZW literal width " + std::to_string(literalWidth) + " is outside 1..11");
    State& s = *state_;
    s.codeSize = literalWidth;
    s.clear = 1u << literalWidth;
    s.endCode = s.clear + 1;
    s.firstFree = s.clear + 2;
    s.nextFree = s.firstFree;
    s.width = literalWidth + 1;
    s.capacity = 1u << s.width;
    s.mask = s.capacity - 1;
    s.suspect = suspect;
    // Literals past 255 (widths over 8) write their low byte, as TLzwDecoder does.
    for (unsigned i = 0; i < s.clear; ++i) {
        s.from[i] = kLiterals.bytes + (i & 0xFF);
        s.length[i] = 1;
    }
}

TLzwBufferDecoder::~TLzwBufferDecoder() = default;

TLzwBufferDecoder::TStatus TLzwBufferDecoder::Decode(const std::uint8_t* in, std::size_t inCount,
                                                     std::size_t& inUsed, std::uint8_t* buffer, std::size_t size,
                                                     std::size_t& made) {
    State& t = *state_;
    inUsed = 0;
    if (!t.buffer) t.buffer = buffer;
    if (t.buffer != buffer) throw ELzwError("LZW buffer decoder given another buffer");
    if (t.final != TStatus::NeedInput) return t.final;
    std::size_t o = made;
    if (o >= size) return TStatus::OutputFull;

    // Working values in locals, as in TLzwDecoder: stores to the buffer
    // could otherwise alias them.
    std::uint8_t* const out = buffer;
    const std::uint8_t** const from = t.from;
    std::uint16_t* const length = t.length;
    const unsigned clear = t.clear, endCode = t.endCode;
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + inCount;
    std::uint64_t bits = t.bits;
    int held = t.held;
    int width = t.width;
    unsigned capacity = t.capacity, nextFree = t.nextFree, lastLength = t.lastLength;
    std::size_t lastAt = t.lastAt;
    std::uint32_t mask = t.mask;
    bool tableFull = t.tableFull, havePrev = t.havePrev, afterClear = t.afterClear;
    const bool suspect = t.suspect;

    auto finish = [&](TStatus status) {
        // As in TLzwDecoder: whole bytes read ahead go back to the caller
        // unless more input is wanted.
        if (status != TStatus::NeedInput) {
            p -= held / 8;
            held %= 8;
        }
        t.bits = bits & ((std::uint64_t{1} << held) - 1);
        t.held = held;
        t.width = width;
        t.capacity = capacity;
        t.nextFree = nextFree;
        t.lastAt = lastAt;
        t.lastLength = lastLength;
        t.mask = mask;
        t.tableFull = tableFull;
        t.havePrev = havePrev;
        t.afterClear = afterClear;
        inUsed = static_cast<std::size_t>(p - in);
        made = o;
        if (status == TStatus::End || status == TStatus::Damaged) t.final = status;
        return status;
    };

    for (;;) {
        if (held < width) {
            if (end - p >= 8) {
                bits |= LoadLittle64(p) << held;
                p += (63 - held) >> 3;
                held |= 56;
            } else {
                do {
                    if (p == end) return finish(TStatus::NeedInput);
                    bits |= static_cast<std::uint64_t>(*p++) << held;
                    held += 8;
                } while (held < width);
            }
        }
        const unsigned code = static_cast<unsigned>(bits) & mask;
        bits >>= width;
        held -= width;

        if (code - clear < 2) {
            if (code == endCode) return finish(TStatus::End);
            width = t.codeSize + 1;
            capacity = 1u << width;
            mask = capacity - 1;
            nextFree = t.firstFree;
            tableFull = false;
            havePrev = false;
            afterClear = true;
            continue;
        }
        if (!havePrev) {
            // Only a pixel value may follow a clear code.
            if (code >= clear) return finish(TStatus::Damaged);
            if (suspect && !afterClear) return finish(TStatus::Damaged);
            out[o] = static_cast<std::uint8_t>(code);
            lastAt = o;
            lastLength = 1;
            ++o;
            havePrev = true;
            afterClear = false;
        } else {
            if (suspect) return finish(TStatus::Damaged);
            if (code > nextFree) return finish(TStatus::Damaged);
            if (!tableFull) {
                // The last string and the first byte of this one: for the
                // code being defined right now, the copy below writes that
                // byte as the last of its own string.
                from[nextFree] = out + lastAt;
                length[nextFree] = static_cast<std::uint16_t>(lastLength + 1);
                ++nextFree;
                if (nextFree >= capacity) {
                    if (width < kMaxCodeWidth) {
                        ++width;
                        capacity <<= 1;
                        mask = capacity - 1;
                    } else {
                        tableFull = true;
                    }
                }
            } else if (code == nextFree) {
                return finish(TStatus::Damaged);
            }
            const std::uint8_t* src = from[code];
            const std::size_t n = length[code];
            std::uint8_t* dst = out + o;
            if (n + (kChunk - 1) <= size - o) {
                // Whole chunks, front to back. A string ends before this one
                // begins, except the code being defined, which begins with
                // the last string and ends one byte into itself: its last
                // byte is read again once the first chunk has written it.
                CopyChunk(dst, src);
                for (std::size_t k = kChunk; k < n; k += kChunk) CopyChunk(dst + k, src + k);
                dst[n - 1] = src[n - 1];
                lastAt = o;
                lastLength = static_cast<unsigned>(n);
                o += n;
            } else {
                // Near the end of the buffer: byte by byte, what fits.
                const std::size_t fit = std::min(n, size - o);
                for (std::size_t k = 0; k < fit; ++k) dst[k] = src[k];
                lastAt = o;
                lastLength = static_cast<unsigned>(n);
                o += fit;
            }
        }
        if (o == size) return finish(TStatus::OutputFull);
    }
}
