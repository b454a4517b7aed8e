// The vector renderers: a seal drawn through Qt's SVG and PDF painters at
// its true size, so that print shops and layout programs get outlines.
//   - SVG: width and height in mm, the view box in mm.
//   - PDF: one page exactly the canvas's size.
// Nothing is drawn but the seal: no background, one ink. The aged look is
// the same multiplier field as the raster's, laid over the vectors as a
// soft mask (an embedded grey picture), so the outlines stay outlines.
#pragma once
#include <QPainter>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"

// Draws the seal in millimetres, origin at the canvas's centre, y down.
using TSealDrawing = std::function<void(QPainter&)>;

// The canvas: the seal's outline plus its margins, mm.
struct TVectorCanvas {
    double WidthMm = 0;
    double HeightMm = 0;
};

// The mask's resolution in the vector files: the grain is 0.07 mm.
inline constexpr double AgedMaskDpi = 600;

// UTF-8 SVG text.
std::string DrawingToSvg(const TVectorCanvas& canvas, const TSealDrawing& draw, const TDesignAged& aged,
                         const std::string& title);
// PDF file bytes.
std::vector<std::uint8_t> DrawingToPdf(const TVectorCanvas& canvas, const TSealDrawing& draw,
                                       const TDesignAged& aged, const std::string& title);
