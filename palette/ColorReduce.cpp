// Entry into colour reduction: describes and captures a bitmap as BMP rows
// and hands the 24-bit rows to one of the 8-bit methods, in place.
#include "palette/ColorReduce.h"

#include <cstring>
#include <limits>

#include "platform/BmpFormat.h"
#include "platform/Errors.h"

TReductionMethod DefaultReductionMethod = rmFrequentColors;
std::function<void(const std::string&)> ShowInformationMessage;

namespace {

bool HasImage(TBitmap* bitmap) { return bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0; }

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(PlatformMsg::InvalidBitmap); }

// The information box, then a silent end of the operation.
[[noreturn]] void NotImplemented() {
    if (ShowInformationMessage) ShowInformationMessage(PaletteMsg::NotImplemented);
    throw EAbort();
}

int BitsOfFormat(TRasterFormat f) {
    switch (f) {
        case rf1Bit: return 1;
        case rf4Bit: return 4;
        case rf8Bit: return 8;
        case rf24Bit: return 24;
        default: return 0;
    }
}

// Rows at 1, 4 or 8 bits with their colour table. A bitmap at another depth
// is converted to the default palette of the target depth, nearest colour.
void CaptureIndexed(const TBitmap& bitmap, int bits, std::uint8_t* table, std::uint8_t* rows) {
    TBitmap converted;
    const TBitmap* src = &bitmap;
    if (bitmap.BitsPerPixel() != bits) {
        converted = bitmap;
        converted.SetPixelFormat(static_cast<TPixelFormat>(bits));
        src = &converted;
    }
    const auto& pal = src->Palette();
    for (std::size_t i = 0; i < pal.size() && i < (std::size_t(1) << bits); ++i) {
        table[4 * i] = pal[i].rgbBlue;
        table[4 * i + 1] = pal[i].rgbGreen;
        table[4 * i + 2] = pal[i].rgbRed;
        table[4 * i + 3] = 0;
    }
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(src->Width(), bits));
    const int h = src->Height();
    for (int y = 0; y < h; ++y) std::memcpy(rows + y * stride, src->ScanLine(h - 1 - y), stride);
}

void Capture24FromIndexed(const TBitmap& bitmap, std::uint8_t* rows) {
    // Indexed source: expand through its palette.
    const int w = bitmap.Width(), h = bitmap.Height();
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(w, 24));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = rows + y * stride;
        const int top = h - 1 - y;
        for (int x = 0; x < w; ++x) {
            TColor c = bitmap.Pixel(x, top);
            out[3 * x] = static_cast<std::uint8_t>(GetBValue(c));
            out[3 * x + 1] = static_cast<std::uint8_t>(GetGValue(c));
            out[3 * x + 2] = static_cast<std::uint8_t>(GetRValue(c));
        }
    }
}

}  // namespace

void TBitmapInfoHeader::WriteTo(std::uint8_t* p) const {
    Put32(p, biSize);
    Put32(p + 4, static_cast<std::uint32_t>(biWidth));
    Put32(p + 8, static_cast<std::uint32_t>(biHeight));
    Put16(p + 12, biPlanes);
    Put16(p + 14, biBitCount);
    Put32(p + 16, biCompression);
    Put32(p + 20, biSizeImage);
    Put32(p + 24, static_cast<std::uint32_t>(biXPelsPerMeter));
    Put32(p + 28, static_cast<std::uint32_t>(biYPelsPerMeter));
    Put32(p + 32, biClrUsed);
    Put32(p + 36, biClrImportant);
}

