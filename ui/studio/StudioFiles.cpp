// The studio's file commands: design files, exports, the clipboard, printing.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QUndoStack>

#include "ui/common/ErrorGuard.h"
#include "ui/studio/StudioDialogs.h"
#include "seal/render/SealRaster.h"
#include "stamp/PdfStamp.h"
#include "stamp/StampPlan.h"
#include "ui/studio/StudioPreview.h"
#include "ui/studio/StudioBatch.h"
#include "ui/studio/StudioDocument.h"
#include "ui/studio/StudioStamp.h"
#include "ui/studio/StudioWindow.h"

namespace {
QString DesignFilter() { return TStudioWindow::tr("Seal designs (*.json)"); }
}  // namespace

bool TStudioWindow::OpenDesign(const QString& fileName) {
    TSealDesign design;
    std::shared_ptr<const TStudioSeal> seal;
    // Reading and preparing share one try, so a file that parses but that the engine refuses is
    // reported the same way and leaves the current design untouched.
    try {
        design = ReadDesignFile(fileName);
        seal = PrepareSeal(design);
    } catch (const Exception& e) {
        // The engine's message names the field; the current design stays.
        QString text = ErrorText(e);
        if (!e.Reason().empty()) text += QStringLiteral(": ") + QString::fromStdString(e.Reason());
        // The file's bare name is put in front only when the message does not already contain the
        // name that was passed in.
        if (!text.contains(fileName)) text = tr("%1: %2").arg(QFileInfo(fileName).fileName(), text);
        ErrorDisplay(this, text, {});
        return false;
    }
    // The old state is dropped only after preparing succeeded: refusal_ is cleared, the undo stack
    // reset and the absolute path kept, so Recent gets the same path whatever relative name was
    // opened.
    refusal_.clear();
    Document->Reset(std::move(seal), QFileInfo(fileName).absoluteFilePath());
    AddRecent(FileName());
    return true;
}

bool TStudioWindow::SaveDesign(const QString& fileName) {
    // A throw from WriteDesignFile skips MarkSaved, so the document stays modified under its old
    // name; a return is always true.
    WriteDesignFile(Design(), fileName);
    Document->MarkSaved(QFileInfo(fileName).absoluteFilePath());
    AddRecent(FileName());
    return true;
}

void TStudioWindow::OnOpen() {
    // When MaybeSave declines, no chooser opens.
    if (!MaybeSave()) return;
    const QString f = AskOpenName(tr("Open Design"), DesignFilter());
    if (!f.isEmpty()) OpenDesign(f);
}

bool TStudioWindow::OnSave() {
    // A design never saved has no name, so Save behaves as Save As.
    if (FileName().isEmpty()) return OnSaveAs();
    return SaveDesign(FileName());
}

bool TStudioWindow::OnSaveAs() {
    QString f = AskSaveName(tr("Save Design"), DesignFilter(),
                            FileName().isEmpty() ? QString::fromStdString(Seal().FileBaseName()) + QStringLiteral(".json") : QFileInfo(FileName()).fileName());
    if (f.isEmpty()) return false;
    // Example: "mine" becomes "mine.json", while "mine.txt" is kept as typed.
    if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".json");
    return SaveDesign(f);
}

// ---------------------------------------------------------------- output

void TStudioWindow::Export(TExportFormat format, const QString& fileName, int dpi) {
    // The guard restores the cursor in its destructor, so the busy cursor goes even when
    // ExportSeal throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    ExportSeal(Seal(), format, fileName, dpi);
}

