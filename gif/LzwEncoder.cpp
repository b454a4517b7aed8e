#include "gif/LzwEncoder.h"

#include <cstring>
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

struct TCodeEntry {
    std::uint16_t Prefix;
    std::uint16_t Code;
    std::uint8_t Pixel;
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

    auto table = std::make_unique<TCodeEntry[]>(LzwTableSize);  // zeroed
    auto hash = std::make_unique<std::uint16_t[]>(LzwHashSize);  // 0 = empty (code 0 is never assigned)

    int initialWidth = bits + 1;
    if (initialWidth == 2) initialWidth = 3;
    const int minCodeSize = initialWidth - 1;
    std::uint8_t m = static_cast<std::uint8_t>(minCodeSize);
    out.WriteBuffer(&m, 1);

    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    unsigned nextCode = endCode;
    unsigned limit = 1u << initialWidth;
    unsigned length = 0;
    unsigned prefix = 0;
    int h = 0;
    TCodeBuffer codes(out, initialWidth);
    int codeWidth = initialWidth;
    codes.Put(clearCode);

    try {
        report(TProgressStage::psStarting, 0, NoMessage);
        int pass = 0;
        int rowsDone = 0;
        for (int y = 0; y < height; y = NextRow(y, height, interlaced, pass)) {
            const std::uint8_t* row = rows + static_cast<std::size_t>(height - 1 - y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                unsigned p;
                if (bits == 8)
                    p = row[x];
                else if (bits == 4)
                    p = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
                else
                    p = (row[x >> 3] >> (7 - (x & 7))) & 1;

                ++length;
                if (length == 1) {
                    prefix = p;
                    h = HashFirstPixel(static_cast<int>(p));
                    continue;
                }
                h = static_cast<int>((p + length + 4) * static_cast<unsigned>(h) % LzwHashSize);
                int slot = h;
                for (;;) {
                    unsigned c = hash[slot];
                    if (c == 0) break;
                    const TCodeEntry& e = table[c];
                    if (e.Prefix == prefix && e.Pixel == p) break;
                    if (++slot == LzwHashSize) slot = 0;
                }
                if (unsigned c = hash[slot]; c != 0) {
                    prefix = table[c].Code;
                    continue;
                }
                codes.Put(prefix);
                ++nextCode;
                table[nextCode] = TCodeEntry{static_cast<std::uint16_t>(prefix), static_cast<std::uint16_t>(nextCode),
                                             static_cast<std::uint8_t>(p)};
                hash[slot] = static_cast<std::uint16_t>(nextCode);
                prefix = p;
                h = HashFirstPixel(static_cast<int>(p));
                length = 1;
                if (nextCode >= limit) {
                    limit <<= 1;
                    codes.SetWidth(++codeWidth);
                } else if (nextCode >= LzwLastCode) {
                    codes.Put(prefix);
                    codes.Put(clearCode);
                    length = 0;
                    nextCode = endCode;
                    codeWidth = initialWidth;
                    codes.SetWidth(codeWidth);
                    limit = 1u << initialWidth;
                    std::memset(hash.get(), 0, sizeof(std::uint16_t) * LzwHashSize);
                }
            }
            ++rowsDone;
            report(TProgressStage::psRunning, static_cast<int>(static_cast<std::int64_t>(rowsDone) * 100 / height),
                   NoMessage);
        }
        if (length != 0) codes.Put(prefix);
        codes.Put(endCode);
        codes.Flush();
    } catch (const std::exception& e) {
        report(TProgressStage::psEnding, 0, e.what());
        throw;
    }
    report(TProgressStage::psEnding, 100, NoMessage);
}
