#include "gif/LzwPackedDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "gif/LzwCodeReader.h"

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
// A string is copied 56 bits a step: one unaligned big-endian word read,
// shifted by at most 7 bits, still holds 57 good bits.
constexpr std::size_t kStepBits = 56;

inline std::uint64_t LoadBig64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline void StoreBig64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// The pixels written so far, as a bit stream: whole 64-bit words stored,
// the bits after them (fewer than 64, the rest zero) held in a register.
// Writing never reads memory back, so no store waits on a load of the same
// word, and the newest strings are read from the register.
struct TBitStream {
    std::uint8_t* buf;
    std::size_t bytes;
    std::size_t o;      // the byte the held bits start at
    std::uint64_t acc;  // held bits, first at the top
    unsigned n;         // how many

    std::size_t Bits() const { return o * 8 + n; }

    // Appends the top `take` bits of v (1..56; the bits below them zero).
    void Put(std::uint64_t v, unsigned take) {
        acc |= v >> n;
        n += take;
        if (n >= 64) {
            StoreBig64(buf + o, acc);
            o += 8;
            n -= 64;
            acc = v << (take - n);  // zero when n is: v has no bits below its top `take`
        }
    }

    // The `take` bits (1..56) from bit s at the top, the rest zero. Bits not
    // written yet read as zero.
    std::uint64_t Get(std::size_t s, unsigned take) const {
        const std::size_t base = o * 8;
        std::uint64_t v;
        if (s >= base) {
            v = acc << (s - base);
        } else {
            const std::size_t at = s >> 3;
            if (at + 8 <= bytes) {
                v = LoadBig64(buf + at);
            } else {
                v = 0;
                for (std::size_t i = 0; i < 8 && at + i < bytes; ++i) v |= std::uint64_t{buf[at + i]} << (56 - 8 * i);
            }
            v <<= (s & 7);
            const std::size_t c = base - s;
            if (c < take) v = (v & ~(~std::uint64_t{0} >> c)) | (acc >> c);
        }
        return v & ~(~std::uint64_t{0} >> take);
    }

    // The held bits into memory too, whole bytes (the rest of the last one
    // zero), so that the buffer shows every pixel made.
    void Show() const {
        for (unsigned i = 0; i * 8 < n; ++i) buf[o + i] = static_cast<std::uint8_t>(acc >> (56 - 8 * i));
    }

    // n bits from bit src appended, front to back: a source that runs into
    // what is being written reads what the steps before wrote.
    void Copy(std::size_t src, std::size_t count) {
        // Whole words while the source, and the byte after it, are stored:
        // two loads and one store for 64 bits.
        while (count >= 64 && src + 72 <= o * 8) {
            const std::size_t at = src >> 3;
            const unsigned shift = static_cast<unsigned>(src & 7);
            const std::uint64_t v = LoadBig64(buf + at) << shift | (std::uint64_t{buf[at + 8]} << shift) >> 8;
            StoreBig64(buf + o, acc | (v >> n));
            acc = v << (63 - n) << 1;  // zero when n is
            o += 8;
            src += 64;
            count -= 64;
        }
        for (std::size_t k = 0; k < count; k += kStepBits) {
            const unsigned take = static_cast<unsigned>(std::min(kStepBits, count - k));
            Put(Get(src + k, take), take);
        }
    }
};
}  // namespace

struct TLzwPackedDecoder::State {
    // A code's string: the pixel it starts at and its length. Literals have
    // no place in the buffer and are written from their value. The entry
    // after the last made is written with the last string, as in
    // TLzwBufferDecoder. One slot more for when the table is full.
    std::size_t from[kMaxCodes + 1];
    std::uint16_t length[kMaxCodes + 1];

    const std::uint8_t* buffer = nullptr;
    unsigned clear = 0, firstFree = 0, nextFree = 0;
    int codeSize = 0, width = 0, pixelBits = 1;
    std::uint32_t mask = 0;
    bool havePrev = false;
    bool suspect = false, afterClear = false;
    TStatus final = TStatus::NeedInput;

    std::uint64_t bits = 0;
    int held = 0;
    // The output's held bits between calls.
    std::size_t outByte = 0;
    std::uint64_t outBits = 0;
    unsigned outHeld = 0;

    template <unsigned U, bool Suspect>
    TStatus Run(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed, std::uint8_t* buffer,
                std::size_t bytes, std::size_t count, std::size_t& made);
};

TLzwPackedDecoder::TLzwPackedDecoder(int literalWidth, int pixelBits, bool suspect) : state_(new State) {
    if (literalWidth < 1 || literalWidth > kMaxCodeWidth - 1)
        throw ELzwError("LZW literal width " + std::to_string(literalWidth) + " is outside 1..11");
    if (pixelBits != 1 && pixelBits != 4) throw ELzwError("LZW packed pixels are 1 or 4 bits");
    State& s = *state_;
    s.codeSize = literalWidth;
    s.clear = 1u << literalWidth;
    s.firstFree = s.clear + 2;
    s.nextFree = s.firstFree;
    s.width = literalWidth + 1;
    s.mask = (1u << s.width) - 1;
    s.pixelBits = pixelBits;
    s.suspect = suspect;
}

