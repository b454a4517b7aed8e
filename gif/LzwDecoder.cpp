#include "gif/LzwDecoder.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/Errors.h"

int NextInterlacedRow(int row, int height, int& pass) {
    static constexpr int kStep[4] = {8, 8, 4, 2};
    int next = row + kStep[pass & 3];
    if (next < height) return next;
    if (pass == 0) {
        pass = 1;
        if (height > 4) return 4;
    }
    if (pass == 1) {
        pass = 2;
        if (height > 2) return 2;
    }
    if (pass == 2) {
        pass = 3;
        return 1;
    }
    return next;
}

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;

// Sub-block bit reader. Codes are read least significant bit first across
// sub-block boundaries; the buffer keeps the unread tail of the previous
// sub-block (at most 3 bytes) in front of the current one.
struct BitReader {
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint32_t bitPos = 0;
    std::int32_t bitsHeld = 0;
    std::uint8_t buf[264] = {};

    // False when the sub-blocks are used up before the code is whole.
    inline bool Fetch(int width, std::uint32_t mask, std::uint32_t& code) {
        if (bitPos + static_cast<std::uint32_t>(width) > static_cast<std::uint32_t>(bitsHeld)) [[unlikely]] {
            if (!Refill(width)) return false;
        }
        std::uint32_t k = bitPos >> 3;
        std::uint32_t v = buf[k] | (std::uint32_t(buf[k + 1]) << 8) | (std::uint32_t(buf[k + 2]) << 16);
        code = (v >> (bitPos & 7)) & mask;
        bitPos += static_cast<std::uint32_t>(width);
        return true;
    }

    // Moves the unread tail to the front and appends sub-blocks until the
    // next code is whole or the data ends.
    bool Refill(int width) {
        while (bitPos + static_cast<std::uint32_t>(width) > static_cast<std::uint32_t>(bitsHeld)) {
            if (p >= end) return false;
            std::uint32_t k = bitPos >> 3;
            std::memmove(buf, buf + k, 3);
            bitPos &= 7;
            bitsHeld -= static_cast<std::int32_t>(8 * k);
            std::uint32_t n = *p++;
            if (n > static_cast<std::uint32_t>(end - p)) throw EReadError(PlatformMsg::ReadError);
            std::memcpy(buf + bitsHeld / 8, p, n);
            p += n;
            bitsHeld += static_cast<std::int32_t>(8 * n);
        }
        return true;
    }
};

// Where the next pixel goes: column x of row y (0 at the top), rows stored
// bottom-up.
struct PixelWriter {
    std::uint8_t* buffer;
    int width, height, rowBytes;
    bool interlaced;
    int x = 0, y = 0, pass = 0;
    std::uint8_t* row;

    PixelWriter(std::uint8_t* buf, int w, int h, int rb, bool il)
        : buffer(buf), width(w), height(h), rowBytes(rb), interlaced(il) {
        row = RowStart(0);
    }
    std::uint8_t* RowStart(int r) const { return buffer + static_cast<std::size_t>(height - 1 - r) * rowBytes; }
    void NextRow() {
        x = 0;
        y = interlaced ? NextInterlacedRow(y, height, pass) : y + 1;
        if (y < height) row = RowStart(y);
    }
};

template <int Bits>
inline void PutPixel(PixelWriter& w, unsigned value) {
    if (w.y >= w.height) return;
    if constexpr (Bits == 8) {
        w.row[w.x] = static_cast<std::uint8_t>(value);
    } else if constexpr (Bits == 4) {
        std::uint8_t& b = w.row[w.x >> 1];
        if ((w.x & 1) == 0)
            b = static_cast<std::uint8_t>((value & 0x0F) << 4);
        else
            b |= static_cast<std::uint8_t>(value & 0x0F);
    } else {
        std::uint8_t& b = w.row[w.x >> 3];
        if ((w.x & 7) == 0)
            b = static_cast<std::uint8_t>((value & 1) << 7);
        else
            b |= static_cast<std::uint8_t>((value & 1) << (7 - (w.x & 7)));
    }
    if (++w.x >= w.width) w.NextRow();
}

