// Encoding of a frame: its bitmap reduced to an indexed image of at most 8
// bits a pixel, the colour table taken from the result and the rows
// LZW-compressed.
#include <algorithm>
#include <cstring>

#include "gif/GifImage.h"
#include "gif/GifImageData.h"
#include "palette/ColorReduce.h"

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
        source.Table = GifColorTable(bitmap.Palette(), bits);
        return source;
    }
    TReductionMethod method = Grayscale ? rmGrayRamp : DefaultReductionMethod;
    TInformationNotice notice;
    if (Owner) notice = Owner->OnNotice;
    TIndexedImage reduced = ReduceToIndexed(bitmap, rf8Bit, method, notice);
    if (method == rmGrayRamp) Grayscale = true;
    source = IndexedFrameSource(reduced);
    // The rows move with the vector's buffer: they stay where they are.
    source.Reduced = std::move(reduced);
    return source;
}

void TGIFFrame::TakeTable(const TGifFrameSource& source) {
    Interlaced = false;
    SetUp(*this, source.Table, source.Info);
}

void TGIFFrame::EncodeBitmap() {
    if (!Bitmap || Bitmap->Empty()) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    const TGifFrameSource source = SourceOf(*Bitmap);
    EncodeRows(source.Table, source.Info, source.Rows);
}

void TGIFFrame::EncodeIndexed(const TIndexedImage& image) {
    const TGifFrameSource source = IndexedFrameSource(image);
    EncodeRows(source.Table, source.Info, source.Rows);
}

void TGIFFrame::EncodeRows(const TColorTable& table, const TGifRows& info, const std::uint8_t* rows) {
    TGIFFrame& frame = *this;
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
