/*
 * Thin adapters between the studio's Qt types and the seal engine. They convert QString and byte
 * buffers to and from the engine's std types, and they forward calls to its format table,
 * renderer, make jobs, design JSON and presets.
 */
#include "ui/studio/StudioEngine.h"

#include "platform/Stream.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealJobs.h"
#include "seal/render/SealRaster.h"

QImage RenderSealImage(const TStudioSeal& seal, double pxPerMm) {
    const double dpi = pxPerMm * 25.4;
    // Outside what the renderer draws the preview shows nothing rather than fails.
    if (dpi < MinSealDpi || dpi > MaxSealDpi) return {};
    // Callers get one pixel format whatever the renderer returns.
    return seal.Raster(dpi).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IsRaster(TExportFormat format) { return !SealFormatInfo(format).Vector; }

int DefaultExportDpiFor(TExportFormat format, int otherwise) {
    return static_cast<int>(DefaultDpiFor(format, otherwise));
}

std::optional<TMessage> ExportWarning(const TStudioSeal& seal, TExportFormat format, int dpi) {
    const TSealFormatInfo& f = SealFormatInfo(format);
    // Vector formats have no pixel size, so there is nothing to warn of.
    if (f.Vector) return std::nullopt;
    return PlacedSizeWarning(f.Raster, dpi, seal.Layout.Width);
}

QString FormatSuffix(TExportFormat format) { return QString::fromStdString(SealFormatInfo(format).Name); }

void ExportSeal(const TStudioSeal& seal, TExportFormat format, const QString& fileName, int dpi) {
    TMakeJob job;
    job.Format = format;
    job.Dpi = dpi;
    job.Output = fileName.toStdString();
    // The job's result goes straight to WriteMakeOutputs, and failures from either call propagate
    // to the caller.
    WriteMakeOutputs(job, RunMakeJob(seal, job));
}

QByteArray SealPngBytes(const TStudioSeal& seal, int dpi) {
    const auto bytes = seal.FileBytes(TSealFileFormat::Png, dpi);
    // Copies the engine's byte vector into a QByteArray, with the size cast to Qt's qsizetype.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TSealDesign ReadDesignFile(const QString& fileName) { return LoadDesignFile(fileName.toStdString()); }

void WriteDesignFile(const TSealDesign& design, const QString& fileName) {
    const std::string text = DesignToJsonText(design);
    WriteFileAtomically(fileName.toStdString(), text.data(), static_cast<std::int64_t>(text.size()));
}

QStringList StudioPresetNames() {
    QStringList names;
    for (const std::string& n : PresetNames()) names << QString::fromStdString(n);
    return names;
}

TSealDesign StudioPreset(const QString& name) { return LoadPreset(name.toStdString()); }
