// The studio's vector outputs and PDF stamping, through the engine's
// vector files (as sigilcraft-cli writes them) and the stamp library.
#include "seal/render/SealFiles.h"
#include "stamp/PdfStamp.h"
#include "ui/studio/StudioEngine.h"

namespace {

std::vector<std::uint8_t> Vector(const TStudioSeal& seal, TSealVectorFormat format) {
    return seal.VectorBytes(format);
}

}  // namespace

QByteArray SealSvgBytes(const TStudioSeal& seal) {
    const std::vector<std::uint8_t> svg = Vector(seal, TSealVectorFormat::Svg);
    return QByteArray(reinterpret_cast<const char*>(svg.data()), static_cast<qsizetype>(svg.size()));
}

std::vector<std::uint8_t> SealPdfBytes(const TStudioSeal& seal) { return Vector(seal, TSealVectorFormat::Pdf); }

void StampSeal(const TStudioSeal& seal, const QString& in, const QString& out, const TStampJob& job, bool inPlace) {
    StampPdfFile(in.toStdString(), out.toStdString(), SealPdfBytes(seal), job, inPlace);
}
