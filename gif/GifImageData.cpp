#include "gif/GifImageData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gif/GifConsts.h"
#include "gif/LzwBufferDecoder.h"
#include "gif/LzwDecoder.h"
#include "gif/LzwEncoder.h"
#include "gif/LzwPackedDecoder.h"
#include "platform/Errors.h"

int NextInterlacedRow(int row, int height, int& pass) {
    // The one interlace table: each pass's first row and its step.
    static constexpr int Start[4] = {0, 4, 2, 1};
    static constexpr int Step[4] = {8, 8, 4, 2};
    row += Step[pass & 3];
    while (row >= height && pass < 3) {
        ++pass;
        row = Start[pass];
    }
    return row;
}

namespace {

const std::string NoMessage;

// One stored row as index bytes.
void UnpackRow(const std::uint8_t* row, int width, int bits, std::uint8_t* out) {
    if (bits == 4) {
        for (int x = 0; x < width; ++x) out[x] = (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    } else {
        for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1u;
    }
}

// Code bytes as data sub-blocks (255 bytes each, the last shorter, then the
// terminator), gathered in a small buffer that stays in cache and written to
// the stream a buffer at a time: one copy of each byte, and few writes.
class SubBlockWriter {
public:
    explicit SubBlockWriter(TStream& out) : out_(out) {}
    static void Take(void* self, const std::uint8_t* bytes, std::size_t count) {
        static_cast<SubBlockWriter*>(self)->Put(bytes, count);
    }
    void Put(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            if (fill_ == 0) lengthAt_ = used_++;
            const std::size_t take = std::min<std::size_t>(255 - fill_, count);
            std::memcpy(buffer_ + used_, bytes, take);
            used_ += take;
            fill_ += take;
            bytes += take;
            count -= take;
            if (fill_ == 255) {
                buffer_[lengthAt_] = 255;
                fill_ = 0;
                // Only between blocks, where every length byte is known.
                if (used_ > sizeof buffer_ - 256) Flush();
            }
        }
    }
    void Byte(std::uint8_t b) { buffer_[used_++] = b; }  // between blocks only
    void Finish() {
        if (fill_ > 0) buffer_[lengthAt_] = static_cast<std::uint8_t>(fill_);
        fill_ = 0;
        buffer_[used_++] = 0;
        Flush();
    }

private:
    void Flush() {
        out_.WriteBuffer(buffer_, static_cast<std::int64_t>(used_));
        used_ = 0;
    }
    TStream& out_;
    std::size_t used_ = 0, fill_ = 0, lengthAt_ = 0;
    std::uint8_t buffer_[64 * 256];
};

class ProgressGuard {
public:
    explicit ProgressGuard(const TGifProgress& p) : progress_(p) {
        if (progress_) progress_(TProgressStage::psStarting, 0, NoMessage);
    }
    ~ProgressGuard() {
        if (!progress_) return;
        try {
            progress_(TProgressStage::psEnding, failed_ ? 0 : 100, failed_ ? message_ : NoMessage);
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
        progress_(TProgressStage::psRunning, percent, NoMessage);
    }

private:
    const TGifProgress& progress_;
    bool failed_ = false;
    std::string message_;
    int last_ = -1;
};

// The data sub-blocks in memory, handed out one at a time. A zero length is
// an empty block, not the end: the data ends where the bytes do.
struct SubBlocks {
    const std::uint8_t* p;
    const std::uint8_t* end;
    // False at the end of the data; "Stream read error" for a cut block.
    bool Next(const std::uint8_t*& block, std::size_t& size) {
        if (p >= end) return false;
        const std::size_t n = *p++;
        if (n > static_cast<std::size_t>(end - p)) throw EReadError(PlatformMsg::ReadError);
        block = p;
        size = n;
        p += n;
        return true;
    }
};

// Feeds the sub-blocks to the decoder until it stops for another reason
// than wanting input, or the data ends. decode(in, count, used) is one call.
template <class Decode>
TLzwDecoder::TStatus DecodeAll(SubBlocks& blocks, Decode&& decode, ProgressGuard& progress,
                               const std::uint8_t* start, std::int64_t total) {
    const std::uint8_t* block = nullptr;
    std::size_t blockLeft = 0;
    for (;;) {
        std::size_t used = 0;
        const TLzwDecoder::TStatus status = decode(block, blockLeft, used);
        block += used;
        blockLeft -= used;
        if (status != TLzwDecoder::TStatus::NeedInput || !blocks.Next(block, blockLeft)) return status;
        progress.Running(blocks.p - start, total);
    }
}

// Rows decoded one after another from the top, each at its stride, moved
// to their stored places: interlaced order and bottom-up rows. Each cycle
// of the permutation goes through one spare row, so beside the pixels this
// needs only the order.
void PlaceRows(const TGifRows& rows, bool interlaced, std::uint8_t* pixels, std::size_t rowBytes) {
    if (!interlaced && rows.TopDown) return;
    const std::size_t height = static_cast<std::size_t>(rows.Height);
    std::vector<int> source(height);  // the decoded row that belongs in each stored row
    int pass = 0, y = 0;
    for (std::size_t i = 0; i < height; ++i) {
        source[static_cast<std::size_t>(rows.TopDown ? y : rows.Height - 1 - y)] = static_cast<int>(i);
        y = interlaced ? NextInterlacedRow(y, rows.Height, pass) : y + 1;
    }
    std::vector<bool> placed(height);
    std::vector<std::uint8_t> spare(rowBytes);
    const auto rowAt = [&](std::size_t r) { return pixels + r * rowBytes; };
    for (std::size_t first = 0; first < height; ++first) {
        if (placed[first] || static_cast<std::size_t>(source[first]) == first) continue;
        std::memcpy(spare.data(), rowAt(first), rowBytes);
        std::size_t r = first;
        for (;;) {
            placed[r] = true;
            const std::size_t from = static_cast<std::size_t>(source[r]);
            if (from == first) break;
            std::memcpy(rowAt(r), rowAt(from), rowBytes);
            r = from;
        }
        std::memcpy(rowAt(r), spare.data(), rowBytes);
    }
}

// 8-bit rows: decoded into the pixels themselves, packed one after another
// in the data's order, then spread to their stride and moved to their
// stored places.
bool DecodeRows8(SubBlocks& blocks, TLzwBufferDecoder& lzw, const TGifRows& rows, bool interlaced,
                 std::uint8_t* pixels, ProgressGuard& progress, const std::uint8_t* start, std::int64_t total) {
    const std::size_t width = static_cast<std::size_t>(rows.Width), height = static_cast<std::size_t>(rows.Height);
    const std::size_t rowBytes = static_cast<std::size_t>(DibRowBytes(rows.Width, 8));
    const std::size_t count = width * height;
    std::size_t made = 0;
    const TLzwDecoder::TStatus status = DecodeAll(
        blocks, [&](const std::uint8_t* in, std::size_t n, std::size_t& used) {
            return lzw.Decode(in, n, used, pixels, count, made);
        },
        progress, start, total);
    // The data ended before the last pixel: the rest is zero.
    std::memset(pixels + made, 0, count - made);
    if (rowBytes != width) {
        // From the last row up, each moves down (or stays), never over one not yet moved.
        for (std::size_t i = height; i-- > 0;) {
            std::memmove(pixels + i * rowBytes, pixels + i * width, width);
            std::memset(pixels + i * rowBytes + width, 0, rowBytes - width);
        }
    }
    PlaceRows(rows, interlaced, pixels, rowBytes);
    return made < count && status != TLzwDecoder::TStatus::End;
}

// 1- and 4-bit rows: decoded packed into the pixels themselves, one after
// another with no row breaks, then spread to their stride and moved to
// their stored places. Beside the pixels this needs only the decoder's
// table (40 KB) and, for interlaced or bottom-up rows, the order.
bool DecodeRowsPacked(SubBlocks& blocks, TLzwPackedDecoder& lzw, const TGifRows& rows, bool interlaced,
                      std::uint8_t* pixels, ProgressGuard& progress, const std::uint8_t* start, std::int64_t total) {
    const std::size_t bits = static_cast<std::size_t>(rows.BitCount);
    const std::size_t width = static_cast<std::size_t>(rows.Width), height = static_cast<std::size_t>(rows.Height);
    const std::size_t rowBytes = static_cast<std::size_t>(DibRowBytes(rows.Width, rows.BitCount));
    const std::size_t rowBits = width * bits;
    const std::size_t filled = (rowBits + 7) / 8;
    const std::size_t count = width * height, bytes = rowBytes * height;
    std::size_t made = 0;
    const TLzwDecoder::TStatus status = DecodeAll(
        blocks, [&](const std::uint8_t* in, std::size_t n, std::size_t& used) {
            return lzw.Decode(in, n, used, pixels, bytes, count, made);
        },
        progress, start, total);
    // The data ended before the last pixel: the rest is zero.
    const std::size_t madeBits = made * bits;
    if (madeBits % 8) pixels[madeBits / 8] &= static_cast<std::uint8_t>(0xFF00u >> (madeBits % 8));
    std::memset(pixels + (madeBits + 7) / 8, 0, bytes - (madeBits + 7) / 8);
    // From the last row up, each row's bits to the start of its stride, a
    // byte at a time from its end: a row moves down (or stays), and each
    // byte is written only after the bytes it reads.
    for (std::size_t i = height; i-- > 0;) {
        const std::size_t at = i * rowBits;
        std::uint8_t* row = pixels + i * rowBytes;
        const std::uint8_t* from = pixels + at / 8;
        const unsigned shift = static_cast<unsigned>(at % 8);
        if (shift == 0) {
            if (row != from) std::memmove(row, from, filled);
        } else {
            for (std::size_t j = filled; j-- > 0;) {
                const unsigned next = from + j + 1 < pixels + bytes ? from[j + 1] : 0u;
                row[j] = static_cast<std::uint8_t>((from[j] << shift) | (next >> (8 - shift)));
            }
        }
        if (rowBits % 8) row[filled - 1] &= static_cast<std::uint8_t>(0xFF00u >> (rowBits % 8));
        std::memset(row + filled, 0, rowBytes - filled);
    }
    PlaceRows(rows, interlaced, pixels, rowBytes);
    return made < count && status != TLzwDecoder::TStatus::End;
}

}  // namespace

void EncodeImageData(TStream& out, const TGifRows& rows, bool interlaced, const TGifProgress& progress,
                     const std::uint8_t* pixels) {
    auto report = [&](TProgressStage stage, int percent, const std::string& msg) {
        if (progress) progress(stage, percent, msg);
    };
    const int width = rows.Width, height = rows.Height, bits = rows.BitCount;
    if (bits != 1 && bits != 4 && bits != 8) throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    if (width < 0 || height < 0) throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    const std::size_t rowBytes = static_cast<std::size_t>(DibRowBytes(width, bits));

    // GIF's smallest code size is 2, also for two colours.
    const int literalWidth = bits == 1 ? 2 : bits;

    // A memory stream gets room for the most the codes can take (12 bits a
    // pixel and the length bytes) once, instead of growing and copying.
    if (auto* mem = dynamic_cast<TMemoryStream*>(&out)) {
        const std::int64_t most = static_cast<std::int64_t>(width) * height * 3 / 2 + 64;
        mem->Reserve(mem->Position() + most + most / 255);
    }
    TLzwEncoder lzw(literalWidth);
    auto blocks = std::make_unique<SubBlockWriter>(out);
    blocks->Byte(static_cast<std::uint8_t>(literalWidth));
    lzw.SetSink(&SubBlockWriter::Take, blocks.get());
    std::vector<std::uint8_t> unpacked(bits == 8 ? 0 : static_cast<std::size_t>(width));
    try {
        report(TProgressStage::psStarting, 0, NoMessage);
        int pass = 0;
        int rowsDone = 0;
        for (int y = 0; y < height; y = interlaced ? NextInterlacedRow(y, height, pass) : y + 1) {
            const std::uint8_t* row = pixels + static_cast<std::size_t>(rows.TopDown ? y : height - 1 - y) * rowBytes;
            if (bits != 8) {
                UnpackRow(row, width, bits, unpacked.data());
                row = unpacked.data();
            }
            lzw.Write(row, static_cast<std::size_t>(width));
            ++rowsDone;
            if (progress)
                report(TProgressStage::psRunning,
                       static_cast<int>(static_cast<std::int64_t>(rowsDone) * 100 / height), NoMessage);
        }
        lzw.Finish();
        blocks->Finish();
    } catch (const std::exception& e) {
        report(TProgressStage::psEnding, 0, e.what());
        throw;
    }
    report(TProgressStage::psEnding, 100, NoMessage);
}

bool DecodeImageData(TStream& encoded, const TGifRows& rows, bool interlaced, const TGifProgress& progress,
                     std::uint8_t* pixels, int colorBits, bool tolerate) {
    (void)colorBits;  // pixel values are taken as read; the stored width limits them
    ProgressGuard guard(progress);
    try {
        // Work on the bytes in memory: a memory stream directly, any other
        // stream through a copy of its rest.
        std::vector<std::uint8_t> copy;
        const std::uint8_t* start;
        const std::int64_t startPos = encoded.Position();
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

        // A code size GIF cannot have: decoded as the nearest one it can,
        // trusting only pixels straight after clear codes.
        int codeSize = start[0];
        bool damaged = false;
        if (codeSize < 2 || codeSize > 9) {
            damaged = true;
            codeSize = codeSize < 2 ? 2 : 9;
        }
        SubBlocks blocks{start + 1, start + total};
        if (rows.Width > 0 && rows.Height > 0) {
            if (rows.BitCount != 1 && rows.BitCount != 4 && rows.BitCount != 8)
                throw EInvalidGraphicOperation("Unsupported bits per pixel for GIF decoding");
            bool cut;
            if (rows.BitCount == 8) {
                TLzwBufferDecoder lzw(codeSize, damaged);
                cut = DecodeRows8(blocks, lzw, rows, interlaced, pixels, guard, start, total);
            } else {
                TLzwPackedDecoder lzw(codeSize, rows.BitCount, damaged);
                cut = DecodeRowsPacked(blocks, lzw, rows, interlaced, pixels, guard, start, total);
            }
            damaged = cut || damaged;
        }
        encoded.SetPosition(startPos + (blocks.p - start));
        if (damaged && !tolerate) throw EInvalidGraphicOperation(GifDamagedDataMsg, TErrorKind::DamagedData);
        return damaged;
    } catch (const std::exception& e) {
        guard.Fail(e.what());
        throw;
    }
}
