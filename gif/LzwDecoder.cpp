#include "gif/LzwDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gif/LzwCodeReader.h"

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
// Bytes of a string kept with each code. A longer string is written back to
// front a block a step, one table look-up per block instead of per byte.
constexpr unsigned kBlock = 16;
using TBlock = std::uint8_t __attribute__((vector_size(kBlock)));
// All ones at kBlock and zeros around: read from kOneAt + kBlock - k, a
// block with byte k set.
alignas(64) constexpr std::uint8_t kOneAt[2 * kBlock] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};

}  // namespace

struct TLzwDecoder::State {
    // A code's string is its last block (1 to kBlock bytes, zeros after
    // them) behind the string of its prefix code, whose length is a multiple
    // of kBlock. A new code is its predecessor's block with one byte more,
    // or a block of its own.
    alignas(16) std::uint8_t block[kMaxCodes][kBlock];
    // What else a code knows, in one word, made and read back whole: the
    // prefix code in bits 0..15, length - 1 in 16..31, the first byte in
    // 32..39.
    std::uint64_t meta[kMaxCodes];
    static unsigned Prefix(std::uint64_t m) { return static_cast<std::uint16_t>(m); }
    static unsigned LengthM1(std::uint64_t m) { return static_cast<std::uint16_t>(m >> 16); }
    static unsigned First(std::uint64_t m) { return static_cast<std::uint8_t>(m >> 32); }
    // A string that did not fit the room of a call, front to back; the part
    // not written yet is [pendingAt, pendingEnd).
    std::uint8_t pending[kMaxCodes + kBlock];
    unsigned pendingAt = 0, pendingEnd = 0;

    unsigned clear = 0, endCode = 0, firstFree = 0, nextFree = 0;
    int codeSize = 0, width = 0;
    unsigned capacity = 0;
    std::uint32_t mask = 0;
    unsigned prevCode = 0;
    bool tableFull = false;
    // No previous code at the start and after a clear code: the next code
    // is taken as a single pixel and adds no entry.
    bool havePrev = false;
    bool suspect = false, afterClear = false;
    TStatus final = TStatus::NeedInput;  // End or Damaged once met

    // Bits read but not used yet: fewer than a code between calls.
    std::uint64_t bits = 0;
    int held = 0;

    // Writes code's string to dst[0, length); the zeros of its last block
    // go on up to the next multiple of kBlock.
    void WriteString(unsigned code, std::uint8_t* dst) const {
        std::uint8_t* d = dst + (LengthM1(meta[code]) & ~(kBlock - 1));
        for (;;) {
            std::memcpy(d, block[code], kBlock);
            if (d == dst) return;
            d -= kBlock;
            code = Prefix(meta[code]);
        }
    }

    // Makes code the string of prev with byte b after it. The block moves as
    // one 16-byte value: a code made from the one just made reads back what
    // was just stored, which the processor forwards only when the sizes
    // match.
    void AddString(unsigned code, unsigned prev, unsigned b) {
        std::uint64_t m = meta[prev];
        const unsigned used = (LengthM1(m) & (kBlock - 1)) + 1;  // bytes in prev's last block
        TBlock v;
        if (used < kBlock) {
            std::memcpy(&v, block[prev], kBlock);
            TBlock at;
            std::memcpy(&at, kOneAt + kBlock - used, kBlock);
            v |= at & static_cast<std::uint8_t>(b);
        } else {
            v = TBlock{};
            v[0] = static_cast<std::uint8_t>(b);
            m = (m & ~std::uint64_t{0xFFFF}) | prev;
        }
        std::memcpy(block[code], &v, kBlock);
        meta[code] = m + (std::uint64_t{1} << 16);
    }
};

