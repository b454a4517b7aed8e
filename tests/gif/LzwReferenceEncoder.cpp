#include "gif/LzwReferenceEncoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int RefHashSize = 17777;
constexpr int RefTableSize = 4096;
constexpr int RefLastCode = 4094;

// The string table: a slot holds (prefix code, pixel) as a 20-bit key and the
// string's code, (key << 12) | code; 0 is empty, since no string gets code 0.
// Slots are found from the key by a multiplicative hash spread over the whole
// table, so long runs of one colour do not pile up in a few slots.
class TStringTable {
public:
    TStringTable() : slots_(std::make_unique<std::uint32_t[]>(RefHashSize)) {}

    // Code of the string prefix + pixel, or 0 with slot set to where it goes.
    unsigned Find(unsigned prefix, unsigned pixel, unsigned& slot) const {
        const std::uint32_t key = (prefix << 8) | pixel;
        unsigned s = Spread(key);
        for (;;) {
            std::uint32_t v = slots_[s];
            if (v == 0) break;
            if ((v >> 12) == key) return v & 0xFFF;
            if (++s == RefHashSize) s = 0;
        }
        slot = s;
        return 0;
    }
    void Add(unsigned slot, unsigned prefix, unsigned pixel, unsigned code) {
        slots_[slot] = (((prefix << 8) | pixel) << 12) | code;
    }
    void Clear() { std::memset(slots_.get(), 0, sizeof(std::uint32_t) * RefHashSize); }

private:
    static unsigned Spread(std::uint32_t key) {
        return static_cast<unsigned>((static_cast<std::uint64_t>(key * 0x9E3779B1u) * RefHashSize) >> 32);
    }
    std::unique_ptr<std::uint32_t[]> slots_;
};

}  // namespace

struct TLzwReferenceEncoder::State {
    State(std::vector<std::uint8_t>& out, int literalWidth)
        : out(out),
          initialWidth(literalWidth + 1),
          clear(1u << literalWidth),
          end(clear + 1),
          next(end),
          limit(1u << initialWidth),
          width(initialWidth) {
        std::fill(std::begin(lastPixel), std::end(lastPixel), static_cast<std::int16_t>(-1));
        std::fill(std::begin(lastChild), std::end(lastChild), static_cast<std::uint16_t>(0));
    }

    // Codes go out least significant bit first, whole bytes as they fill,
    // gathered here and handed to the output a few thousand at a time.
    void Put(unsigned code) {
        bits |= static_cast<std::uint64_t>(code) << held;
        held += width;
        while (held >= 8) {
            gathered[count++] = static_cast<std::uint8_t>(bits);
            bits >>= 8;
            held -= 8;
        }
        if (count > sizeof gathered - 8) Hand();
    }
    void Hand() {
        out.insert(out.end(), gathered, gathered + count);
        count = 0;
    }

    void Pixel(unsigned p) {
        if (!pending) {
            prefix = p;
            pending = true;
            return;
        }
        // Most strings go on as they went last time (runs of one colour).
        if (lastPixel[prefix] == static_cast<int>(p)) {
            prefix = lastChild[prefix];
            return;
        }
        unsigned slot = 0;
        if (unsigned code = table.Find(prefix, p, slot)) {
            Remember(prefix, p, code);
            prefix = code;
            return;
        }
        Put(prefix);
        ++next;
        table.Add(slot, prefix, p, next);
        Remember(prefix, p, next);
        lastPixel[next] = -1;
        prefix = p;
        if (next >= limit) {
            // The code just assigned needs one more bit; so does every later one.
            limit <<= 1;
            ++width;
        } else if (next >= RefLastCode) {
            // Table full: the pixel goes out on its own, then a clear.
            Put(prefix);
            Put(clear);
            pending = false;
            next = end;
            width = initialWidth;
            limit = 1u << initialWidth;
            table.Clear();
            std::fill(lastPixel, lastPixel + clear, -1);
        }
    }

    void Remember(unsigned prefix, unsigned pixel, unsigned code) {
        lastPixel[prefix] = static_cast<std::int16_t>(pixel);
        lastChild[prefix] = static_cast<std::uint16_t>(code);
    }

    std::vector<std::uint8_t>& out;
    std::uint64_t bits = 0;
    int held = 0;
    std::uint8_t gathered[4096];
    std::size_t count = 0;
    TStringTable table;
    const int initialWidth;
    const unsigned clear, end;
    unsigned next, limit;
    int width;
    unsigned prefix = 0;
    bool pending = false;
    bool finished = false;
    // Per code: the pixel that last extended it (-1 for none) and the code of
    // that longer string; a cache in front of the string table.
    std::int16_t lastPixel[RefTableSize];
    std::uint16_t lastChild[RefTableSize];
};

TLzwReferenceEncoder::TLzwReferenceEncoder(int literalWidth) {
    if (literalWidth < 2 || literalWidth > 8)
        throw std::invalid_argument("LZW literal width " + std::to_string(literalWidth) + " is outside 2..8");
    state_ = std::make_unique<State>(out_, literalWidth);
    state_->Put(state_->clear);
}

TLzwReferenceEncoder::~TLzwReferenceEncoder() = default;

void TLzwReferenceEncoder::Write(const std::uint8_t* indexes, std::size_t count) {
    State& s = *state_;
    if (s.finished) throw std::invalid_argument("LZW stream already finished");
    // Every byte fits eight bits; narrower literals are checked before any
    // is taken, in a loop of its own that stays cheap.
    if (s.clear < 256) {
        unsigned any = 0;
        for (std::size_t i = 0; i < count; ++i) any |= indexes[i];
        if (any >= s.clear) {
            const std::uint8_t* bad = std::find_if(indexes, indexes + count, [&](std::uint8_t p) { return p >= s.clear; });
            throw std::invalid_argument("LZW index " + std::to_string(*bad) + " does not fit the literal width");
        }
    }
    // Most strings go on as they went last time (runs of one colour): that
    // step stays in registers here, the rest goes through Pixel.
    unsigned prefix = s.prefix;
    bool pending = s.pending;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned p = indexes[i];
        if (pending && s.lastPixel[prefix] == static_cast<int>(p)) {
            prefix = s.lastChild[prefix];
            continue;
        }
        s.prefix = prefix;
        s.pending = pending;
        s.Pixel(p);
        prefix = s.prefix;
        pending = s.pending;
    }
    s.prefix = prefix;
    s.pending = pending;
    s.Hand();
}

void TLzwReferenceEncoder::Finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    if (s.pending) s.Put(s.prefix);
    s.Put(s.end);
    if (s.held > 0) {
        s.gathered[s.count++] = static_cast<std::uint8_t>(s.bits);
        s.bits = 0;
        s.held = 0;
    }
    s.Hand();
}
