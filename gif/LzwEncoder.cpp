#include "gif/LzwEncoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Strings of two pixels: one entry for each first and second pixel.
constexpr unsigned PairCount = 256 * 256;

// Slots of the string table for longer prefixes: a power of two, so a slot
// is a mask away, and four times the codes, so most lookups end at the first
// slot they try.
constexpr unsigned SlotBits = 14;
constexpr unsigned SlotCount = 1u << SlotBits;
constexpr unsigned SlotMask = SlotCount - 1;

// Indexes taken between checks of the staging room: each can add at most
// three codes (the string, the pixel and a clear when the table fills), five
// bytes with the bits held over; plus the 8 bytes a flush stores.
constexpr std::size_t Chunk = 1024;
constexpr std::size_t HandAt = 8192;
constexpr std::size_t StagingBytes = HandAt + Chunk * 5 + 16;

// A string's key: its prefix code and its last pixel, complemented so that
// no key is 0 (no prefix is code 4095) and an empty slot matches none.
std::uint32_t KeyOf(unsigned prefix, unsigned pixel) { return ~((prefix << 8) | pixel) & 0xFFFFF; }

unsigned SlotOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - SlotBits); }

// Steps along one colour worth remembering as a jump.
constexpr std::size_t MinJump = 16;

// Every one of the n indexes at p is `pixel`.
bool AllAre(const std::uint8_t* p, std::size_t n, std::uint8_t pixel) {
    const std::uint64_t wide = pixel * 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w != wide) return false;
    }
    for (; i < n; ++i)
        if (p[i] != pixel) return false;
    return true;
}

// A string and the string it becomes after `length` more of one pixel.
struct TJump {
    std::uint16_t code;
    std::uint16_t length;
    std::uint8_t pixel;
};

}  // namespace

struct TLzwEncoder::State {
    State(std::vector<std::uint8_t>& out, int literalWidth)
        : out(out),
          initialWidth(literalWidth + 1),
          clear(1u << literalWidth),
          end(clear + 1),
          pairs(std::make_unique_for_overwrite<std::uint16_t[]>(PairCount)),
          present(std::make_unique<std::uint64_t[]>(PairCount / 64)),
          slots(std::make_unique<std::uint32_t[]>(SlotCount)),
          runPixel(std::make_unique<std::uint16_t[]>(LzwTableSize)),
          runCode(std::make_unique<std::uint16_t[]>(LzwTableSize)),
          jumps(std::make_unique_for_overwrite<TJump[]>(LzwTableSize)),
          staging(std::make_unique<std::uint8_t[]>(StagingBytes)) {
        Restart();
    }

    // A new table: no strings longer than one pixel, the narrowest codes.
    void Restart() {
        next = end;
        width = initialWidth;
        limit = 1u << initialWidth;
        event = std::min<unsigned>(limit, LzwLastCode);
        // A pair's code is read only when its bit is set: the bits alone are cleared.
        std::memset(present.get(), 0, sizeof(std::uint64_t) * (PairCount / 64));
        std::memset(slots.get(), 0, sizeof(std::uint32_t) * SlotCount);
        // No pixel is 0xFFFF: no code has been extended yet.
        std::memset(runPixel.get(), 0xFF, sizeof(std::uint16_t) * LzwTableSize);
        std::memset(hasJump, 0, sizeof hasJump);
    }

    // The walk from `from` went `length` steps along `pixel` to `to`.
    // Strings never change until the table starts over, so the jump holds
    // until then.
    void RememberJump(unsigned from, unsigned to, std::size_t length, std::uint8_t pixel) {
        if (length > 0xFFFF) return;
        const std::uint64_t bit = std::uint64_t(1) << (from & 63);
        if (!(hasJump[from >> 6] & bit)) {
            hasJump[from >> 6] |= bit;
        } else if (jumps[from].length >= length) {
            return;
        }
        jumps[from] = TJump{static_cast<std::uint16_t>(to), static_cast<std::uint16_t>(length), pixel};
    }

    // Codes go out least significant bit first. The whole 64-bit buffer is
    // stored every time and the write position moves by the bytes it filled,
    // so no step branches on how many there were.
    void Put(unsigned code) {
        bits |= static_cast<std::uint64_t>(code) << held;
        held += width;
        Flush();
    }
    void Flush() {
        std::memcpy(staging.get() + count, &bits, sizeof bits);
        count += static_cast<unsigned>(held) >> 3;
        bits >>= held & ~7;
        held &= 7;
    }
    void Hand() {
        if (sink)
            sink(sinkContext, staging.get(), count);
        else
            out.insert(out.end(), staging.get(), staging.get() + count);
        count = 0;
    }

