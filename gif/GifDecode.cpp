// Decoding a frame's encoded image data into an indexed image of 1, 4 or 8
// bits a pixel: the decoder's frames, and the model's, whose bitmap then
// takes the rows over.
#include <algorithm>
#include <bit>
#include <cstring>

#include "gif/GifConsts.h"
#include "gif/GifDecoder.h"
#include "gif/GifImage.h"
#include "gif/GifImageData.h"

namespace {

// Refuse frames whose bitmap would be absurdly large before any buffer is
// made: a side or an area beyond the read options, more pixels than the
// encoded data could ever describe, or more memory than the read may hold.
// A decompression bomb of a few dozen bytes fails here at once, and the work
// of decoding every frame of a file stays proportional to its size.
void CheckFrameSize(const TGifReadOptions& limits, std::int64_t modelBytes, int width, int height, int bitCount,
                    std::int64_t encodedBytes) {
    const std::int64_t pixels = std::int64_t(width) * height;
    bool tooLarge = width > limits.MaxSide || height > limits.MaxSide || pixels > limits.MaxPixels ||
                    pixels > limits.FreePixels + limits.PixelsPerEncodedByte * encodedBytes;
    if (tooLarge)
        throw EInvalidGraphicOperation("GIF frame too large to decode (" + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels)",
                                       TErrorKind::TooLarge);
    const std::int64_t pixelBytes = DibRowBytes(width, bitCount) * std::int64_t(height);
    if (modelBytes + pixelBytes > limits.MaxMemoryBytes)
        throw EInvalidGraphicOperation(GifMemoryLimitMessage(limits.MaxMemoryBytes), TErrorKind::MemoryLimit);
}

// Bits of a stored pixel for the frame's colour-table size.
int StoredBits(int tableBits) {
    switch (tableBits) {
        case 1: return 1;
        case 2: case 3: case 4: return 4;
        case 5: case 6: case 7: case 8: return 8;
        default: throw EInvalidGraphicOperation(GifMsg::WrongGIFColors, TErrorKind::WrongColorCount);
    }
}

// The frame's image at its size, checked, with the frame's colours (the
// entries past its table mid grey); rows allocated, not yet written.
TIndexedImage NewFrameImage(const TGifFrameCode& code, const TGifReadOptions& limits, std::int64_t heldBytes) {
    const int bitCount = StoredBits(code.BitsPerPixel);
    const int width = std::max(code.Width, 0);
    const int height = std::max(code.Height, 0);
    CheckFrameSize(limits, heldBytes, width, height, bitCount, code.Encoded ? code.Encoded->Size() : 0);
    TIndexedImage image(width, height, bitCount);
    // Every frame builds its palette, so the loop is kept plain: the count
    // and the table read once, not through a holder at each entry.
    const std::size_t entries = static_cast<std::size_t>(std::clamp<int>(code.Table->Count, 0, std::min(256, 1 << bitCount)));
    const std::uint8_t(*table)[3] = code.Table->Entries;
    image.Palette.assign(std::size_t(1) << bitCount, TRGBQuad{128, 128, 128, 0});
    TRGBQuad* palette = image.Palette.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Two entries a step: the eight bytes r0 g0 b0 r1 g1 b1 . . byte
        // reversed hold b0 g0 r0 and b1 g1 r1 in the order the palette
        // wants them. The table's last entry is left to the loop below, as
        // its eight bytes would reach past the table.
        for (; i + 2 < entries || (i + 2 == entries && entries < 256); i += 2) {
            std::uint64_t v;
            std::memcpy(&v, table[i], 8);
            v = __builtin_bswap64(v);
            const std::uint64_t two = (v >> 40 & 0xFFFFFF) | (v >> 16 & 0xFFFFFF) << 32;
            std::memcpy(static_cast<void*>(palette + i), &two, 8);
        }
    }
    for (; i < entries; ++i) palette[i] = TRGBQuad{table[i][2], table[i][1], table[i][0], 0};
    return image;
}

}  // namespace

TIndexedImage DecodeGifFrame(const TGifFrameCode& code, const TGifReadOptions& limits, std::int64_t heldBytes,
                             const TGifProgress& progress, bool& damaged) {
    TIndexedImage image = NewFrameImage(code, limits, heldBytes);
    if (!code.Encoded) {
        std::fill(image.Rows.begin(), image.Rows.end(), std::uint8_t(0));
        return image;
    }
    code.Encoded->SetPosition(0);
    TGifRows rows{image.Width, image.Height, image.BitsPerPixel};
    rows.TopDown = true;
    damaged = DecodeImageData(*code.Encoded, rows, code.Interlaced, progress, image.Rows.data(), code.BitsPerPixel,
                              limits.TolerateDamagedData);
    return image;
}

TBitmap* TGIFFrame::GetBitmap() {
    if (Bitmap && !Bitmap->Empty()) return Bitmap.get();
    NewBitmap();
    if (!Item->EncodedData || Item->EncodedData->Size() == 0) return Bitmap.get();
    // Decoded straight into rows the bitmap then takes over; a failure
    // leaves the new, empty bitmap.
    Bitmap->Adopt(DecodeIndexed());
    return Bitmap.get();
}

TIndexedImage TGIFFrame::DecodeIndexed() {
    TGifProgress progress;
    if (Owner && Owner->OnProgress) {
        TGIFImage* owner = Owner;
        progress = [owner](TProgressStage stage, int percent, const std::string& msg) {
            owner->NotifyProgress(stage, percent, msg);
        };
    }
    bool damaged = false;
    TIndexedImage image = DecodeGifFrame(
        TGifFrameCode{&*Item->ColorTable, Item->BitsPerPixel, Item->FrameWidth, Item->FrameHeight, Interlaced,
                      Item->EncodedData.get()},
        Options(), Owner ? Owner->ModelBytes : 0, progress, damaged);
    Corrupted = Corrupted || damaged;
    return image;
}