TLzwDecoder::TLzwDecoder(int literalWidth, bool suspect) : state_(new State) {
    if (literalWidth < 1 || literalWidth > kMaxCodeWidth - 1)
        throw ELzwError("LZW literal width " + std::to_string(literalWidth) + " is outside 1..11");
    // Only the literals need values before the first code: every other entry
    // is written when it is made.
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
    for (unsigned i = 0; i < s.clear; ++i) {
        std::memset(s.block[i], 0, kBlock);
        s.block[i][0] = static_cast<std::uint8_t>(i);
        s.meta[i] = std::uint64_t{static_cast<std::uint8_t>(i)} << 32;
    }
}

TLzwDecoder::~TLzwDecoder() = default;

TLzwDecoder::TStatus TLzwDecoder::Decode(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed,
                                         std::uint8_t* out, std::size_t outCount, std::size_t& outMade) {
    State& t = *state_;
    inUsed = 0;
    outMade = 0;
    if (t.final != TStatus::NeedInput) return t.final;
    std::size_t o = 0;
    // A string cut short by the room of the last call goes first.
    if (t.pendingAt < t.pendingEnd) {
        o = std::min<std::size_t>(t.pendingEnd - t.pendingAt, outCount);
        std::memcpy(out, t.pending + t.pendingAt, o);
        t.pendingAt += static_cast<unsigned>(o);
    }
    outMade = o;
    if (o == outCount) return TStatus::OutputFull;

    // The working values live in locals: every byte written to out could
    // otherwise alias them and force a reload.
    const unsigned clear = t.clear, endCode = t.endCode;
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + inCount;
    std::uint64_t bits = t.bits;
    int held = t.held;
    int width = t.width;
    unsigned capacity = t.capacity, nextFree = t.nextFree, prevCode = t.prevCode;
    std::uint32_t mask = t.mask;
    bool tableFull = t.tableFull, havePrev = t.havePrev, afterClear = t.afterClear;
    const bool suspect = t.suspect;

    auto finish = [&](TStatus status) {
        // Whole bytes read ahead go back to the caller: a call uses exactly
        // the bytes up to the last bit of the last code it read. NeedInput
        // keeps every byte; the bits of a code begun wait here.
        if (status != TStatus::NeedInput) {
            p -= held / 8;
            held %= 8;
        }
        t.bits = bits & ((std::uint64_t{1} << held) - 1);
        t.held = held;
        t.width = width;
        t.capacity = capacity;
        t.nextFree = nextFree;
        t.prevCode = prevCode;
        t.mask = mask;
        t.tableFull = tableFull;
        t.havePrev = havePrev;
        t.afterClear = afterClear;
        inUsed = static_cast<std::size_t>(p - in);
        outMade = o;
        if (status == TStatus::End || status == TStatus::Damaged) t.final = status;
        return status;
    };

    for (;;) {
        if (held < width && !lzw::Refill(bits, held, p, end, width)) return finish(TStatus::NeedInput);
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
            prevCode = code;
            out[o++] = static_cast<std::uint8_t>(code);
            havePrev = true;
            afterClear = false;
        } else {
            if (suspect) return finish(TStatus::Damaged);
            // A code beyond the next free one refers to nothing.
            if (code > nextFree) return finish(TStatus::Damaged);
            if (!tableFull) {
                // The new entry is the previous string and the first byte of
                // this one; for the code being defined right now, that is the
                // previous string's own first byte.
                t.AddString(nextFree, prevCode, State::First(t.meta[code == nextFree ? prevCode : code]));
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
            const std::size_t lm1 = State::LengthM1(t.meta[code]);
            const std::size_t room = outCount - o;
            if (lm1 + kBlock <= room) {
                t.WriteString(code, out + o);
                o += lm1 + 1;
            } else {
                // Near the end of the room: whole into the pending buffer,
                // and what fits from there.
                t.WriteString(code, t.pending);
                const std::size_t n = std::min(lm1 + 1, room);
                std::memcpy(out + o, t.pending, n);
                o += n;
                t.pendingAt = static_cast<unsigned>(n);
                t.pendingEnd = static_cast<unsigned>(lm1 + 1);
            }
            prevCode = code;
        }
        if (o == outCount) return finish(TStatus::OutputFull);
    }
}