    // The code just assigned reached the next width or the end of the table.
    // False when the table started over: the next pixel begins a string.
    bool Event() {
        if (next >= limit) {
            limit <<= 1;
            ++width;
            event = std::min<unsigned>(limit, LzwLastCode);
            return true;
        }
        // Table full: the pixel goes out on its own, then a clear.
        Put(prefix);
        Put(clear);
        Restart();
        return false;
    }

    // Follows the string's known extensions by the pixels at `at` as far as
    // they go: remembered jumps along one colour first, then the extension
    // each code had last, a load a pixel.
    [[gnu::noinline]] void Walk(unsigned& code, const std::uint8_t*& at, const std::uint8_t* stop) {
        unsigned c = code;
        const std::uint8_t* a = at;
        while (hasJump[c >> 6] & (std::uint64_t(1) << (c & 63))) {
            const TJump j = jumps[c];
            if (static_cast<std::size_t>(stop - a) < j.length || !AllAre(a, j.length, j.pixel)) break;
            c = j.code;
            a += j.length;
        }
        const unsigned from = c;
        const std::uint8_t* const walked = a;
        const std::uint16_t* const lastPixel = runPixel.get();
        const std::uint16_t* const lastCode = runCode.get();
        while (a < stop && lastPixel[c] == *a) {
            c = lastCode[c];
            ++a;
        }
        const std::size_t length = static_cast<std::size_t>(a - walked);
        if (length >= MinJump && AllAre(walked, length, *walked)) RememberJump(from, c, length, *walked);
        code = c;
        at = a;
    }

    // Compresses in[0, n) with a string pending; returns how many indexes it
    // took, fewer than n when the table started over (pending is then false).
    std::size_t Encode(const std::uint8_t* in, std::size_t n);

    std::vector<std::uint8_t>& out;
    TSink sink = nullptr;
    void* sinkContext = nullptr;
    const int initialWidth;
    const unsigned clear, end;
    unsigned next = 0, limit = 0, event = 0;
    int width = 0;
    unsigned prefix = 0;
    bool pending = false;
    bool finished = false;
    std::uint64_t bits = 0;
    int held = 0;
    std::size_t count = 0;
    // The string table, in two parts. A string of two pixels (most strings
    // of a noisy picture) has its code at pairs[first << 8 | second] when its
    // bit in present is set. Those 8 KB of bits stay in the fastest cache and
    // their address comes from the input alone, so the hard-to-predict
    // question "is this string known?" is answered within a few cycles,
    // which makes a wrong guess cheap. Longer strings are in slots: key << 12
    // | code, 0 for an empty slot, probed forward from the key's slot.
    std::unique_ptr<std::uint16_t[]> pairs;
    std::unique_ptr<std::uint64_t[]> present;
    std::unique_ptr<std::uint32_t[]> slots;
    // Per code, the pixel that last extended it and the code that made: runs
    // of one colour follow this chain, a load a pixel, without hashing.
    std::unique_ptr<std::uint16_t[]> runPixel, runCode;
    // Long walks along one colour, kept as jumps: flat pictures take a run
    // of hundreds of pixels in one comparison of the input instead of a
    // load a pixel. A bit per code says which have one.
    std::unique_ptr<TJump[]> jumps;
    std::uint64_t hasJump[LzwTableSize / 64] = {};
    std::unique_ptr<std::uint8_t[]> staging;
};

