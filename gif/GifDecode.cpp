// Decoding a frame's encoded image data into its bitmap, by way of a BMP
// file image of 1, 4 or 8 bits a pixel.
#include <cstring>

#include "gif/GifImage.h"
#include "gif/GifImageData.h"
#include "platform/BmpFormat.h"

namespace {

// Refuse frames whose bitmap would be absurdly large before any buffer is
// made: a side or an area beyond what a bitmap may hold, or more pixels than
// the encoded data could ever describe. One LZW code of at least 9 bits
// yields at most 4,096 pixels, so a byte of data never gives more than
// 4,096; a floor of 65,536 pixels leaves small frames with little data (an
// early end code, a cut file) alone. A decompression bomb of a few dozen
// bytes fails here at once, and the work of decoding every frame of a file
// stays proportional to its size.
constexpr std::int64_t kFreePixels = 65536;
constexpr std::int64_t kMaxPixelsPerByte = 4096;

void CheckFrameSize(int width, int height, std::int64_t encodedBytes) {
    const std::int64_t pixels = std::int64_t(width) * height;
    bool tooLarge = width > TBitmap::MaxSide || height > TBitmap::MaxSide || pixels > TBitmap::MaxPixels ||
                    pixels > kFreePixels + kMaxPixelsPerByte * encodedBytes;
    if (tooLarge)
        throw EInvalidGraphicOperation("GIF frame too large to decode (" + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels)");
}

}  // namespace

TBitmap* TGIFFrame::GetBitmap() {
    if (Bitmap && !Bitmap->Empty()) return Bitmap.get();
    NewBitmap();
    if (!Item->EncodedData || Item->EncodedData->Size() == 0) return Bitmap.get();
    TMemoryStream stream;
    DecodeToBmpStream(stream);
    Bitmap->LoadFromStream(stream);
    return Bitmap.get();
}

void TGIFFrame::DecodeToBmpStream(TMemoryStream& stream) {
    TGIFItem& item = *Item;
    int bitCount;
    switch (item.BitsPerPixel) {
        case 1: bitCount = 1; break;
        case 2: case 3: case 4: bitCount = 4; break;
        case 5: case 6: case 7: case 8: bitCount = 8; break;
        default: throw EInvalidGraphicOperation(GifMsg::WrongGIFColors);
    }
    const int width = std::max(item.FrameWidth, 0);
    const int height = std::max(item.FrameHeight, 0);
    const std::int64_t encodedBytes = item.EncodedData ? item.EncodedData->Size() : 0;
    CheckFrameSize(width, height, encodedBytes);

    const std::uint32_t rowBytes = static_cast<std::uint32_t>(DibRowBytes(width, bitCount));
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t colors = 1u << bitCount;
    const std::uint32_t offset = 14 + 40 + 4 * colors;

    // The pixels are decoded straight into the stream, behind the headers;
    // the new bytes start zeroed.
    stream.Clear();
    stream.SetSize(offset + static_cast<std::int64_t>(imageSize));
    std::uint8_t* p = stream.Memory();
    WriteBmpFileHeader(p, offset + imageSize, offset);
    std::uint8_t* info = p + 14;
    Put32(info, 40);
    Put32(info + 4, static_cast<std::uint32_t>(width));
    Put32(info + 8, static_cast<std::uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, static_cast<std::uint32_t>(bitCount));
    Put32(info + 16, 0);
    Put32(info + 20, imageSize);
    std::uint8_t* pal = info + 40;
    for (std::uint32_t i = 0; i < colors; ++i) {
        std::uint8_t* q = pal + 4 * i;
        if (static_cast<std::int32_t>(i) < item.ColorTable.Count && i < 256) {
            q[0] = item.ColorTable.Entries[i][2];
            q[1] = item.ColorTable.Entries[i][1];
            q[2] = item.ColorTable.Entries[i][0];
            q[3] = 0;
        } else {
            std::memset(q, 128, 4);
        }
    }

    if (item.EncodedData) {
        item.EncodedData->SetPosition(0);
        TGIFImage* owner = Owner;
        TGifProgress progress;
        if (owner && owner->OnProgress)
            progress = [owner](TProgressStage stage, int percent, const std::string& msg) {
                owner->NotifyProgress(stage, percent, msg);
            };
        bool damaged = DecodeImageData(*item.EncodedData, TGifRows{width, height, bitCount}, Interlaced, progress,
                                       stream.Memory() + offset, item.BitsPerPixel, TolerateDamagedData);
        Corrupted = Corrupted || damaged;
    }
    stream.SetPosition(0);
}
