#include "ui/studio/StudioEngine.h"

#include <QSaveFile>

#include "seal/render/AgedLook.h"
#include "seal/render/EmblemFile.h"
#include "seal/model/DesignJson.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealFonts.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealRaster.h"

QImage RenderSealImage(const TStudioSeal& seal, double pxPerMm) {
    const double dpi = pxPerMm * 25.4;
    // Outside what the renderer draws the preview shows nothing rather than fails.
    if (dpi < MinSealDpi || dpi > MaxSealDpi) return {};
    return seal.Raster(dpi).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IsRaster(TExportFormat format) {
    return format == TExportFormat::Png || format == TExportFormat::Gif || format == TExportFormat::Bmp ||
           format == TExportFormat::Jpeg;
}

namespace {
TSealFileFormat RasterFormat(TExportFormat format) {
    switch (format) {
    case TExportFormat::Gif: return TSealFileFormat::Gif;
    case TExportFormat::Bmp: return TSealFileFormat::Bmp;
    case TExportFormat::Jpeg: return TSealFileFormat::Jpeg;
    default: return TSealFileFormat::Png;
    }
}
}  // namespace

int DefaultExportDpiFor(TExportFormat format, int otherwise) {
    if (!IsRaster(format)) return otherwise;
    return static_cast<int>(DefaultSealFileDpi(RasterFormat(format), otherwise));
}

std::optional<TMessage> ExportWarning(const TStudioSeal& seal, TExportFormat format, int dpi) {
    if (!IsRaster(format)) return std::nullopt;
    return PlacedSizeWarning(RasterFormat(format), dpi, seal.Layout.Width);
}

QString FormatSuffix(TExportFormat format) {
    switch (format) {
    case TExportFormat::Png: return QStringLiteral("png");
    case TExportFormat::Gif: return QStringLiteral("gif");
    case TExportFormat::Bmp: return QStringLiteral("bmp");
    case TExportFormat::Jpeg: return QStringLiteral("jpg");
    case TExportFormat::Svg: return QStringLiteral("svg");
    case TExportFormat::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

namespace {

// Written beside the target and renamed over it: a failure keeps what was there.
void WriteAtomically(const QString& fileName, const char* data, std::size_t size) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) throw EFCreateError(PlatformMsg::CreateFile(fileName.toStdString()));
    if (f.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size) || !f.commit())
        throw EWriteError(PlatformMsg::CreateFile(fileName.toStdString()));
}

}  // namespace

void ExportSeal(const TStudioSeal& seal, TExportFormat format, const QString& fileName, int dpi) {
    std::vector<std::uint8_t> bytes;
    switch (format) {
    case TExportFormat::Png:
    case TExportFormat::Gif:
    case TExportFormat::Bmp:
    case TExportFormat::Jpeg: bytes = seal.FileBytes(RasterFormat(format), dpi); break;
    case TExportFormat::Svg: {
        const QByteArray svg = SealSvgBytes(seal);
        bytes.assign(svg.begin(), svg.end());
        break;
    }
    case TExportFormat::Pdf: bytes = SealPdfBytes(seal); break;
    }
    WriteAtomically(fileName, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

QByteArray SealPngBytes(const TStudioSeal& seal, int dpi) {
    const auto bytes = seal.FileBytes(TSealFileFormat::Png, dpi);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TSealDesign ReadDesignFile(const QString& fileName) { return LoadDesignFile(fileName.toStdString()); }

void WriteDesignFile(const TSealDesign& design, const QString& fileName) {
    const std::string text = DesignToJsonText(design);
    WriteAtomically(fileName, text.data(), text.size());
}

QStringList StudioPresetNames() {
    QStringList names;
    for (const std::string& n : PresetNames()) names << QString::fromStdString(n);
    return names;
}

TSealDesign StudioPreset(const QString& name) { return LoadPreset(name.toStdString()); }
