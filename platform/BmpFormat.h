// The BMP file image, the one place it is laid out: file header, info
// header, colour table, rows bottom-up. Pictures live as bitmaps and indexed
// images; this form exists only at the edges (files, the clipboard, callers
// that ask for it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/IndexedImage.h"
#include "platform/Stream.h"

inline void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
inline std::uint32_t Get16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
inline std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

inline constexpr int BmpFileHeaderSize = 14;
inline constexpr int BmpInfoHeaderSize = 40;

// The 40-byte BMP info header, little-endian on the wire.
struct TBitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    // Byte form and back (40 bytes at p).
    void WriteTo(std::uint8_t* p) const;
    static TBitmapInfoHeader ReadFrom(const std::uint8_t* p);
};

// The header of uncompressed bottom-up rows: width, height, one plane, the
// bits a pixel and the size of the rows.
TBitmapInfoHeader BmpInfoHeader(int width, int height, int bits);

// "BM", file size, two reserved words of 0, offset of the pixel rows.
void WriteBmpFileHeader(std::uint8_t* p, std::uint32_t fileSize, std::uint32_t pixelOffset);

// File header, info header and a colour table of tableEntries entries: the
// palette's quads as they are, then quads of four filler bytes. The file
// size counts info.biSizeImage bytes of rows after the head.
std::vector<std::uint8_t> BmpHead(const TBitmapInfoHeader& info, const TRGBQuad* palette, std::size_t paletteSize,
                                  int tableEntries, std::uint8_t filler = 0);

// The head, then `height` rows of `rowBytes` held top row first, `stride`
// bytes apart, written bottom row first.
void WriteBmp(TStream& out, const std::vector<std::uint8_t>& head, const std::uint8_t* topRow, std::size_t stride,
              std::size_t rowBytes, int height);

// An indexed image as a BMP file image with a full colour table (entries
// the palette lacks are four filler bytes) and the image's colours important.
void WriteIndexedBmp(TStream& out, const TIndexedImage& image, std::uint8_t filler = 0);
