// Little-endian fields and the 14-byte file header of a BMP file image, as
// the bitmap, the colour reduction and the GIF decoder all lay them out.
#pragma once
#include <cstdint>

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

// "BM", file size, two reserved words of 0, offset of the pixel rows.
inline void WriteBmpFileHeader(std::uint8_t* p, std::uint32_t fileSize, std::uint32_t pixelOffset) {
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, fileSize);
    Put32(p + 6, 0);
    Put32(p + 10, pixelOffset);
}
