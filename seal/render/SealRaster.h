// The raster renderer: a layout drawn at any resolution, anti-aliased.
// Every pixel the seal touches carries the pure ink colour and the coverage
// is its alpha, so the seal shows no white or pink fringe on coloured
// paper; untouched pixels are white with alpha 0.
#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <memory>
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
// Larger canvases are refused before any memory is taken: the canvas is 4
// bytes a pixel and the encoded file comes on top, so this keeps a seal
// well under half a gigabyte. The largest preset (42 mm) still draws at
// 3700 DPI.
inline constexpr long long MaxSealPixels = 40'000'000;

// Paints the seal in the ink through the painter's transform, which maps
// millimetres (origin at the seal's centre, y down) to the device: for a
// preview at any zoom. Anti-aliased; nothing else of the painter changes.
void PaintSeal(QPainter& painter, const TSealLayout& layout, const TDesignFaces& faces, const QColor& ink);

// Raises EConvertError for a dpi outside MinSealDpi..MaxSealDpi.
void CheckSealDpi(double dpi);

// Canvas size in pixels at the resolution: ceil((outline + 1 mm) * dpi / 25.4).
QSize SealCanvasSize(const TSealLayout& layout, double dpi);

// Format_ARGB32 (not premultiplied), dots per metre set from dpi. Raises
// EConvertError for a dpi outside MinSealDpi..MaxSealDpi, EOutOfResources
// for a canvas above MaxSealPixels (naming the size, the DPI and the
// highest DPI and pixel count that fit), EDesignError ("emblem.file") for an
// emblem file that cannot be read.
QImage RasterizeSeal(const TSealLayout& layout, const TDesignFaces& faces, double dpi);

// Memory for seal rasters kept from one seal to the next: a batch's worker,
// or a preview redrawn on every edit, draws each seal into the same pages
// rather than taking fresh ones that the kernel must fault in and zero.
// The images it hands out own their memory as any QImage does: while one is
// still alive, the next seal is drawn into other memory, never over it. It
// keeps two blocks, so that a preview holding the last seal while the next
// is drawn (image = canvas.Rasterize(...)) goes back and forth between them.
// Not for use by two threads at once; give each thread its own.
class TSealCanvas {
public:
    // RasterizeSeal, drawn into this canvas's memory; the same pixels.
    QImage Rasterize(const TSealLayout& layout, const TDesignFaces& faces, double dpi);

    struct TBlock;

private:
    std::shared_ptr<TBlock> blocks_[2];
};


// What a fully transparent pixel holds: white, so that a program that
// drops the alpha shows paper there rather than a square of ink.
inline constexpr QRgb kClearPixel = 0x00FFFFFFu;
// Sets every pixel of alpha 0 of an ARGB32 image to kClearPixel.
void WhitenClearPixels(QImage& seal);

// The same seal on opaque white (24-bit), for formats without alpha.
QImage SealOnWhite(const QImage& seal);
