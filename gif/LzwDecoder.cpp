#include "gif/LzwDecoder.h"

#include <string>

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
}  // namespace

struct TLzwDecoder::State {
    std::uint16_t prefix[kMaxCodes];
    std::uint16_t suffix[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    // A string backwards, and the pixel a new code adds; what did not fit
    // the room of the last call waits here.
    std::uint16_t stack[kMaxCodes + 2];
    unsigned waiting = 0;

    unsigned clear = 0, endCode = 0, firstFree = 0, nextFree = 0;
    int codeSize = 0, width = 0;
    unsigned capacity = 0;
    std::uint32_t mask = 0;
    unsigned prevCode = 0, firstPixel = 0;
    bool tableFull = false;
    // No previous code at the start and after a clear code: the next code
    // is taken as a single pixel and adds no entry.
    bool havePrev = false;
    bool suspect = false, afterClear = false;
    TStatus final = TStatus::NeedInput;  // End or Damaged once met

    std::uint64_t bits = 0;
    int held = 0;
};

TLzwDecoder::TLzwDecoder(int literalWidth, bool suspect) : state_(std::make_unique<State>()) {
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
    for (unsigned i = 0; i < s.clear; ++i) {
        s.suffix[i] = static_cast<std::uint16_t>(i);
        s.length[i] = 1;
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
    while (t.waiting > 0 && o < outCount) out[o++] = static_cast<std::uint8_t>(t.stack[--t.waiting]);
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
    unsigned capacity = t.capacity, nextFree = t.nextFree, prevCode = t.prevCode, firstPixel = t.firstPixel;
    std::uint32_t mask = t.mask;
    bool tableFull = t.tableFull, havePrev = t.havePrev, afterClear = t.afterClear;
    const bool suspect = t.suspect;
    std::uint16_t* const prefix = t.prefix;
    std::uint16_t* const suffix = t.suffix;
    std::uint16_t* const length = t.length;
    std::uint16_t* const stack = t.stack;

    auto finish = [&](TStatus status) {
        t.bits = bits;
        t.held = held;
        t.width = width;
        t.capacity = capacity;
        t.nextFree = nextFree;
        t.prevCode = prevCode;
        t.firstPixel = firstPixel;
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
        while (held < width) {
            if (p == end) return finish(TStatus::NeedInput);
            bits |= static_cast<std::uint64_t>(*p++) << held;
            held += 8;
        }
        const unsigned code = static_cast<unsigned>(bits) & mask;
        bits >>= width;
        held -= width;

        if (code == endCode) return finish(TStatus::End);
        if (code == clear) {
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
            firstPixel = code;
            out[o++] = static_cast<std::uint8_t>(code);
            havePrev = true;
            afterClear = false;
        } else {
            if (suspect) return finish(TStatus::Damaged);
            // A code beyond the next free one refers to nothing.
            if (code > nextFree) return finish(TStatus::Damaged);
            unsigned cur = code;
            unsigned len;
            unsigned tail = 0;  // pixel appended to the previous string for a code not yet in the table
            bool kwk = false;
            if (cur == nextFree) {
                if (tableFull) return finish(TStatus::Damaged);
                cur = prevCode;
                tail = firstPixel;
                kwk = true;
                len = length[cur] + 1u;
            } else {
                len = length[cur];
            }
            if (o + len <= outCount) {
                // The whole string fits: written backwards in place.
                std::uint8_t* d = out + o + len - 1;
                if (kwk) *d-- = static_cast<std::uint8_t>(tail);
                while (cur >= clear) {
                    *d-- = static_cast<std::uint8_t>(suffix[cur]);
                    cur = prefix[cur];
                }
                *d = static_cast<std::uint8_t>(cur);
                o += len;
            } else {
                unsigned sp = 0;
                if (kwk) stack[sp++] = static_cast<std::uint16_t>(tail);
                while (cur >= clear) {
                    if (sp >= kMaxCodes) return finish(TStatus::Damaged);  // never for a sound table
                    stack[sp++] = suffix[cur];
                    cur = prefix[cur];
                }
                stack[sp++] = static_cast<std::uint16_t>(cur);
                while (sp > 0 && o < outCount) out[o++] = static_cast<std::uint8_t>(stack[--sp]);
                t.waiting = sp;
            }
            firstPixel = cur;
            if (!tableFull) {
                prefix[nextFree] = static_cast<std::uint16_t>(prevCode);
                suffix[nextFree] = static_cast<std::uint16_t>(firstPixel);
                length[nextFree] = static_cast<std::uint16_t>(length[prevCode] + 1);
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
            }
            prevCode = code;
        }
        if (o == outCount) return finish(TStatus::OutputFull);
    }
}
