/*
 * Writes and reads the BMP file image. A head (file header, 40-byte info header, colour table) is
 * built as one byte block, and pixel rows follow it bottom row first. TBitmap saves through the
 * same helpers that indexed images use. Loading parses a header of 40 to 1024 bytes, checks sizes
 * and formats before allocating, and turns 16- and 32-bit pixels into 24-bit rows through their
 * channel masks.
 */
#include "platform/BmpFormat.h"

#include <cstring>

#include "platform/Graphics.h"

// Byte offsets follow the 40-byte layout. Signed fields go through uint32 so their
// two's-complement bits are kept, and a negative (top-down) height survives WriteTo followed by
// ReadFrom.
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

// biSizeImage is DibRowBytes for this width and depth times the height, so it agrees with the rows
// WriteBmp writes when rowBytes is that same value.
TBitmapInfoHeader BmpInfoHeader(int width, int height, int bits) {
    TBitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    h.biSizeImage = static_cast<std::uint32_t>(DibRowBytes(width, bits)) * static_cast<std::uint32_t>(height);
    return h;
}

void WriteBmpFileHeader(std::uint8_t* p, std::uint32_t fileSize, std::uint32_t pixelOffset) {
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, fileSize);
    Put32(p + 6, 0);
    Put32(p + 10, pixelOffset);
}

// The pixel offset is 14 + 40 + 4 per table entry, e.g. 1078 for 256 entries or 54 for none.
// Palette quads beyond tableEntries are ignored, and missing ones stay as filler bytes from the
// vector's construction.
std::vector<std::uint8_t> BmpHead(const TBitmapInfoHeader& info, const TRGBQuad* palette, std::size_t paletteSize,
                                  int tableEntries, std::uint8_t filler) {
    const std::size_t entries = static_cast<std::size_t>(tableEntries);
    const std::uint32_t offset = static_cast<std::uint32_t>(BmpFileHeaderSize + BmpInfoHeaderSize + 4 * entries);
    std::vector<std::uint8_t> head(offset, filler);
    WriteBmpFileHeader(head.data(), offset + info.biSizeImage, offset);
    info.WriteTo(head.data() + BmpFileHeaderSize);
    const std::size_t given = paletteSize < entries ? paletteSize : entries;
    if (given) std::memcpy(head.data() + BmpFileHeaderSize + BmpInfoHeaderSize, palette, 4 * given);
    return head;
}

void WriteBmp(TStream& out, const std::vector<std::uint8_t>& head, const std::uint8_t* topRow, std::size_t stride,
              std::size_t rowBytes, int height) {
    out.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
    // The format stores rows bottom-up, so the last held row is written first.
    for (int y = height - 1; y >= 0; --y)
        out.WriteBuffer(topRow + static_cast<std::size_t>(y) * stride, static_cast<std::int64_t>(rowBytes));
}

void WriteIndexedBmp(TStream& out, const TIndexedImage& image, std::uint8_t filler) {
    TBitmapInfoHeader info = BmpInfoHeader(image.Width, image.Height, image.BitsPerPixel);
    info.biClrImportant = image.ColorsImportant;
    const std::vector<std::uint8_t> head =
        BmpHead(info, image.Palette.data(), image.Palette.size(), 1 << image.BitsPerPixel, filler);
    const std::size_t rowBytes = static_cast<std::size_t>(image.RowBytes());
    // The indexed image's rows lie back to back, so the stride equals the row size.
    WriteBmp(out, head, image.Rows.data(), rowBytes, rowBytes, image.Height);
}

// ---- the bitmap's own stream form --------------------------------------------

// Reserved bytes of the colour table are written as zero whatever the
// palette holds.
void TBitmap::SaveToStream(TStream& stream) {
    // An empty bitmap writes nothing at all, not even a header.
    if (width_ == 0 || height_ == 0) return;
    const int bits = BitsPerPixel();
    // A 24-bit picture gets no colour table; the other depths get a full table of 2^bits entries.
    const int colors = format_ == TPixelFormat::pf24bit ? 0 : (1 << bits);
    std::vector<TRGBQuad> table(palette_.begin(), palette_.end());
    for (TRGBQuad& q : table) q.rgbReserved = 0;
    const std::vector<std::uint8_t> head =
        BmpHead(BmpInfoHeader(width_, height_, bits), table.data(), table.size(), colors);
    WriteBmp(stream, head, data_.data(), static_cast<std::size_t>(stride_), static_cast<std::size_t>(stride_), height_);
}

