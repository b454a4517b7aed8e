#include "gif/GifEncoder.h"

#include <algorithm>

#include "gif/GifImage.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kLabelGraphicControl = 0xF9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

}  // namespace

void WriteOneFrameGif(TMemoryStream& out, const TGifFrameSource& source, const TGifEncodeOptions& options) {
    const TColorTable& table = source.Table;
    const int bits = BitsForColorCount(table.Count);
    // Room for the worst the codes can take (12 bits a pixel, and the
    // length bytes), so the file is built without moving.
    const std::size_t most =
        static_cast<std::size_t>(source.Info.Width) * static_cast<std::size_t>(source.Info.Height) * 3 / 2 + 64;
    out.Reserve(out.Position() + static_cast<std::int64_t>(4 + 13 + 768 + 20 + 32 + 768 + most + most / 255));

    const bool control = options.Transparent != clNone;
    out.WriteBuffer(control ? "GIF89a" : "GIF87a", 6);
    out.WriteWord(static_cast<std::uint16_t>(source.Info.Width));
    out.WriteWord(static_cast<std::uint16_t>(source.Info.Height));
    // One table, the global one: its size is also the colour resolution.
    out.WriteByte(static_cast<std::uint8_t>(0x80 | ((ColorCountToBits(table.Count) - 1) << 4) | (bits - 1)));
    out.WriteByte(static_cast<std::uint8_t>(std::max(FindColorIndex(table, options.Background), 0)));
    out.WriteByte(0);  // aspect ratio
    out.WriteBuffer(table.Entries, static_cast<std::int64_t>(table.Count) * 3);

    if (control) {
        const int index = FindColorIndex(table, options.Transparent);
        const std::uint8_t block[8] = {kExtensionIntroducer, kLabelGraphicControl, 4,
                                       static_cast<std::uint8_t>(index >= 0 ? 1 : 0), 0, 0,
                                       static_cast<std::uint8_t>(index >= 0 ? index : 0), 0};
        out.WriteBuffer(block, sizeof block);
    }
    out.WriteByte(kImageSeparator);
    out.WriteWord(0);
    out.WriteWord(0);
    out.WriteWord(static_cast<std::uint16_t>(source.Info.Width));
    out.WriteWord(static_cast<std::uint16_t>(source.Info.Height));
    out.WriteByte(0);  // no local table, not interlaced
    EncodeImageData(out, source.Info, false, options.Progress, source.Rows);
    out.WriteByte(kTrailer);
}

void EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options, TMemoryStream& out) {
    const std::int64_t start = out.Size();
    out.SetPosition(start);
    try {
        WriteOneFrameGif(out, IndexedFrameSource(image), options);
    } catch (...) {
        out.SetSize(start);
        throw;
    }
}

std::vector<std::uint8_t> EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options) {
    TMemoryStream out;
    EncodeGif(image, options, out);
    return std::move(out.Bytes());
}

TIndexedImage GifIndexedImage(const TBitmap& picture, TReductionMethod method, const TInformationNotice& notice) {
    if (picture.Width() == 0 || picture.Height() == 0) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    switch (picture.PixelFormat()) {
        // Already indexed: its own palette, whatever the method.
        case TPixelFormat::pf1bit: return ReduceToIndexed(picture, rf1Bit, DefaultReductionMethod, notice);
        case TPixelFormat::pf4bit: return ReduceToIndexed(picture, rf4Bit, DefaultReductionMethod, notice);
        case TPixelFormat::pf8bit: return ReduceToIndexed(picture, rf8Bit, DefaultReductionMethod, notice);
        case TPixelFormat::pf24bit: break;
    }
    return ReduceToIndexed(picture, rf8Bit, method, notice);
}

TColor IndexedPixelColor(const TIndexedImage& image, int x, int y) {
    const unsigned index = image.Index(x, y);
    if (index >= image.Palette.size()) return 0;
    const TRGBQuad& q = image.Palette[index];
    return RGBColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
}