struct Tables {
    std::uint16_t prefix[kMaxCodes];
    std::uint16_t suffix[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    std::uint16_t stack[kMaxCodes + 2];  // a string and the pixel a new code adds
};

class ProgressGuard {
public:
    explicit ProgressGuard(const TLzwProgress& p) : progress_(p) {
        if (progress_) progress_(TProgressStage::psStarting, 0, "");
    }
    ~ProgressGuard() {
        if (!progress_) return;
        try {
            progress_(TProgressStage::psEnding, failed_ ? 0 : 100, failed_ ? message_ : std::string());
        } catch (...) {
        }
    }
    void Fail(const std::string& msg) {
        failed_ = true;
        message_ = msg;
    }
    void Running(std::int64_t pos, std::int64_t size) {
        if (!progress_ || size <= 0) return;
        int percent = static_cast<int>(pos * 100 / size);
        if (percent == last_) return;
        last_ = percent;
        progress_(TProgressStage::psRunning, percent, "");
    }

private:
    const TLzwProgress& progress_;
    bool failed_ = false;
    std::string message_;
    int last_ = -1;
};

template <int Bits>
bool DecodeCodes(BitReader& in, PixelWriter& out, Tables& t, int codeSize, bool damaged, ProgressGuard& progress,
                 const std::uint8_t* start, std::int64_t total) {
    const unsigned clear = 1u << codeSize;
    const unsigned endCode = clear + 1;
    const unsigned firstFree = clear + 2;
    unsigned nextFree = firstFree;
    int width = codeSize + 1;
    unsigned capacity = 1u << width;
    std::uint32_t mask = capacity - 1;
    unsigned prevCode = 0;
    unsigned firstPixel = 0;
    bool tableFull = false;
    // No previous code at the start and after a clear code: the next code
    // is taken as a single pixel and adds no entry.
    bool havePrev = false;
    // With a bad code size byte only the pixels right after clear codes are trusted.
    bool afterClear = false;

    for (unsigned i = 0; i < clear; ++i) {
        t.suffix[i] = static_cast<std::uint16_t>(i);
        t.length[i] = 1;
    }

    std::uint32_t code;
    if (!in.Fetch(width, mask, code)) return true;
    while (code != endCode && out.y < out.height) {
        if (code == clear) {
            width = codeSize + 1;
            capacity = 1u << width;
            mask = capacity - 1;
            nextFree = firstFree;
            tableFull = false;
            havePrev = false;
            afterClear = true;
        } else if (!havePrev) {
            // Only a pixel value may follow a clear code.
            if (code >= clear) return true;
            if (damaged && !afterClear) return true;
            prevCode = code;
            firstPixel = code;
            PutPixel<Bits>(out, code);
            havePrev = true;
            afterClear = false;
        } else {
            if (damaged) return true;
            // A code beyond the next free one refers to nothing: the data is damaged.
            if (code > nextFree) return true;
            const unsigned incoming = code;
            unsigned cur = code;
            unsigned len;
            unsigned tail = 0;  // pixel appended to the previous string for a code not yet in the table
            bool kwk = false;
            if (cur == nextFree) {
                if (tableFull) return true;
                cur = prevCode;
                tail = firstPixel;
                kwk = true;
                len = t.length[cur] + 1u;
            } else {
                len = t.length[cur];
            }
            if (Bits == 8 && out.x + static_cast<int>(len) <= out.width) {
                // The whole string fits in the current row: write it backwards in place.
                std::uint8_t* d = out.row + out.x + len - 1;
                if (kwk) *d-- = static_cast<std::uint8_t>(tail);
                while (cur >= clear) {
                    *d-- = static_cast<std::uint8_t>(t.suffix[cur]);
                    cur = t.prefix[cur];
                }
                *d = static_cast<std::uint8_t>(cur);
                firstPixel = cur;
                out.x += static_cast<int>(len);
                if (out.x >= out.width) out.NextRow();
            } else {
                unsigned sp = 0;
                if (kwk) t.stack[sp++] = static_cast<std::uint16_t>(tail);
                while (cur >= clear) {
                    if (sp >= kMaxCodes) return true;  // never for a sound table; a guard all the same
                    t.stack[sp++] = t.suffix[cur];
                    cur = t.prefix[cur];
                }
                firstPixel = cur;
                t.stack[sp++] = static_cast<std::uint16_t>(cur);
                while (sp > 0) PutPixel<Bits>(out, t.stack[--sp]);
            }
            if (!tableFull) {
                t.prefix[nextFree] = static_cast<std::uint16_t>(prevCode);
                t.suffix[nextFree] = static_cast<std::uint16_t>(firstPixel);
                t.length[nextFree] = static_cast<std::uint16_t>(t.length[prevCode] + 1);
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
            prevCode = incoming;
        }
        if (!in.Fetch(width, mask, code)) {
            // Sub-blocks used up before the end code: damaged unless every row is done.
            return out.y < out.height;
        }
        progress.Running(in.p - start, total);
    }
    return false;
}

}  // namespace

bool DecodeImageData(TStream& encoded, const TLzwTarget& target, bool interlaced, const TLzwProgress& progress,
                     std::uint8_t* pixels, int colorBits, bool tolerate) {
    (void)colorBits;  // pixel values are taken as read; the stored width limits them
    ProgressGuard guard(progress);
    try {
        // Work on the bytes in memory: a memory stream directly, any other
        // stream through a copy of its rest.
        std::vector<std::uint8_t> copy;
        const std::uint8_t* start;
        std::int64_t startPos = encoded.Position();
        std::int64_t total;
        if (auto* mem = dynamic_cast<TMemoryStream*>(&encoded)) {
            total = mem->Size() - startPos;
            if (total < 0) total = 0;
            start = mem->Memory() + startPos;
        } else {
            total = encoded.Size() - startPos;
            if (total < 0) total = 0;
            copy.resize(static_cast<std::size_t>(total));
            total = encoded.Read(copy.data(), total);
            encoded.SetPosition(startPos);
            start = copy.data();
        }
        if (total < 1) throw EReadError(PlatformMsg::ReadError);

        int codeSize = start[0];
        bool damaged = false;
        if (codeSize < 2 || codeSize > 9) {
            damaged = true;
            codeSize = codeSize < 2 ? 2 : 9;
        }

        BitReader in;
        in.p = start + 1;
        in.end = start + total;

        if (target.Width > 0 && target.Height > 0) {
            auto tables = std::make_unique<Tables>();
            int rowBytes = DibRowBytes(target.Width, target.BitCount);
            PixelWriter out(pixels, target.Width, target.Height, rowBytes, interlaced);
            bool hurt;
            switch (target.BitCount) {
                case 1: hurt = DecodeCodes<1>(in, out, *tables, codeSize, damaged, guard, start, total); break;
                case 4: hurt = DecodeCodes<4>(in, out, *tables, codeSize, damaged, guard, start, total); break;
                case 8: hurt = DecodeCodes<8>(in, out, *tables, codeSize, damaged, guard, start, total); break;
                default: throw EInvalidGraphicOperation("Unsupported bits per pixel for GIF decoding");
            }
            damaged = damaged || hurt;
        }
        encoded.SetPosition(startPos + (in.p - start));
        if (damaged && !tolerate) throw EInvalidGraphicOperation(LzwDamagedDataMsg);
        return damaged;
    } catch (const std::exception& e) {
        guard.Fail(e.what());
        throw;
    }
}
