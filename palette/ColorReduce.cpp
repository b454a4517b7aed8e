// Entry into colour reduction: captures a bitmap's rows in stored order
// (bottom-up) and hands the 24-bit rows to one of the 8-bit methods, in
// place; the result becomes an indexed image or a BMP file image.
#include "palette/ColorReduce.h"

#include <cstring>
#include <limits>

#include "platform/Errors.h"

namespace {

bool HasImage(const TBitmap* bitmap) {
    return bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0;
}

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(PlatformMsg::InvalidBitmap); }

// The notice, then a silent end of the operation.
[[noreturn]] void NotImplemented(const TInformationNotice& notice) {
    if (notice) notice(PaletteMsg::NotImplemented);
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

// The bitmap at 1, 4 or 8 bits: itself when it has the depth, otherwise a
// copy converted to that depth's default palette, nearest colour.
const TBitmap& AtDepth(const TBitmap& bitmap, int bits, TBitmap& converted) {
    if (bitmap.BitsPerPixel() == bits) return bitmap;
    converted = bitmap;
    converted.SetPixelFormat(static_cast<TPixelFormat>(bits));
    return converted;
}

// Stored rows at 24 bits from an indexed bitmap, expanded through its
// palette; filler bytes zero.
void Capture24FromIndexed(const TBitmap& bitmap, std::uint8_t* rows) {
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
        std::memset(out + 3 * std::size_t(w), 0, stride - 3 * std::size_t(w));
    }
}

// Stored rows at 24 bits: a 24-bit bitmap's rows as they are, filler bytes
// included, bottom row first.
void Capture24(const TBitmap& bitmap, std::uint8_t* rows) {
    if (bitmap.BitsPerPixel() != 24) return Capture24FromIndexed(bitmap, rows);
    const std::size_t stride = static_cast<std::size_t>(bitmap.RowBytes());
    const int h = bitmap.Height();
    for (int y = 0; y < h; ++y) std::memcpy(rows + y * stride, bitmap.ScanLine(h - 1 - y), stride);
}

// An 8-bit reduction in the order the methods work in: the index rows,
// bottom row first, at the front of the 24-bit capture they replaced.
struct TStoredReduction {
    TPixelRows Rows;
    TDibPalette Palette{};
    std::uint32_t ColorsImportant = 0;
};

TStoredReduction ReduceStored(TBitmap& bitmap, TReductionMethod method, const TInformationNotice& notice) {
    const TDibDescription d24 = DescribeDib(&bitmap, rf24Bit);
    const TBitmapInfoHeader& header24 = d24.Header;
    if (header24.biBitCount != 24) NotImplemented(notice);
    TStoredReduction r;
    // Every byte is written by the capture: no clearing first.
    r.Rows.resize(d24.ImageSize);
    std::uint8_t* rows = r.Rows.data();
    Capture24(bitmap, rows);

    r.ColorsImportant = DescribeDib(&bitmap, rf8Bit).Header.biClrImportant;
    TDibPalette& palette = r.Palette;
    switch (method) {
        case rmFrequentColors:
            ReduceToFrequentColors(header24, palette, rows, 255, 255, 255, PaletteSizeOfFormat(rf8Bit), rows);
            break;
        case rmMedianCut: {
            int colors = 256;
            ReduceByMedianCut(header24, rows, rows, palette, colors);
            r.ColorsImportant = static_cast<std::uint32_t>(colors);
            break;
        }
        case rmLevels784:
            FillLevels784Palette(palette);
            ReduceToLevels784(header24, rows, rows);
            r.ColorsImportant = 224;
            break;
        case rmLevels666:
            FillLevels666Palette(palette);
            ReduceToLevels666(header24, rows, rows);
            r.ColorsImportant = 216;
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
    return r;
}

// An indexed bitmap's own palette and rows.
TIndexedImage CopyIndexed(const TBitmap& bitmap) {
    TIndexedImage image(bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel());
    image.Palette = bitmap.Palette();
    if (image.Palette.size() > (std::size_t(1) << image.BitsPerPixel))
        image.Palette.resize(std::size_t(1) << image.BitsPerPixel);
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(image.Row(y), bitmap.ScanLine(y), static_cast<std::size_t>(image.RowBytes()));
    return image;
}

}  // namespace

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
    const int bits = d.Header.biBitCount;
    const std::size_t length = BmpFileHeaderSize + static_cast<std::size_t>(d.InfoSize) + d.ImageSize;
    TBitmap converted;
    const TBitmap* src = bitmap;
    std::vector<TRGBQuad> table;
    if (bits <= 8) {
        // The colour table of the rows at that depth, reserved bytes zero.
        src = &AtDepth(*bitmap, bits, converted);
        table = src->Palette();
        for (TRGBQuad& q : table) q.rgbReserved = 0;
    }
    std::vector<std::uint8_t> dib = BmpHead(d.Header, table.data(), table.size(), bits <= 8 ? 1 << bits : 0);
    if (bits == 24 && bitmap->BitsPerPixel() == 24) {
        // Every row byte comes from the bitmap: append the rows, bottom row
        // first, instead of clearing a picture-sized block first.
        dib.reserve(length);
        const std::size_t stride = static_cast<std::size_t>(bitmap->RowBytes());
        for (int y = bitmap->Height() - 1; y >= 0; --y)
            dib.insert(dib.end(), bitmap->ScanLine(y), bitmap->ScanLine(y) + stride);
        return dib;
    }
    const std::size_t offset = dib.size();
    dib.resize(length, 0);
    std::uint8_t* rows = dib.data() + offset;
    switch (bits) {
        case 1:
        case 4:
        case 8: {
            const std::size_t stride = static_cast<std::size_t>(DibRowBytes(src->Width(), bits));
            const int h = src->Height();
            for (int y = 0; y < h; ++y) std::memcpy(rows + y * stride, src->ScanLine(h - 1 - y), stride);
            break;
        }
        case 24:
            Capture24FromIndexed(*bitmap, rows);
            break;
        default:
            break;  // no layout of ours: the rows stay zero
    }
    return dib;
}

