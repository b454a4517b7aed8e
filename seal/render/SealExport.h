// A rendered seal as file bytes: PNG (RGBA, pHYs carries the DPI; see
// SealPng.h), GIF
// (through our own writer, white transparent, as the window saves it) or
// BMP (24-bit on white, its header carries the DPI) or JPEG (on white, the
// JFIF header carries the DPI).
#pragma once
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

enum class TSealFileFormat { Png, Gif, Bmp, Jpeg };

// From the file name's extension, in any case. Raises EInvalidGraphic
// naming the extension and the ones known.
TSealFileFormat SealFileFormatFor(const std::string& path);

// seal: RasterizeSeal's image.
std::vector<std::uint8_t> EncodeSeal(const QImage& seal, TSealFileFormat format);