TLzwPackedDecoder::~TLzwPackedDecoder() = default;

TLzwPackedDecoder::TStatus TLzwPackedDecoder::Decode(const std::uint8_t* in, std::size_t inCount,
                                                     std::size_t& inUsed, std::uint8_t* buffer, std::size_t bytes,
                                                     std::size_t count, std::size_t& made) {
    State& t = *state_;
    inUsed = 0;
    if (!t.buffer) t.buffer = buffer;
    if (t.buffer != buffer) throw ELzwError("LZW packed decoder given another buffer");
    if (count > bytes * 8 / static_cast<std::size_t>(t.pixelBits))
        throw ELzwError("LZW packed decoder given a buffer too small for its pixels");
    if (t.final != TStatus::NeedInput) return t.final;
    if (made >= count) return TStatus::OutputFull;
    if (t.pixelBits == 1)
        return t.suspect ? t.Run<1, true>(in, inCount, inUsed, buffer, bytes, count, made)
                         : t.Run<1, false>(in, inCount, inUsed, buffer, bytes, count, made);
    return t.suspect ? t.Run<4, true>(in, inCount, inUsed, buffer, bytes, count, made)
                     : t.Run<4, false>(in, inCount, inUsed, buffer, bytes, count, made);
}

template <unsigned U, bool Suspect>
TLzwPackedDecoder::TStatus TLzwPackedDecoder::State::Run(const std::uint8_t* in, std::size_t inCount,
                                                         std::size_t& inUsed, std::uint8_t* buf, std::size_t bytes,
                                                         std::size_t count, std::size_t& made) {
    TBitStream out{buf, bytes, outByte, outBits, outHeld};
    std::size_t w = made;
    std::size_t* const fromOf = from;
    std::uint16_t* const lengthOf = length;
    const unsigned clearCode = clear;
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + inCount;
    std::uint64_t b = bits;
    int h = held;
    int wid = width;
    unsigned next = nextFree;
    std::uint32_t m = mask;
    bool prev = havePrev, justCleared = afterClear;

    auto finish = [&](TStatus status) {
        if (status != TStatus::NeedInput) {
            p -= h / 8;
            h %= 8;
        }
        bits = b & ((std::uint64_t{1} << h) - 1);
        held = h;
        width = wid;
        nextFree = next;
        mask = m;
        havePrev = prev;
        afterClear = justCleared;
        inUsed = static_cast<std::size_t>(p - in);
        out.Show();
        outByte = out.o;
        outBits = out.acc;
        outHeld = out.n;
        made = w;
        if (status == TStatus::End || status == TStatus::Damaged) final = status;
        return status;
    };
    // A literal's low U bits, at the top of a word.
    auto literal = [](unsigned code) { return std::uint64_t{code & ((1u << U) - 1)} << (64 - U); };

    for (;;) {
        if (h < wid && !lzw::Refill(b, h, p, end, wid)) return finish(TStatus::NeedInput);
        const unsigned code = static_cast<unsigned>(b) & m;
        b >>= wid;
        h -= wid;

        if (code - clearCode < 2) {
            if (code == clearCode + 1) return finish(TStatus::End);
            wid = codeSize + 1;
            m = (1u << wid) - 1;
            next = firstFree;
            prev = false;
            justCleared = true;
            continue;
        }
        if (!prev) {
            if (code >= clearCode) return finish(TStatus::Damaged);
            if (Suspect && !justCleared) return finish(TStatus::Damaged);
            out.Put(literal(code), U);
            fromOf[next] = w;
            lengthOf[next] = 2;
            ++w;
            prev = true;
            justCleared = false;
        } else {
            if (Suspect) return finish(TStatus::Damaged);
            if (code > next) return finish(TStatus::Damaged);
            if (next < kMaxCodes) {
                ++next;
                if (next > m && wid < kMaxCodeWidth) {
                    ++wid;
                    m = m * 2 + 1;
                }
            }
            fromOf[next] = w;
            if (code < clearCode) {
                out.Put(literal(code), U);
                lengthOf[next] = 2;
                ++w;
            } else {
                const std::size_t src = fromOf[code];
                const std::size_t n = lengthOf[code];
                lengthOf[next] = static_cast<std::uint16_t>(n + 1);
                const std::size_t fit = std::min(n, count - w);
                if (src + n - 1 == w) {
                    // The code being defined: the last string and its own
                    // first pixel, which is only now written.
                    out.Copy(src * U, (fit - (fit == n)) * U);
                    if (fit == n) out.Put(out.Get(src * U, U), U);
                } else {
                    out.Copy(src * U, fit * U);
                }
                w += fit;
            }
        }
        if (w == count) return finish(TStatus::OutputFull);
    }
}
