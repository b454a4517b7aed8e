#include "gif/LzwEncoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "gif/GifConsts.h"
#include "platform/Errors.h"
#include "platform/Types.h"

namespace {

// Codes packed least significant bit first; a full 255-byte sub-block goes
// out as soon as it is complete.
class TCodeBuffer {
public:
    TCodeBuffer(TStream& out, int width) : out_(out), width_(width) { std::memset(buf_, 0, sizeof buf_); }

    void SetWidth(int width) { width_ = width; }

    void Put(unsigned code) {
        unsigned index = pos_ >> 3;
        std::uint32_t shifted = static_cast<std::uint32_t>(code) << (pos_ & 7);
        buf_[index] |= static_cast<std::uint8_t>(shifted);
        buf_[index + 1] = static_cast<std::uint8_t>(shifted >> 8);
        buf_[index + 2] = static_cast<std::uint8_t>(shifted >> 16);
        pos_ += width_;
        if (pos_ >= 255 * 8) {
            std::uint8_t len = 255;
            out_.WriteBuffer(&len, 1);
            out_.WriteBuffer(buf_, 255);
            buf_[0] = buf_[255];
            buf_[1] = buf_[256];
            std::memset(buf_ + 2, 0, 255);
            pos_ -= 255 * 8;
        }
    }

    void Flush() {
        unsigned n = (pos_ + 7) / 8;
        if (n > 0) {
            std::uint8_t len = static_cast<std::uint8_t>(n);
            out_.WriteBuffer(&len, 1);
            out_.WriteBuffer(buf_, n);
        }
        std::uint8_t terminator = 0;
        out_.WriteBuffer(&terminator, 1);
    }

private:
    TStream& out_;
    unsigned pos_ = 0;
    int width_;
    std::uint8_t buf_[260];
};

// The string table: a slot holds (prefix code, pixel) as a 20-bit key and the
// string's code, (key << 12) | code; 0 is empty, since no string gets code 0.
// Slots are found from the key by a multiplicative hash spread over the whole
// table, so long runs of one colour do not pile up in a few slots.
class TStringTable {
public:
    TStringTable() : slots_(std::make_unique<std::uint32_t[]>(LzwHashSize)) {}

    // Code of the string prefix + pixel, or 0 with slot set to where it goes.
    unsigned Find(unsigned prefix, unsigned pixel, unsigned& slot) const {
        const std::uint32_t key = (prefix << 8) | pixel;
        unsigned s = Spread(key);
        for (;;) {
            std::uint32_t v = slots_[s];
            if (v == 0) break;
            if ((v >> 12) == key) return v & 0xFFF;
            if (++s == LzwHashSize) s = 0;
        }
        slot = s;
        return 0;
    }
    void Add(unsigned slot, unsigned prefix, unsigned pixel, unsigned code) {
        slots_[slot] = (((prefix << 8) | pixel) << 12) | code;
    }
    void Clear() { std::memset(slots_.get(), 0, sizeof(std::uint32_t) * LzwHashSize); }

private:
    static unsigned Spread(std::uint32_t key) {
        return static_cast<unsigned>((static_cast<std::uint64_t>(key * 0x9E3779B1u) * LzwHashSize) >> 32);
    }
    std::unique_ptr<std::uint32_t[]> slots_;
};

class TLzwState {
public:
    TLzwState(TStream& out, int initialWidth)
        : codes_(out, initialWidth),
          initialWidth_(initialWidth),
          clear_(1u << (initialWidth - 1)),
          end_(clear_ + 1),
          next_(end_),
          limit_(1u << initialWidth),
          width_(initialWidth) {
        std::fill(std::begin(lastPixel_), std::end(lastPixel_), static_cast<std::int16_t>(-1));
        std::fill(std::begin(lastChild_), std::end(lastChild_), static_cast<std::uint16_t>(0));
    }

    void Start() { codes_.Put(clear_); }

