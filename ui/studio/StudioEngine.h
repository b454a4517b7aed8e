// What the studio asks of the seal engine, in one place: a checked layout,
// pictures of it at any resolution, the files it writes, the presets, and
// the classic window's seal as a design.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFormats.h"

// A design laid out with the installed faces (seal/render/PreparedSeal.h).
// Raises EDesignError for a design the engine refuses.
using TStudioSeal = TPreparedSeal;
inline std::shared_ptr<const TStudioSeal> PrepareSeal(const TSealDesign& design) {
    return TPreparedSeal::Prepare(design);
}

// The seal's canvas at the given pixels a millimetre: pure ink, coverage as alpha.
QImage RenderSealImage(const TStudioSeal& seal, double pxPerMm);

// Output formats of the studio: the engine's table (seal/render/SealFormats.h).
using TExportFormat = TSealFormat;
bool IsRaster(TExportFormat format);
// The resolution a raster export starts at when none was chosen before for
// its format: a GIF lands at true size in office programs only at one.
int DefaultExportDpiFor(TExportFormat format, int otherwise);
// What to tell after a raster export at that DPI (a GIF placed at another
// size than its true one); nothing when all is well.
std::optional<TMessage> ExportWarning(const TStudioSeal& seal, TExportFormat format, int dpi);
QString FormatSuffix(TExportFormat format);  // "png", ...
// Writes the seal's file as `make` does (a make job); raster formats at
// dpi. Raises on failure and leaves no partial file behind.
void ExportSeal(const TStudioSeal& seal, TExportFormat format, const QString& fileName, int dpi);
// The file's bytes, for the clipboard and dragging out.
QByteArray SealPngBytes(const TStudioSeal& seal, int dpi);
QByteArray SealSvgBytes(const TStudioSeal& seal);
std::vector<std::uint8_t> SealPdfBytes(const TStudioSeal& seal);

// Stamps the seal into a PDF file as the job says (see stamp/PdfStamp.h);
// out may be in only when inPlace is set, and is then replaced atomically.
void StampSeal(const TStudioSeal& seal, const QString& in, const QString& out, const struct TStampJob& job,
               bool inPlace);

// The design file.
TSealDesign ReadDesignFile(const QString& fileName);
void WriteDesignFile(const TSealDesign& design, const QString& fileName);

// The shipped presets ("company", ...), and one of them by name.
QStringList StudioPresetNames();
TSealDesign StudioPreset(const QString& name);
// The preset the studio starts from when it remembers nothing.
inline const QString FirstPreset = QStringLiteral("company");