void TStudioWindow::OnExport(TExportFormat format) {
    const QString suffix = FormatSuffix(format);
    const QString key = QStringLiteral("studio/export/") + suffix;
    const QString base = FileName().isEmpty() ? QString::fromStdString(Seal().FileBaseName()) : QFileInfo(FileName()).completeBaseName();
    const QString folder = settings_->value("studio/exportFolder").toString();
    // Example: folder "out" and base "seal" for PNG suggest "out/seal.png"; with no folder
    // remembered, just "seal.png".
    const QString suggested = (folder.isEmpty() ? QString() : folder + u'/') + base + u'.' + suffix;
    // A GIF keeps a resolution of its own: the one that places it at true
    // size is rarely the one wanted for the other pictures.
    const QString dpiKey = format == TExportFormat::Gif ? QStringLiteral("studio/gifDpi") : QStringLiteral("studio/dpi");
    TExportDialog dialog(this, format, suggested,
                         settings_->value(dpiKey, DefaultExportDpiFor(format, DefaultExportDpi)).toInt());
    dialog.SetCanvasMm(Seal().CanvasMm);
    dialog.Browse = [this, format, suffix](const QString& current) {
        return AskSaveName(tr("Export"), tr("%1 files (*.%2)").arg(suffix.toUpper(), suffix), current);
    };
    if (dialog.exec() != QDialog::Accepted) return;
    const QString file = dialog.FileName();
    // Vector exports leave the remembered DPI alone, since their dialog hides the box; the folder
    // is remembered for every format.
    if (IsRaster(format)) settings_->setValue(dpiKey, dialog.Dpi());
    settings_->setValue("studio/exportFolder", QFileInfo(file).absolutePath());
    Export(format, file, dialog.Dpi());
    QString said = tr("Exported %1").arg(QDir::toNativeSeparators(file));
    // The warning is checked at the DPI just used and joined to the status text rather than shown
    // in a box.
    if (const auto w = ExportWarning(Seal(), format, dialog.Dpi())) said += QStringLiteral("; ") + MessageTextOnly(*w);
    statusBar()->showMessage(said, 5000);
}

QMimeData* TStudioWindow::SealMimeData() {
    auto* data = new QMimeData;
    // 600 DPI in the pHYs chunk: office programs paste it at its true size.
    const QByteArray png = SealPngBytes(Seal(), DefaultExportDpi);
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/svg+xml"), SealSvgBytes(Seal()));
    // Every flavour without alpha is the seal on white: a program that
    // drops the alpha would otherwise show the ink's square.
    QImage seal;
    // The PNG is decoded back rather than rendered again, so every flavour carries the same
    // pixels.
    seal.loadFromData(png, "PNG");
    const QImage white = SealOnWhite(seal.convertToFormat(QImage::Format_ARGB32));
    auto encoded = [&white](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Quality 95 counts only for JPEG.
        white.save(&buffer, format, 95);
        return bytes;
    };
    data->setData(QStringLiteral("image/bmp"), encoded("BMP"));
    data->setData(QStringLiteral("image/jpeg"), encoded("JPEG"));
    data->setImageData(white);
    return data;
}

void TStudioWindow::CopyToClipboard() {
    // The clipboard takes ownership of the MIME data.
    QApplication::clipboard()->setMimeData(SealMimeData());
    statusBar()->showMessage(tr("The seal is on the clipboard."), 3000);
}

void TStudioWindow::PrintTo(QPrinter& printer, QPointF centreMm) {
    QPainter p;
    // A printer that will not start raises rather than printing nothing.
    if (!p.begin(&printer)) throw EFCreateError(tr("The printer could not be started").toStdString());
    // Millimetres from the paper's corner, whatever margins the printer keeps.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double pxPerMm = printer.resolution() / 25.4;
    // The seal is rasterised at the printer's resolution and drawn into a rectangle of the canvas
    // size in printer pixels, so it prints at true size.
    const QImage img = RenderSealImage(Seal(), pxPerMm);
    const QSizeF size(Seal().CanvasMm.width() * pxPerMm, Seal().CanvasMm.height() * pxPerMm);
    // Example: at 600 dpi (about 23.62 px/mm), a centre 105 mm from the left with the page
    // starting 100 px in lands at about 2480 - 100 = 2380 px.
    const QPointF centre(centreMm.x() * pxPerMm - (page.left() - paper.left()),
                         centreMm.y() * pxPerMm - (page.top() - paper.top()));
    p.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), img);
    p.end();
}

void TStudioWindow::OnPrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Seal"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The full page, margins included, matches the paper-corner origin used in PrintTo; its middle
    // is the default position.
    const QSizeF pageMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QPointF remembered = settings_->value("studio/printAt", QPointF(pageMm.width() / 2, pageMm.height() / 2)).toPointF();
    TPlaceDialog place(this, pageMm, remembered);
    if (place.exec() != QDialog::Accepted) return;
    settings_->setValue("studio/printAt", place.CentreMm());
    PrintTo(printer, place.CentreMm());
}

