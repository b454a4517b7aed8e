// The classic face's adapters: the GIF unit in the picture registry and on
// the clipboard, and frames to and from BMP file images in memory.
#include "gif/classic/GifClassic.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "gif/GifImage.h"
#include "platform/BmpFormat.h"
#include "platform/classic/Clipboard.h"
#include "platform/classic/PictureRegistry.h"
#include "platform/PictureFormats.h"

// ---- the picture registry and the clipboard ---------------------------------

void RegisterGifImage() {
    // The registry keeps every clipboard entry it is given: once is enough.
    static std::once_flag once;
    std::call_once(once, [] {
        auto factory = []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFImage>(); };
        TPicture::RegisterFileFormat(GifPictureFormat.Extension, GifPictureFormat.Description, "TGIFImage", factory);
        TPicture::RegisterClipboardFormat(GifClipboardFormat(), "TGIFImage", factory);
    });
}

// The platform hands out one number per name, however often it is asked.
std::uint32_t GifClipboardFormat() { return RegisterClipboardFormat(GifNames::ClipboardFormatName); }

void TGIFImage::ReadData(TStream& stream) {
    std::uint32_t size = stream.ReadDWord();
    ParseGifData(stream, size, true);
}

void TGIFImage::LoadFromClipboardFormat(std::uint32_t format, TClipboardStore& clipboard) {
    const std::uint32_t gifFormat = GifClipboardFormat();
    if (auto gif = clipboard.GetData(gifFormat)) {
        TMemoryStream stream(std::move(*gif));
        std::uint32_t size = stream.ReadDWord();
        ParseGifData(stream, size, false);
        if (Count() > 0) {
            FrameIndex = 0;
            if (format != gifFormat) {
                if (auto bmp = clipboard.GetData(format)) {
                    TMemoryStream bmpStream(std::move(*bmp));
                    Frames(0)->NewBitmap();
                    Frames(0)->Bitmap->LoadFromStream(bmpStream);
                }
            }
        }
        return;
    }
    auto bmp = clipboard.GetData(format);
    if (!bmp) throw EInvalidGraphic(PlatformMsg::InvalidBitmap);
    TMemoryStream bmpStream(std::move(*bmp));
    TBitmap bitmap;
    bitmap.LoadFromStream(bmpStream);
    Assign(&bitmap);
}

void TGIFImage::WriteData(TStream& stream) { WriteGIFStream(stream, true); }

void TGIFImage::SaveToClipboardFormat(std::uint32_t format, TClipboardStore& clipboard) {
    if (Count() == 0) return;
    TMemoryStream bitmap;
    Frames(0)->GetBitmap()->SaveToStream(bitmap);
    clipboard.SetData(format, bitmap.Bytes());
    for (auto& frame : FrameList)
        if (!frame->Item || !frame->Item->EncodedData || frame->Item->EncodedData->Size() == 0) return;
    TMemoryStream gif;
    WriteGIFStream(gif, true);
    clipboard.SetData(GifClipboardFormat(), gif.Bytes());
}

// ---- BMP streams ------------------------------------------------------------

void TGIFFrame::DecodeToBmpStream(TMemoryStream& stream) {
    TIndexedImage image = DecodeIndexed();
    stream.Clear();
    // The file image's table entries past the frame's table are four bytes
    // of 128, reserved byte included.
    const int entries = std::clamp<int>(Item->ColorTable->Count, 0, std::min(256, 1 << image.BitsPerPixel));
    image.Palette.resize(static_cast<std::size_t>(entries));
    stream.Bytes().reserve(BmpFileHeaderSize + BmpInfoHeaderSize + 4 * (std::size_t(1) << image.BitsPerPixel) +
                           image.Rows.size());
    WriteIndexedBmp(stream, image, 128);
    stream.SetPosition(0);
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
    EncodeRows(table, TGifRows{width, height, bitCount}, bmp + pixelOffset);
}
