// The raster renderer: a layout drawn at any resolution, anti-aliased.
// Every pixel the seal touches carries the pure ink colour and the coverage
// is its alpha, so the seal shows no white or pink fringe on coloured
// paper; untouched pixels are white with alpha 0.
#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "seal/model/SealDesign.h"
#include "seal/render/SealFonts.h"
#include "seal/render/SealLayout.h"

inline constexpr double DefaultSealDpi = 600;
// The canvas is the outline plus this much on each side.
inline constexpr double CanvasMarginMm = 0.5;
inline constexpr double MinSealDpi = 10;
inline constexpr double MaxSealDpi = 4800;
// Larger canvases are refused before any memory is taken: drawing costs
// about 14 bytes a pixel at its peak, so this keeps a seal near half a
// gigabyte. The largest preset (42 mm) still draws at 3700 DPI.
inline constexpr long long MaxSealPixels = 40'000'000;

// Paints the seal in the ink through the painter's transform, which maps
// millimetres (origin at the seal's centre, y down) to the device: for a
// preview at any zoom. Anti-aliased; nothing else of the painter changes.
void PaintSeal(QPainter& painter, const TSealLayout& layout, const TDesignFaces& faces, const QColor& ink);

// Canvas size in pixels at the resolution: ceil((outline + 1 mm) * dpi / 25.4).
QSize SealCanvasSize(const TSealLayout& layout, double dpi);

// Format_ARGB32 (not premultiplied), dots per metre set from dpi. Raises
// EConvertError for a dpi outside MinSealDpi..MaxSealDpi, EOutOfResources
// for a canvas above MaxSealPixels (naming the size, the DPI and the
// highest DPI and pixel count that fit), EDesignError ("emblem.file") for an
// emblem file that cannot be read.
QImage RasterizeSeal(const TSealLayout& layout, const TDesignFaces& faces, double dpi);

// A design made ready and drawn: the faces resolved, laid out, rendered,
// worn by its aged look.
struct TMadeSeal {
    TSealLayout Layout;
    QImage Image;
    std::vector<TMessage> Warnings;  // face substitutions, then the layout's
};
TMadeSeal MakeSeal(const TSealDesign& design, double dpi = DefaultSealDpi);

// What a fully transparent pixel holds: white, so that a program that
// drops the alpha shows paper there rather than a square of ink.
inline constexpr QRgb kClearPixel = 0x00FFFFFFu;
// Sets every pixel of alpha 0 of an ARGB32 image to kClearPixel.
void WhitenClearPixels(QImage& seal);

// The same seal on opaque white (24-bit), for formats without alpha.
QImage SealOnWhite(const QImage& seal);