TBitmapInfoHeader TBitmapInfoHeader::ReadFrom(const std::uint8_t* p) {
    TBitmapInfoHeader h;
    h.biSize = Get32(p);
    h.biWidth = static_cast<std::int32_t>(Get32(p + 4));
    h.biHeight = static_cast<std::int32_t>(Get32(p + 8));
    h.biPlanes = static_cast<std::uint16_t>(Get16(p + 12));
    h.biBitCount = static_cast<std::uint16_t>(Get16(p + 14));
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

TRasterFormat QueryRasterFormat(TBitmap* bitmap) {
    if (!HasImage(bitmap)) return rfDevice;
    switch (bitmap->PixelFormat()) {
        case TPixelFormat::pf1bit: return rf1Bit;
        case TPixelFormat::pf4bit: return rf4Bit;
        case TPixelFormat::pf8bit: return rf8Bit;
        case TPixelFormat::pf24bit: return rf24Bit;
    }
    return rfCustom;
}

int PaletteSizeOfFormat(TRasterFormat f) {
    switch (f) {
        case rf1Bit: return 2;
        case rf4Bit: return 16;
        case rf8Bit: return 256;
        default: return 0;
    }
}

TDibDescription DescribeDib(TBitmap* bitmap, TRasterFormat target) {
    if (!HasImage(bitmap)) InvalidBitmap();
    TDibDescription d;
    TBitmapInfoHeader& h = d.Header;
    h.biWidth = bitmap->Width();
    h.biHeight = bitmap->Height();
    int bits = BitsOfFormat(target);
    if (bits == 0) bits = bitmap->BitsPerPixel();
    h.biBitCount = static_cast<std::uint16_t>(bits);
    h.biPlanes = 1;
    // Sizes are 32-bit fields of the file format: a picture that does not
    // fit them cannot be described.
    const std::int64_t rowBytes = ((std::int64_t(h.biWidth) * bits + 31) / 32) * 4;
    const std::int64_t image = rowBytes * h.biHeight;
    if (image > std::numeric_limits<std::int32_t>::max() - 2048) InvalidBitmap();
    h.biSizeImage = static_cast<std::uint32_t>(image);
    d.ImageSize = h.biSizeImage;
    if (bits <= 8)
        d.InfoSize = 40 + 4 * (1u << bits);
    else
        d.InfoSize = (h.biCompression & 3) ? 52 : 40;
    return d;
}

std::vector<std::uint8_t> CaptureDib(TBitmap* bitmap, TRasterFormat target) {
    if (!HasImage(bitmap)) InvalidBitmap();
    const TDibDescription d = DescribeDib(bitmap, target);
    const std::uint32_t offset = BmpFileHeaderSize + d.InfoSize;
    const std::size_t length = static_cast<std::size_t>(offset) + d.ImageSize;
    std::vector<std::uint8_t> dib;
    if (d.Header.biBitCount == 24 && bitmap->BitsPerPixel() == 24) {
        // Every row byte comes from the bitmap: append the rows, bottom row
        // first, instead of clearing a picture-sized block first.
        dib.reserve(length);
        dib.resize(offset, 0);
        WriteBmpFileHeader(dib.data(), static_cast<std::uint32_t>(length), offset);
        d.Header.WriteTo(dib.data() + BmpFileHeaderSize);
        const std::size_t stride = static_cast<std::size_t>(bitmap->RowBytes());
        for (int y = bitmap->Height() - 1; y >= 0; --y)
            dib.insert(dib.end(), bitmap->ScanLine(y), bitmap->ScanLine(y) + stride);
        return dib;
    }
    dib.assign(length, 0);
    WriteBmpFileHeader(dib.data(), static_cast<std::uint32_t>(length), offset);
    d.Header.WriteTo(dib.data() + BmpFileHeaderSize);
    std::uint8_t* rows = dib.data() + offset;
    switch (d.Header.biBitCount) {
        case 1:
        case 4:
        case 8:
            CaptureIndexed(*bitmap, d.Header.biBitCount, dib.data() + BmpFileHeaderSize + BmpInfoHeaderSize, rows);
            break;
        case 24:
            Capture24FromIndexed(*bitmap, rows);
            break;
        default:
            break;  // no layout of ours: the rows stay zero
    }
    return dib;
}

std::unique_ptr<TMemoryStream> BitmapToDibStream(TBitmap* bitmap, TRasterFormat target, TReductionMethod method) {
    if (!HasImage(bitmap)) InvalidBitmap();

    if (QueryRasterFormat(bitmap) == target && method != rmGrayRamp) {
        auto stream = std::make_unique<TMemoryStream>();
        bitmap->SaveToStream(*stream);
        stream->SetPosition(0);
        return stream;
    }

    if (target != rf1Bit && target != rf4Bit && target != rf8Bit && target != rf24Bit) NotImplemented();
    if (method > rmGrayRamp) NotImplemented();

    if (target != rf8Bit) {
        // 1 and 4 bits come from the raster conversion; 24 bits is the
        // capture itself, which has no room for a grey ramp's table.
        if (target == rf24Bit && method == rmGrayRamp) NotImplemented();
        std::vector<std::uint8_t> dib = CaptureDib(bitmap, target);
        auto stream = std::make_unique<TMemoryStream>(std::move(dib));
        stream->SetPosition(0);
        return stream;
    }

    std::vector<std::uint8_t> capture = CaptureDib(bitmap, rf24Bit);
    const TBitmapInfoHeader header24 = TBitmapInfoHeader::ReadFrom(capture.data() + BmpFileHeaderSize);
    if (header24.biBitCount != 24) NotImplemented();
    std::uint8_t* rows = capture.data() + BmpFileHeaderSize + BmpInfoHeaderSize;

    TDibDescription d8 = DescribeDib(bitmap, rf8Bit);
    TDibPalette palette{};
    switch (method) {
        case rmFrequentColors:
            ReduceToFrequentColors(header24, palette, rows, 255, 255, 255, PaletteSizeOfFormat(target), rows);
            break;
        case rmMedianCut: {
            int colors = 256;
            ReduceByMedianCut(header24, rows, rows, palette, colors);
            d8.Header.biClrImportant = static_cast<std::uint32_t>(colors);
            break;
        }
        case rmLevels784:
            FillLevels784Palette(palette);
            ReduceToLevels784(header24, rows, rows);
            d8.Header.biClrImportant = 224;
            break;
        case rmLevels666:
            FillLevels666Palette(palette);
            ReduceToLevels666(header24, rows, rows);
            d8.Header.biClrImportant = 216;
            break;
        case rmChannelMosaic:
            FillMosaicPalette(palette);
            ReduceToMosaic(header24, rows, rows);
            break;
        case rmGrayRamp:
            FillGrayPalette(palette);
            ReduceToGray(header24, rows, rows);
            break;
    }

    // The methods leave the filler bytes of the index rows as the 24-bit
    // rows had them; clear them so equal pictures give equal files.
    const int w = header24.biWidth, h = header24.biHeight;
    const int stride8 = DibRowBytes(w, 8);
    if (stride8 > w)
        for (int y = 0; y < h; ++y) std::memset(rows + std::size_t(y) * stride8 + w, 0, std::size_t(stride8 - w));

    std::array<std::uint8_t, Dib8HeadSize> head{};
    WriteBmpFileHeader(head.data(), Dib8HeadSize + d8.ImageSize, Dib8HeadSize);
    d8.Header.WriteTo(head.data() + BmpFileHeaderSize);
    std::memcpy(head.data() + BmpFileHeaderSize + BmpInfoHeaderSize, palette.data(), sizeof(palette));

    auto stream = std::make_unique<TMemoryStream>();
    stream->Bytes().reserve(Dib8HeadSize + std::size_t(d8.ImageSize));
    stream->WriteBuffer(head.data(), Dib8HeadSize);
    stream->WriteBuffer(rows, d8.ImageSize);
    stream->SetPosition(0);
    return stream;
}

std::unique_ptr<TMemoryStream> BitmapToDibStreamForColors(TBitmap* bitmap, int colors) {
    TRasterFormat target = colors <= 2 ? rf1Bit : colors <= 16 ? rf4Bit : colors <= 256 ? rf8Bit : rf24Bit;
    return BitmapToDibStream(bitmap, target, DefaultReductionMethod);
}
