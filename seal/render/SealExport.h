// A rendered seal as file bytes: PNG (RGBA, pHYs carries the DPI; see
// SealPng.h), GIF
// (through our own writer, white transparent, as the window saves it) or
// BMP (24-bit on white, its header carries the DPI) or JPEG (on white, the
// JFIF header carries the DPI).
#pragma once
#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Message.h"

enum class TSealFileFormat { Png, Gif, Bmp, Jpeg };

// Office programs place a picture that records no size (a GIF) at this
// many pixels an inch.
inline constexpr double OfficeDpi = 96;
// For a GIF made at another DPI than OfficeDpi: the size it will be placed
// at instead of its true one. Nothing for other formats.
std::optional<TMessage> PlacedSizeWarning(TSealFileFormat format, double dpi, double widthMm);

// seal: RasterizeSeal's image.
std::vector<std::uint8_t> EncodeSeal(const QImage& seal, TSealFileFormat format);