void TBitmap::LoadFromStream(TStream& stream) {
    auto bad = []() { throw EInvalidGraphic(PlatformMsg::InvalidBitmap); };
    std::int64_t start = stream.Position();
    std::int64_t avail = stream.Size() - start;
    // An empty stream loads as a 0 x 0 24-bit bitmap rather than failing.
    if (avail == 0) {
        Allocate(0, 0, TPixelFormat::pf24bit);
        Changed();
        return;
    }
    std::uint8_t fh[14];
    if (avail < 14 + 40) bad();
    stream.ReadBuffer(fh, 14);
    if (fh[0] != 'B' || fh[1] != 'M') bad();
    std::uint32_t pixelOffset = Get32(fh + 10);
    std::uint32_t infoSize = stream.ReadDWord();
    // The first four info bytes are its own size, which bounds how much is read into the buffer
    // below.
    if (infoSize < 40 || infoSize > 1024) bad();
    std::vector<std::uint8_t> info(infoSize);
    // Those four bytes are put back at the front so that info offsets count from the header's
    // start.
    std::memcpy(info.data(), &infoSize, 4);
    stream.ReadBuffer(info.data() + 4, infoSize - 4);
    auto get16 = [&](std::size_t at) { return Get16(info.data() + at); };
    auto get32 = [&](std::size_t at) { return Get32(info.data() + at); };
    std::int32_t width = static_cast<std::int32_t>(get32(4));
    std::int32_t rawHeight = static_cast<std::int32_t>(get32(8));
    std::uint32_t bits = get16(14), compression = get32(16), used = get32(32);
    // INT32_MIN is refused because negating it to get a top-down height would overflow.
    if (width < 0 || rawHeight == INT32_MIN) bad();
    bool topDown = rawHeight < 0;
    int height = topDown ? -rawHeight : rawHeight;
    if (width > MaxSide || height > MaxSide || std::int64_t(width) * height > MaxPixels) bad();
    // Only uncompressed data (0) or bit-field masks (3) on 16- or 32-bit pixels are accepted.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) bad();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) bad();

    // The defaults are 5-5-5 for 16 bits and 8-8-8 for 32 bits, used when the file gives no masks.
    std::uint32_t rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    if (bits == 32) { rMask = 0xFF0000; gMask = 0xFF00; bMask = 0xFF; }
    std::int64_t tablePos = start + 14 + infoSize;
    // A header of 52 bytes or more holds the masks itself. After a 40-byte header they are three
    // dwords that come before the colour table, so the table moves 12 bytes on.
    if (compression == 3) {
        if (infoSize >= 52) {
            rMask = get32(40); gMask = get32(44); bMask = get32(48);
        } else {
            stream.SetPosition(tablePos);
            rMask = stream.ReadDWord(); gMask = stream.ReadDWord(); bMask = stream.ReadDWord();
            tablePos += 12;
        }
    }
    std::vector<TRGBQuad> pal;
    if (bits <= 8) {
        // A used count of 0 or beyond 2^bits means a full table. For example, 8 bits with 16 used
        // reads 16 quads into a 256-entry palette.
        std::uint32_t n = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        std::vector<std::uint8_t> table(4 * n);
        stream.SetPosition(tablePos);
        stream.ReadBuffer(table.data(), static_cast<std::int64_t>(table.size()));
        pal.resize(std::size_t(1) << bits);
        for (std::uint32_t i = 0; i < n; ++i) pal[i] = TRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
    }
    int srcStride = DibRowBytes(width, static_cast<int>(bits));
    // Every row must fit between the pixel offset and the end of the stream before anything is
    // allocated.
    if (avail < static_cast<std::int64_t>(pixelOffset) + std::int64_t(srcStride) * height) bad();
    stream.SetPosition(start + pixelOffset);

    // The cast takes the bit count itself as the pixel format for 1, 4 and 8 bits.
    TPixelFormat fmt = bits <= 8 ? static_cast<TPixelFormat>(bits) : TPixelFormat::pf24bit;
    palette_ = pal;
    Allocate(width, height, fmt);
    if (bits <= 8) palette_ = pal;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(srcStride));
    // The masked bits are scaled to 0..255. With mask 0x7C00 the shift is 10 and max is 31, so 31
    // gives 255 and 16 gives 131.
    auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint8_t {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        std::uint32_t max = mask >> shift;
        return static_cast<std::uint8_t>(((v & mask) >> shift) * 255 / max);
    };
    for (int i = 0; i < height; ++i) {
        // A bottom-up file's first row is the picture's last.
        int y = topDown ? i : height - 1 - i;
        std::uint8_t* dst = ScanLine(y);
        // These depths are read into the scan line in their file layout, with no conversion.
        if (bits <= 8 || bits == 24) {
            stream.ReadBuffer(dst, srcStride);
            continue;
        }
        stream.ReadBuffer(row.data(), srcStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = bits == 16 ? Get16(row.data() + 2 * x) : Get32(row.data() + 4 * x);
            // The output is three bytes per pixel, blue first.
            dst[3 * x] = channel(v, bMask);
            dst[3 * x + 1] = channel(v, gMask);
            dst[3 * x + 2] = channel(v, rMask);
        }
    }
    monochrome_ = bits == 1;
    Changed();
}

