/*
 * Writes a laid-out seal as SVG or PDF. The ink is turned into a QColor, and the canvas is the
 * outline plus CanvasMarginMm on each side. A callback that runs PaintSeal is handed to the chosen
 * writer. SVG text is copied into bytes.
 */
#include "seal/render/SealFiles.h"

#include <QColor>

#include "platform/Graphics.h"
#include "seal/render/SealRaster.h"
#include "seal/render/SealVector.h"

std::vector<std::uint8_t> SealVectorBytes(const TSealLayout& layout, const TDesignFaces& faces,
                                          const TDesignAged& aged, TSealVectorFormat format,
                                          const std::string& title) {
    const TColor rgb = ColorToRGB(layout.Ink);
    const QColor ink(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    const TVectorCanvas canvas{layout.Width + 2 * CanvasMarginMm, layout.Height + 2 * CanvasMarginMm};
    const TSealDrawing draw = [&](QPainter& p) { PaintSeal(p, layout, faces, ink); };
    if (format == TSealVectorFormat::Pdf) return DrawingToPdf(canvas, draw, aged, title);
    const std::string svg = DrawingToSvg(canvas, draw, aged, title);
    return std::vector<std::uint8_t>(svg.begin(), svg.end());
}

std::string SealTitle(const TSealDesign& design) {
    // A name is preferred even when a title is set; only when both texts are empty does the result
    // become "Seal".
    const std::string& t = !design.Name.Text.empty() ? design.Name.Text : design.Title.Text;
    return t.empty() ? std::string("Seal") : t;
}
