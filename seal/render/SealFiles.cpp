#include "seal/render/SealFiles.h"

#include <QColor>
#include <QFileInfo>

#include "platform/Graphics.h"
#include "seal/render/SealRaster.h"
#include "seal/render/SealVector.h"

bool SealVectorFormatFor(const std::string& path, TSealVectorFormat& format) {
    const QString ext = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (ext == QLatin1String("svg")) format = TSealVectorFormat::Svg;
    else if (ext == QLatin1String("pdf")) format = TSealVectorFormat::Pdf;
    else return false;
    return true;
}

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
    const std::string& t = !design.Name.Text.empty() ? design.Name.Text : design.Title.Text;
    return t.empty() ? std::string("Seal") : t;
}

TSealFile MakeSealFile(const TSealDesign& design, TSealVectorFormat format) {
    const TDesignFaces faces(design);
    const TSealLayout layout = LayoutSeal(design, faces.Advance());
    TSealFile file;
    file.Bytes = SealVectorBytes(layout, faces, design.Aged, format, SealTitle(design));
    file.Warnings = faces.Warnings();
    file.Warnings.insert(file.Warnings.end(), layout.Warnings.begin(), layout.Warnings.end());
    return file;
}
