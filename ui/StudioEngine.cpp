/*
 * Helpers for export formats and design files. They tell which formats are raster, give each
 * format's file suffix, and read and write a design as JSON text, turning failures into thrown
 * file errors.
 */
#include "ui/StudioEngine.h"

#include <QFile>
#include <QSaveFile>

#include "seal/DesignJson.h"

bool IsRaster(TExportFormat format) {
    return format == TExportFormat::Png || format == TExportFormat::Gif || format == TExportFormat::Bmp;
}

QString FormatSuffix(TExportFormat format) {
    switch (format) {
    case TExportFormat::Png: return QStringLiteral("png");
    case TExportFormat::Gif: return QStringLiteral("gif");
    case TExportFormat::Bmp: return QStringLiteral("bmp");
    case TExportFormat::Svg: return QStringLiteral("svg");
    case TExportFormat::Pdf: return QStringLiteral("pdf");
    }
    // Reached only for a value outside the named formats, which gives an empty suffix.
    return {};
}

TSealDesign ReadDesignFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(PlatformMsg::OpenFile(fileName.toStdString()));
    return DesignFromJsonText(f.readAll().toStdString());
}

void WriteDesignFile(const TSealDesign& design, const QString& fileName) {
    const std::string text = DesignToJsonText(design);
    // Written beside the target and renamed over it: a failed save keeps the old file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) throw EFCreateError(PlatformMsg::CreateFile(fileName.toStdString()));
    // A short write and a failed commit both throw, with the same message as a failed create.
    if (f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !f.commit())
        throw EWriteError(PlatformMsg::CreateFile(fileName.toStdString()));
}
