// The studio's vector outputs and PDF stamping, through the engine's
// vector renderers and the stamp library.
#include <QColor>

#include "seal/SealFonts.h"
#include "seal/SealRaster.h"
#include "seal/SealVector.h"
#include "stamp/PdfStamp.h"
#include "ui/StudioEngine.h"

namespace {

// The title written into the output is the design's Title text, or its Name text when the title is
// empty.
std::string Title(const TStudioSeal& seal) {
    const std::string& t = seal.Design.Title.Text;
    return t.empty() ? seal.Design.Name.Text : t;
}

// The packed colour is turned into a QColor once. The returned drawing holds seal by reference, so
// seal has to outlive it.
TSealDrawing Drawing(const TStudioSeal& seal) {
    const TColor c = seal.Layout.Ink;
    const QColor ink(GetRValue(c), GetGValue(c), GetBValue(c));
    return [&seal, ink](QPainter& p) { PaintSeal(p, seal.Layout, *seal.Faces, ink); };
}

TVectorCanvas Canvas(const TStudioSeal& seal) { return {seal.CanvasMm.width(), seal.CanvasMm.height()}; }

}  // namespace

QByteArray SealSvgBytes(const TStudioSeal& seal) {
    const std::string svg = DrawingToSvg(Canvas(seal), Drawing(seal), seal.Design.Aged, Title(seal));
    return QByteArray::fromStdString(svg);
}

std::vector<std::uint8_t> SealPdfBytes(const TStudioSeal& seal) {
    return DrawingToPdf(Canvas(seal), Drawing(seal), seal.Design.Aged, Title(seal));
}

// The seal goes onto the page as the PDF bytes from SealPdfBytes, with job and inPlace passed
// unchanged to StampPdfFile.
void StampSeal(const TStudioSeal& seal, const QString& in, const QString& out, const TStampJob& job, bool inPlace) {
    StampPdfFile(in.toStdString(), out.toStdString(), SealPdfBytes(seal), job, inPlace);
}
