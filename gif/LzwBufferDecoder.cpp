#include "gif/LzwBufferDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gif/LzwCodeReader.h"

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

// The literals' entries as a new table starts them, copied in at once. Widths
// over 8 write a literal's low byte, as TLzwDecoder does.
constexpr int kMostLiterals = 1 << (kMaxCodeWidth - 1);
struct TLiteralEntries {
    const std::uint8_t* from[kMostLiterals];
    std::uint16_t length[kMostLiterals];
    constexpr TLiteralEntries() : from(), length() {
        for (int i = 0; i < kMostLiterals; ++i) {
            from[i] = kLiterals.bytes + (i & 0xFF);
            length[i] = 1;
        }
    }
};
constexpr TLiteralEntries kLiteralEntries;

inline void CopyChunk(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t v[kChunk];
    std::memcpy(v, src, kChunk);
    std::memcpy(dst, v, kChunk);
}
}  // namespace

struct TLzwBufferDecoder::State {
    // A code's string: where its first byte is and its length. Literals
    // point into kLiterals, every other code into the buffer. The entry
    // after the last made (the last string and the next one's first byte)
    // is written as soon as the last string is, so that nothing about the
    // last string has to be kept: the next code only counts it in. One
    // slot more for when the table is full.
    const std::uint8_t* from[kMaxCodes + 1];
    std::uint16_t length[kMaxCodes + 1];

    const std::uint8_t* buffer = nullptr;
    unsigned clear = 0, firstFree = 0, nextFree = 0;
    int codeSize = 0, width = 0;
    std::uint32_t mask = 0;
    bool havePrev = false;  // as in TLzwDecoder
    bool suspect = false, afterClear = false;
    TStatus final = TStatus::NeedInput;

    std::uint64_t bits = 0;
    int held = 0;

    template <bool Suspect>
    TStatus Run(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed, std::uint8_t* buffer,
                std::size_t size, std::size_t& made);
};

TLzwBufferDecoder::TLzwBufferDecoder(int literalWidth, bool suspect) : state_(new State) {
    if (literalWidth < 1 || literalWidth > kMaxCodeWidth - 1)
        throw ELzwError("LZW literal width " + std::to_string(literalWidth) + " is outside 1..11");
    State& s = *state_;
    s.codeSize = literalWidth;
    s.clear = 1u << literalWidth;
    s.firstFree = s.clear + 2;
    s.nextFree = s.firstFree;
    s.width = literalWidth + 1;
    s.mask = (1u << s.width) - 1;
    s.suspect = suspect;
    std::memcpy(s.from, kLiteralEntries.from, s.clear * sizeof s.from[0]);
    std::memcpy(s.length, kLiteralEntries.length, s.clear * sizeof s.length[0]);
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
    if (made >= size) return TStatus::OutputFull;
    // A suspect stream is rare: the common loop has no test for it.
    return t.suspect ? t.Run<true>(in, inCount, inUsed, buffer, size, made)
                     : t.Run<false>(in, inCount, inUsed, buffer, size, made);
}

template <bool Suspect>
TLzwBufferDecoder::TStatus TLzwBufferDecoder::State::Run(const std::uint8_t* in, std::size_t inCount,
                                                         std::size_t& inUsed, std::uint8_t* buffer, std::size_t size,
                                                         std::size_t& made) {
    // Working values in locals, as in TLzwDecoder: stores to the buffer
    // could otherwise alias them.
    std::uint8_t* w = buffer + made;
    std::uint8_t* const wEnd = buffer + size;
    const std::uint8_t** const fromOf = from;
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
        // As in TLzwDecoder: whole bytes read ahead go back to the caller
        // unless more input is wanted.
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
        made = static_cast<std::size_t>(w - buffer);
        if (status == TStatus::End || status == TStatus::Damaged) final = status;
        return status;
    };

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
            // Only a pixel value may follow a clear code.
            if (code >= clearCode) return finish(TStatus::Damaged);
            if (Suspect && !justCleared) return finish(TStatus::Damaged);
            *w = static_cast<std::uint8_t>(code);
            fromOf[next] = w;
            lengthOf[next] = 2;
            ++w;
            prev = true;
            justCleared = false;
        } else {
            if (Suspect) return finish(TStatus::Damaged);
            // A code beyond the one being defined refers to nothing. A full
            // table defines none, and every code of 12 bits is below 4096.
            if (code > next) return finish(TStatus::Damaged);
            if (next < kMaxCodes) {
                ++next;
                if (next > m && wid < kMaxCodeWidth) {
                    ++wid;
                    m = m * 2 + 1;
                }
            }
            const std::uint8_t* src = fromOf[code];
            const std::size_t n = lengthOf[code];
            if (n + (kChunk - 1) <= static_cast<std::size_t>(wEnd - w)) {
                // Whole chunks, front to back. A string ends before this one
                // begins, except the code being defined, which begins with
                // the last string and ends one byte into itself: its last
                // byte is read again once the first chunk has written it.
                CopyChunk(w, src);
                for (std::size_t k = kChunk; k < n; k += kChunk) CopyChunk(w + k, src + k);
                w[n - 1] = src[n - 1];
                fromOf[next] = w;
                lengthOf[next] = static_cast<std::uint16_t>(n + 1);
                w += n;
            } else {
                // Near the end of the buffer: byte by byte, what fits.
                const std::size_t fit = std::min(n, static_cast<std::size_t>(wEnd - w));
                for (std::size_t k = 0; k < fit; ++k) w[k] = src[k];
                fromOf[next] = w;
                lengthOf[next] = static_cast<std::uint16_t>(n + 1);
                w += fit;
            }
        }
        if (w == wEnd) return finish(TStatus::OutputFull);
    }
}