TIndexedImage ReduceToIndexed(const TBitmap& bitmap, TRasterFormat target, TReductionMethod method,
                              const TInformationNotice& notice) {
    if (!HasImage(&bitmap)) InvalidBitmap();
    if (target != rf1Bit && target != rf4Bit && target != rf8Bit) NotImplemented(notice);
    if (method > rmGrayRamp) NotImplemented(notice);
    TBitmap& source = const_cast<TBitmap&>(bitmap);  // the queries below only read
    if (QueryRasterFormat(&source) == target && method != rmGrayRamp) return CopyIndexed(bitmap);
    if (target != rf8Bit) {
        TBitmap converted;
        return CopyIndexed(AtDepth(bitmap, BitsOfFormat(target), converted));
    }

    const TStoredReduction r = ReduceStored(source, method, notice);
    TIndexedImage image(bitmap.Width(), bitmap.Height(), 8);
    image.Palette.assign(r.Palette.begin(), r.Palette.end());
    image.ColorsImportant = r.ColorsImportant;
    const std::size_t stride = static_cast<std::size_t>(image.RowBytes());
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(image.Row(y), r.Rows.data() + std::size_t(image.Height - 1 - y) * stride, stride);
    return image;
}

std::unique_ptr<TMemoryStream> BitmapToDibStream(TBitmap* bitmap, TRasterFormat target, TReductionMethod method,
                                                 const TInformationNotice& notice) {
    if (!HasImage(bitmap)) InvalidBitmap();

    if (QueryRasterFormat(bitmap) == target && method != rmGrayRamp) {
        auto stream = std::make_unique<TMemoryStream>();
        bitmap->SaveToStream(*stream);
        stream->SetPosition(0);
        return stream;
    }

    if (target != rf1Bit && target != rf4Bit && target != rf8Bit && target != rf24Bit) NotImplemented(notice);
    if (method > rmGrayRamp) NotImplemented(notice);

    if (target != rf8Bit) {
        // 1 and 4 bits come from the raster conversion; 24 bits is the
        // capture itself, which has no room for a grey ramp's table.
        if (target == rf24Bit && method == rmGrayRamp) NotImplemented(notice);
        std::vector<std::uint8_t> dib = CaptureDib(bitmap, target);
        auto stream = std::make_unique<TMemoryStream>(std::move(dib));
        stream->SetPosition(0);
        return stream;
    }

    // The index rows are in stored order already: the head, then the rows
    // as they lie.
    const TStoredReduction r = ReduceStored(*bitmap, method, notice);
    TDibDescription d8 = DescribeDib(bitmap, rf8Bit);
    d8.Header.biClrImportant = r.ColorsImportant;
    const std::vector<std::uint8_t> head = BmpHead(d8.Header, r.Palette.data(), r.Palette.size(), 256);

    auto stream = std::make_unique<TMemoryStream>();
    stream->Bytes().reserve(head.size() + std::size_t(d8.ImageSize));
    stream->WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
    stream->WriteBuffer(r.Rows.data(), d8.ImageSize);
    stream->SetPosition(0);
    return stream;
}

std::unique_ptr<TMemoryStream> BitmapToDibStreamForColors(TBitmap* bitmap, int colors,
                                                          const TInformationNotice& notice) {
    TRasterFormat target = colors <= 2 ? rf1Bit : colors <= 16 ? rf4Bit : colors <= 256 ? rf8Bit : rf24Bit;
    return BitmapToDibStream(bitmap, target, DefaultReductionMethod, notice);
}