void TStudioWindow::OnStamp() {
    const QString in = AskOpenName(tr("Stamp a PDF"), tr("PDF documents (*.pdf)"));
    // Cancelling the chooser gives an empty name, and nothing is stamped.
    if (!in.isEmpty()) StampFile(in);
}

void TStudioWindow::OnBatch(const QString& tableFile) {
    // The batch starts from the design on show.
    TBatchDialog dialog(this, Design());
    dialog.AskTable = [this] {
        return AskOpenName(tr("Seals from a Table"), tr("Tables (*.csv *.tsv *.txt);;Workbooks, to be saved as CSV first (*.xlsx *.xls *.ods)"));
    };
    // The lambda captures the dialog by reference, which holds because the dialog outlives every
    // call within this function.
    dialog.AskFolder = [&dialog] {
        return QFileDialog::getExistingDirectory(&dialog, tr("Folder for the seals"), dialog.Folder->text());
    };
    if (!tableFile.isEmpty()) dialog.OpenTable(tableFile);
    // When RunBatchDialog is set, it runs the dialog instead of exec.
    if (RunBatchDialog) RunBatchDialog(dialog);
    else dialog.exec();
}

void TStudioWindow::StampFile(const QString& in) {
    // The seal in the page view at about 12 pixels a millimetre: enough for a 2x screen.
    TStampDialog dialog(this, in, RenderSealImage(Seal(), 12), Seal().CanvasMm);
    // A PDF the dialog could not load raises, carrying the dialog's own error text.
    if (!dialog.Loaded()) throw EFOpenError(dialog.Error().toStdString());
    dialog.SetOwnDesign(Seal().Design);
    dialog.Browse = [this](const QString& current) {
        return AskSaveName(tr("Stamped PDF"), tr("PDF documents (*.pdf)"), current);
    };
    dialog.AskDesign = [this] { return AskOpenName(tr("A seal's design"), tr("Seal designs (*.json)")); };
    dialog.AskPlanName = [this] {
        return AskSaveName(tr("Stamping plan"), tr("Stamping plans (*.json)"), QStringLiteral("plan.json"));
    };
    if (RunStampDialog ? RunStampDialog(dialog) != QDialog::Accepted : dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // One seal a design, each with its placements, stamped in one go.
    std::vector<TPlanSeal> seals;
    std::vector<QString> sources;
    for (const TStampDialog::TPlaced& p : dialog.Placements()) {
        // Sources and seals grow together, so a position in one is the position in the other. An
        // empty design file means the seal on show. Example: placements from "", "a", "" give two
        // seals, the third placement joining the first.
        auto it = std::find(sources.begin(), sources.end(), p.designFile);
        if (it == sources.end()) {
            sources.push_back(p.designFile);
            seals.push_back({SealPdfBytes(p.designFile.isEmpty() ? Seal() : *PrepareSeal(p.design)), {}});
            it = sources.end() - 1;
        }
        TStampJob& job = seals[static_cast<std::size_t>(it - sources.begin())].job;
        // Placements across a page range keep only the range and height; single ones keep page,
        // position and rotation.
        if (p.across) job.across.push_back({p.firstPage, p.lastPage, p.y});
        else job.placements.push_back({p.page, p.x, p.y, p.rotate});
    }
    // All designs go to the file in one call, and any failure propagates as an exception past the
    // status message.
    StampPlanFile(in.toStdString(), dialog.OutputFile().toStdString(), seals, dialog.InPlace());
    statusBar()->showMessage(tr("Stamped %1").arg(QDir::toNativeSeparators(dialog.OutputFile())), 5000);
}

void TStudioWindow::OnCalibrate() {
    // The dialog gets the screen's scale at factor 1 and the preview's current factor; an accepted
    // result is applied and stored.
    TCalibrationDialog dialog(this, ScreenPxPerMm(Preview->screen(), 1), Preview->Calibration());
    if (dialog.exec() != QDialog::Accepted) return;
    Preview->SetCalibration(dialog.Factor());
    settings_->setValue("studio/calibration", Preview->Calibration());
}

void TStudioWindow::OnAbout() {
    QMessageBox::about(this, tr("About Sigilcraft Studio"),
                       tr("<p><b>Sigilcraft Studio</b> %1</p><p>Designs ink seals in millimetres: "
                          "round, oval and square seals, printed, pasted and stamped at their true size.</p>")
                           .arg(QApplication::applicationVersion()));
}
