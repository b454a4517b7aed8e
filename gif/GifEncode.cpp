// Encoding of a frame: its bitmap reduced to at most 8 bits a pixel, the
// colour table taken from the result and the rows LZW-compressed.
#include <algorithm>
#include <cstring>

#include "gif/GifImage.h"
#include "gif/LzwEncoder.h"
#include "palette/ColorReduce.h"

namespace {
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

void TGIFFrame::EncodeBitmap() {
    if (!Bitmap || Bitmap->Empty()) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    std::unique_ptr<TMemoryStream> stream;
    TRasterFormat format = QueryRasterFormat(Bitmap.get());
    if (format == rf1Bit || format == rf4Bit || format == rf8Bit) {
        stream = std::make_unique<TMemoryStream>();
    } else {
        TReductionMethod method = Grayscale ? rmGrayRamp : DefaultReductionMethod;
        stream = BitmapToDibStream(Bitmap.get(), rf8Bit, method);
        if (method == rmGrayRamp) Grayscale = true;
    }
    if (stream->Size() == 0) Bitmap->SaveToStream(*stream);
    EncodeBmpStream(*stream);
}

void TGIFFrame::EncodeBmpStream(TMemoryStream& stream) {
    auto bad = []() { throw EInvalidGraphicOperation(GifMsg::GIFEncodeError); };
    stream.SetPosition(0);
    const std::uint8_t* bmp = stream.Memory();
    const std::uint64_t size = static_cast<std::uint64_t>(stream.Size());
    if (size < 54 || bmp[0] != 'B' || bmp[1] != 'M' || Get32(bmp + 14) != 40) bad();
    const std::uint32_t pixelOffset = Get32(bmp + 10);
    const std::int32_t width = static_cast<std::int32_t>(Get32(bmp + 18));
    const std::int32_t height = static_cast<std::int32_t>(Get32(bmp + 22));
    const int bitCount = Get16(bmp + 28);
    const std::uint32_t colorsUsed = Get32(bmp + 46);

    int colorCount = 0;
    switch (bitCount) {
        case 1: colorCount = 2; break;
        case 4: colorCount = 16; break;
        case 8: colorCount = 256; break;
        default: bad();
    }
    // Sizes a GIF can hold, and rows that lie within the stream.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) bad();
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(DibRowBytes(width, bitCount));
    if (pixelOffset < 54 || pixelOffset > size || (size - pixelOffset) / rowBytes < static_cast<std::uint64_t>(height))
        bad();
    // A shorter palette (colours used) ends where the rows begin; the rest stays zero.
    int entries = colorCount;
    if (colorsUsed > 0 && colorsUsed < static_cast<std::uint32_t>(colorCount)) entries = static_cast<int>(colorsUsed);
    entries = std::min<int>(entries, static_cast<int>((pixelOffset - 54) / 4));

    Interlaced = false;
    TColorTable& table = Item->ColorTable;
    table = TColorTable{};
    table.Count = std::min(256, colorCount);
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* q = bmp + 54 + 4 * i;
        table.Entries[i][0] = q[2];
        table.Entries[i][1] = q[1];
        table.Entries[i][2] = q[0];
    }

    auto encoded = std::make_unique<TMemoryStream>();
    encoded->Bytes().reserve(static_cast<std::size_t>(size / 2) + 64);
    TLzwImageInfo info{width, height, bitCount};
    TLzwProgress progress;
    if (Owner) progress = [owner = Owner](TProgressStage s, int pct, const std::string& msg) {
        owner->NotifyProgress(s, pct, msg);
    };
    if (Item->EncodedData) Item->EncodedData->SetSize(0);
    try {
        EncodeImageData(*encoded, info, false, progress, bmp + pixelOffset);
    } catch (const EAbort&) {
        ResetFrame();
        throw;
    }
    encoded->SetPosition(0);
    Item->EncodedData = std::move(encoded);

    Item->BitsPerPixel = BitsForColorCount(table.Count);
    if (Owner && Owner->Data->ColorTable.Count == 0) {
        Owner->Data->ColorTable = table;
        Owner->Data->BitsPerPixel = Item->BitsPerPixel;
        LocalColors = false;
    } else {
        LocalColors = true;
    }
    Item->FrameWidth = width;
    Item->FrameHeight = height;
    if (Owner) {
        Owner->ScreenWidth = static_cast<std::uint16_t>(std::max<int>(Owner->ScreenWidth, width + Origin.X));
        Owner->ScreenHeight = static_cast<std::uint16_t>(std::max<int>(Owner->ScreenHeight, height + Origin.Y));
    }
}