    template <int Bits>
    void Row(const std::uint8_t* row, int width) {
        for (int x = 0; x < width; ++x) {
            unsigned p;
            if constexpr (Bits == 8)
                p = row[x];
            else if constexpr (Bits == 4)
                p = (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
            else
                p = (row[x >> 3] >> (7 - (x & 7))) & 1u;
            Pixel(p);
        }
    }

    void Finish() {
        if (pending_) codes_.Put(prefix_);
        codes_.Put(end_);
        codes_.Flush();
    }

private:
    void Pixel(unsigned p) {
        if (!pending_) {
            prefix_ = p;
            pending_ = true;
            return;
        }
        // Most strings go on as they went last time (runs of one colour).
        if (lastPixel_[prefix_] == static_cast<int>(p)) {
            prefix_ = lastChild_[prefix_];
            return;
        }
        unsigned slot = 0;
        if (unsigned code = table_.Find(prefix_, p, slot)) {
            Remember(prefix_, p, code);
            prefix_ = code;
            return;
        }
        codes_.Put(prefix_);
        ++next_;
        table_.Add(slot, prefix_, p, next_);
        Remember(prefix_, p, next_);
        lastPixel_[next_] = -1;
        prefix_ = p;
        if (next_ >= limit_) {
            // The code just assigned needs one more bit; so does every later one.
            limit_ <<= 1;
            codes_.SetWidth(++width_);
        } else if (next_ >= LzwLastCode) {
            // Table full: the pixel goes out on its own, then a clear.
            codes_.Put(prefix_);
            codes_.Put(clear_);
            pending_ = false;
            next_ = end_;
            width_ = initialWidth_;
            codes_.SetWidth(width_);
            limit_ = 1u << initialWidth_;
            table_.Clear();
            std::fill(lastPixel_, lastPixel_ + clear_, -1);
        }
    }

    void Remember(unsigned prefix, unsigned pixel, unsigned code) {
        lastPixel_[prefix] = static_cast<std::int16_t>(pixel);
        lastChild_[prefix] = static_cast<std::uint16_t>(code);
    }

    TCodeBuffer codes_;
    TStringTable table_;
    const int initialWidth_;
    const unsigned clear_, end_;
    unsigned next_, limit_;
    int width_;
    unsigned prefix_ = 0;
    bool pending_ = false;
    // Per code: the pixel that last extended it (-1 for none) and the code of
    // that longer string; a cache in front of the string table.
    std::int16_t lastPixel_[LzwTableSize];
    std::uint16_t lastChild_[LzwTableSize];
};

// Row order of an interlaced picture: passes from rows 0, 4, 2, 1 with
// steps 8, 8, 4, 2.
int NextRow(int y, int height, bool interlaced, int& pass) {
    if (!interlaced) return y + 1;
    static constexpr int Start[4] = {0, 4, 2, 1};
    static constexpr int Step[4] = {8, 8, 4, 2};
    y += Step[pass];
    while (y >= height && pass < 3) {
        ++pass;
        y = Start[pass];
    }
    return y;
}

}  // namespace

void EncodeImageData(TStream& out, const TLzwImageInfo& info, bool interlaced, const TLzwProgress& progress,
                     const std::uint8_t* rows) {
    static const std::string NoMessage;
    auto report = [&](TProgressStage stage, int percent, const std::string& msg) {
        if (progress) progress(stage, percent, msg);
    };
    const int width = info.Width, height = info.Height, bits = info.BitCount;
    if (bits != 1 && bits != 4 && bits != 8) throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    if (width < 0 || height < 0) throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    const std::size_t rowBytes = static_cast<std::size_t>(DibRowBytes(width, bits));

    int initialWidth = bits + 1;
    if (initialWidth == 2) initialWidth = 3;
    const std::uint8_t minCodeSize = static_cast<std::uint8_t>(initialWidth - 1);
    out.WriteBuffer(&minCodeSize, 1);

    TLzwState lzw(out, initialWidth);
    lzw.Start();
    try {
        report(TProgressStage::psStarting, 0, NoMessage);
        int pass = 0;
        int rowsDone = 0;
        for (int y = 0; y < height; y = NextRow(y, height, interlaced, pass)) {
            const std::uint8_t* row = rows + static_cast<std::size_t>(info.TopDown ? y : height - 1 - y) * rowBytes;
            if (bits == 8)
                lzw.Row<8>(row, width);
            else if (bits == 4)
                lzw.Row<4>(row, width);
            else
                lzw.Row<1>(row, width);
            ++rowsDone;
            if (progress)
                report(TProgressStage::psRunning,
                       static_cast<int>(static_cast<std::int64_t>(rowsDone) * 100 / height), NoMessage);
        }
        lzw.Finish();
    } catch (const std::exception& e) {
        report(TProgressStage::psEnding, 0, e.what());
        throw;
    }
    report(TProgressStage::psEnding, 100, NoMessage);
}
