// Encoding of a frame: its bitmap reduced to an indexed image of at most 8
// bits a pixel, the colour table taken from the result and the rows
// LZW-compressed.
#include <algorithm>
#include <cstring>

#include "gif/GifImage.h"
#include "gif/GifImageData.h"
#include "palette/ColorReduce.h"
#include "platform/BmpFormat.h"

namespace {

// The frame's table, size and the owner's global table (when it has none
// yet): what encoding sets besides the codes.
void SetUp(TGIFFrame& frame, const TColorTable& table, const TGifRows& info) {
    TGIFImage* owner = frame.Owner;
    TGIFItem& item = *frame.Item;
    item.ColorTable = table;
    item.BitsPerPixel = BitsForColorCount(table.Count);
    if (owner && owner->Data->ColorTable.Count == 0) {
        owner->Data->ColorTable = table;
        owner->Data->BitsPerPixel = item.BitsPerPixel;
        frame.LocalColors = false;
    } else {
        frame.LocalColors = true;
    }
    item.FrameWidth = info.Width;
    item.FrameHeight = info.Height;
    if (owner) {
        owner->ScreenWidth = static_cast<std::uint16_t>(std::max<int>(owner->ScreenWidth, info.Width + frame.Origin.X));
        owner->ScreenHeight =
            static_cast<std::uint16_t>(std::max<int>(owner->ScreenHeight, info.Height + frame.Origin.Y));
    }
}

// The rows of a 1, 4 or 8-bit picture with its colour table: the frame's
// encoded data, table and size, and the image's global table when it has none.
void EncodeIndexedRows(TGIFFrame& frame, const TColorTable& table, const TGifRows& info,
                       const std::uint8_t* rows) {
    TGIFImage* owner = frame.Owner;
    TGIFItem& item = *frame.Item;
    frame.Interlaced = false;
    item.ColorTable = table;

    // Room for the largest block the codes can make (12 bits a pixel at most,
    // plus the length bytes): reserved, not touched, so the stream never moves.
    auto encoded = std::make_unique<TMemoryStream>();
    const std::size_t pixels = static_cast<std::size_t>(info.Width) * static_cast<std::size_t>(info.Height);
    const std::size_t maxCodes = pixels * 12 / 8 + 16;
    encoded->Reserve(static_cast<std::int64_t>(maxCodes + maxCodes / 255 + 16));
    TGifProgress progress;
    if (owner)
        progress = [owner](TProgressStage s, int pct, const std::string& msg) { owner->NotifyProgress(s, pct, msg); };
    if (item.EncodedData) item.EncodedData->SetSize(0);
    try {
        EncodeImageData(*encoded, info, false, progress, rows);
    } catch (const EAbort&) {
        frame.ResetFrame();
        throw;
    }
    encoded->SetPosition(0);
    item.EncodedData = std::move(encoded);
    // Set only once the codes are made: a cancelled encoding leaves the
    // owner's global table as it was.
    SetUp(frame, table, info);
}

// Up to 256 entries of the palette, the rest of the table's count black.
TColorTable TableOf(const std::vector<TRGBQuad>& palette, int bits) {
    TColorTable table;
    table.Count = 1 << bits;
    for (int i = 0; i < table.Count && i < static_cast<int>(palette.size()); ++i) {
        table.Entries[i][0] = palette[static_cast<std::size_t>(i)].rgbRed;
        table.Entries[i][1] = palette[static_cast<std::size_t>(i)].rgbGreen;
        table.Entries[i][2] = palette[static_cast<std::size_t>(i)].rgbBlue;
    }
    return table;
}

// The checked rows and table of an indexed image, pointing into it.
void UseIndexed(TGifFrameSource& source, const TIndexedImage& image) {
    const int bits = image.BitsPerPixel;
    if ((bits != 1 && bits != 4 && bits != 8) || image.Width <= 0 || image.Height <= 0 || image.Width > 0xFFFF ||
        image.Height > 0xFFFF ||
        image.Rows.size() < static_cast<std::size_t>(image.RowBytes()) * static_cast<std::size_t>(image.Height))
        throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    source.Info = TGifRows{image.Width, image.Height, bits};
    source.Info.TopDown = true;
    source.Rows = image.Rows.data();
    source.Table = TableOf(image.Palette, bits);
}

}  // namespace

TGifFrameSource TGIFFrame::SourceOf(TBitmap& bitmap) {
    if (bitmap.Empty()) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    TGifFrameSource source;
    TRasterFormat format = QueryRasterFormat(&bitmap);
    if (format == rf1Bit || format == rf4Bit || format == rf8Bit) {
        // Already palettised: encoded with its own palette, straight from its
        // rows, no copy.
        if (bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF) throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
        const int bits = bitmap.BitsPerPixel();
        source.Info = TGifRows{bitmap.Width(), bitmap.Height(), bits};
        source.Info.TopDown = true;
        source.Rows = bitmap.Bits();
        source.Table = TableOf(bitmap.Palette(), bits);
        return source;
    }
    TReductionMethod method = Grayscale ? rmGrayRamp : DefaultReductionMethod;
    TInformationNotice notice;
    if (Owner) notice = Owner->OnNotice;
    source.Reduced = ReduceToIndexed(bitmap, rf8Bit, method, notice);
    if (method == rmGrayRamp) Grayscale = true;
    UseIndexed(source, source.Reduced);
    return source;
}

void TGIFFrame::TakeTable(const TGifFrameSource& source) {
    Interlaced = false;
    SetUp(*this, source.Table, source.Info);
}

void TGIFFrame::EncodeBitmap() {
    if (!Bitmap || Bitmap->Empty()) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    const TGifFrameSource source = SourceOf(*Bitmap);
    EncodeIndexedRows(*this, source.Table, source.Info, source.Rows);
}

void TGIFFrame::EncodeIndexed(const TIndexedImage& image) {
    TGifFrameSource source;
    UseIndexed(source, image);
    EncodeIndexedRows(*this, source.Table, source.Info, source.Rows);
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

    TColorTable table;
    table.Count = std::min(256, colorCount);
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* q = bmp + 54 + 4 * i;
        table.Entries[i][0] = q[2];
        table.Entries[i][1] = q[1];
        table.Entries[i][2] = q[0];
    }
    EncodeIndexedRows(*this, table, TGifRows{width, height, bitCount}, bmp + pixelOffset);
}