std::size_t TLzwEncoder::State::Encode(const std::uint8_t* in, std::size_t n) {
    std::uint16_t* const pair = pairs.get();
    std::uint32_t* const table = slots.get();
    std::uint16_t* const lastPixel = runPixel.get();
    std::uint16_t* const lastCode = runCode.get();
    std::uint64_t* const known = present.get();
    // The hot state lives in registers for the loop; stores through the
    // tables would otherwise make the compiler reload it every step.
    unsigned code = prefix, assigned = next;
    int have = held;
    std::uint64_t acc = bits;
    std::uint8_t* o = staging.get() + count;
    const std::uint8_t* const stop = in + n;
    const std::uint8_t* at = in;
    const unsigned literals = clear;
    unsigned p = 0;
    for (;;) {
        if (code < literals) {
            // A one-pixel prefix: the string is a pair.
            if (at == stop) break;
            p = *at++;
            const unsigned index = (code << 8) | p;
            const std::uint64_t bit = std::uint64_t(1) << (index & 63);
            if (known[index >> 6] & bit) {
                code = pair[index];
                continue;
            }
            known[index >> 6] |= bit;
            pair[index] = static_cast<std::uint16_t>(assigned + 1);
        } else {
            // A longer prefix, then maybe a walk along known extensions
            // (rare in noisy pictures, most of the work in flat ones).
            if (at < stop && lastPixel[code] == *at) Walk(code, at, stop);
            if (at == stop) break;
            p = *at++;
            const std::uint32_t key = KeyOf(code, p);
            unsigned s = SlotOf(key);
            std::uint32_t v = table[s];
            for (;;) {
                if ((v >> 12) == key) break;
                if (v == 0) break;
                s = (s + 1) & SlotMask;
                v = table[s];
            }
            if (v != 0) {
                const unsigned found = v & 0xFFF;
                lastPixel[code] = static_cast<std::uint16_t>(p);
                lastCode[code] = static_cast<std::uint16_t>(found);
                code = found;
                continue;
            }
            table[s] = (key << 12) | (assigned + 1);
            lastPixel[code] = static_cast<std::uint16_t>(p);
            lastCode[code] = static_cast<std::uint16_t>(assigned + 1);
        }
        // A new string: its prefix goes out, the pixel starts the next.
        acc |= static_cast<std::uint64_t>(code) << have;
        have += width;
        std::memcpy(o, &acc, sizeof acc);
        o += static_cast<unsigned>(have) >> 3;
        acc >>= have & ~7;
        have &= 7;
        ++assigned;
        code = p;
        if (assigned >= event) {
            prefix = code;
            next = assigned;
            bits = acc;
            held = have;
            count = static_cast<std::size_t>(o - staging.get());
            const bool goesOn = Event();
            assigned = next;
            acc = bits;
            have = held;
            o = staging.get() + count;
            if (!goesOn) {
                pending = false;
                return static_cast<std::size_t>(at - in);
            }
        }
    }
    prefix = code;
    next = assigned;
    bits = acc;
    held = have;
    count = static_cast<std::size_t>(o - staging.get());
    return n;
}

TLzwEncoder::TLzwEncoder(int literalWidth) {
    if (literalWidth < 2 || literalWidth > 8)
        throw ELzwError("LZW literal width " + std::to_string(literalWidth) + " is outside 2..8");
    state_ = std::make_unique<State>(out_, literalWidth);
    state_->Put(state_->clear);
}

TLzwEncoder::~TLzwEncoder() = default;

void TLzwEncoder::Write(const std::uint8_t* indexes, std::size_t count) {
    State& s = *state_;
    if (s.finished) throw ELzwError("LZW stream already finished");
    // Every byte fits eight bits; narrower literals are checked before any
    // is taken, in a loop of its own that stays cheap.
    if (s.clear < 256) {
        unsigned any = 0;
        for (std::size_t i = 0; i < count; ++i) any |= indexes[i];
        if (any >= s.clear) {
            const std::uint8_t* bad = std::find_if(indexes, indexes + count, [&](std::uint8_t p) { return p >= s.clear; });
            throw ELzwError("LZW index " + std::to_string(*bad) + " does not fit the literal width");
        }
    }
    std::size_t i = 0;
    while (i < count) {
        if (!s.pending) {
            s.prefix = indexes[i++];
            s.pending = true;
            continue;
        }
        i += s.Encode(indexes + i, std::min(Chunk, count - i));
        if (s.count > HandAt) s.Hand();
    }
    // Output() holds every whole byte after each call; a sink waits for more.
    if (!s.sink) s.Hand();
}

void TLzwEncoder::SetSink(TSink sink, void* context) {
    state_->sink = sink;
    state_->sinkContext = context;
    // Bytes staged so far (the first clear code) go to the sink with the rest.
}

void TLzwEncoder::Finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    if (s.pending) s.Put(s.prefix);
    s.Put(s.end);
    if (s.held > 0) {
        s.staging[s.count++] = static_cast<std::uint8_t>(s.bits);
        s.bits = 0;
        s.held = 0;
    }
    s.Hand();
}
