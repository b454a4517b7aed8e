/*
 * Runs the studio's main window, which ties a document (design, undo stack, file name, modified
 * flag) to a preview and a property panel. Panel edits go through Edit into the document, and the
 * document's SealChanged and StateChanged signals drive ShowSeal and UpdateTitle. Actions are
 * built before menus, and handlers wired through the local make helper run under Guarded. All
 * remembered state lives in one QSettings object: at start, CheckSettings sets aside out-of-range
 * numbers before RestoreSettings reads them, and the last design is restored or replaced by a
 * preset. A refused edit and any startup notices stay in refusal_ and notices_, shown beside the
 * seal's warnings, until the next good edit.
 */
#include "ui/studio/StudioWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWindow>

#include <cmath>

#include "seal/model/DesignJson.h"
#include "stamp/PdfStamp.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ErrorGuard.h"
#include "ui/studio/StudioDocument.h"
#include "ui/studio/StudioPreview.h"
#include "ui/studio/StudioProperties.h"
#include "seal/model/MessageText.h"

namespace {
// Cap on the recent-files list; AddRecent drops the oldest entries beyond it.
constexpr int MaxRecent = 8;
}

// The comparison ignores case, so "seal.JSON" counts; a name with no suffix yields an empty suffix
// and fails.
bool IsDesignFileName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

TStudioWindow::TStudioWindow(QWidget* parent, const QString& settingsFile) : QMainWindow(parent) {
    // Closing hides the window rather than deleting it, so whoever created it still destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    // An empty name uses the per-user store under the organisation and application names;
    // otherwise the given path is read and written as INI.
    settings_ = settingsFile.isEmpty()
                    ? std::make_unique<QSettings>(QStringLiteral("Sigilcraft"), QStringLiteral("Studio"))
                    : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);

    // The dialog seams default to real file dialogs that start in the folder AddRecent last
    // remembered.
    AskOpenName = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, settings_->value("studio/lastFolder").toString(), filter);
    };
    AskSaveName = [this](const QString& caption, const QString& filter, const QString& suggested) {
        const QString dir = settings_->value("studio/lastFolder").toString();
        // With no folder remembered, the bare suggested name is passed on unchanged.
        return QFileDialog::getSaveFileName(this, caption, dir.isEmpty() ? suggested : dir + u'/' + suggested, filter);
    };
    // Save is the default button; MaybeSave turns the answer into save, discard or cancel.
    AskUnsaved = [this] {
        return QMessageBox::warning(this, windowTitle(), tr("The design has changes that are not saved."),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save);
    };

    Document = new TStudioDocument(this);
    // Stores the design as JSON text under studio/lastDesign, which the constructor reads back at
    // the next start.
    Document->Remember = [this](const TSealDesign& d) {
        settings_->setValue("studio/lastDesign", QByteArray::fromStdString(DesignToJsonText(d)));
    };
    Undo = Document->Undo();
    Preview = new TStudioPreview(this);
    Preview->setAccessibleName(tr("Preview"));
    setCentralWidget(Preview);

    Properties = new TStudioProperties;
    Properties->SetPresets(StudioPresetNames());
    // The panel asks whether a design would prepare; only EDesignError means no, and any other
    // exception propagates.
    Properties->Accepts = [](const TSealDesign& d) {
        try {
            PrepareSeal(d);
            return true;
        } catch (const EDesignError&) {
            return false;
        }
    };
    auto* scroll = new QScrollArea;
    scroll->setWidget(Properties);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal bar is off, so the scroll area is made wider than the panel's preferred width
    // to leave room for the vertical bar.
    scroll->setMinimumWidth(Properties->sizeHint().width() + 24);
    auto* dock = new QDockWidget(tr("Properties"), this);
    // saveState and restoreState identify the dock by this object name.
    dock->setObjectName(QStringLiteral("properties"));
    // The dock cannot be closed, only moved or floated, so the panel cannot be lost.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock);

    WarningLabel = new QLabel(this);
    WarningLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ZoomLabel = new QLabel(this);
    // Stretch 1 lets the warnings take the free width, while the zoom label stays at the right.
    statusBar()->addWidget(WarningLabel, 1);
    statusBar()->addPermanentWidget(ZoomLabel);

    // Must come before BuildMenus, which adds the Act* pointers these calls set.
    BuildActions();
    BuildMenus();

    // The panel's key is passed on so the document can merge repeated edits of one control.
    connect(Properties, &TStudioProperties::Edited, this,
            [this](const TSealDesign& d, const QString& what, int key) { Guarded(this, [&] { Edit(d, what, key); }); });
    // When the panel reports an edit finished, the document's merging step is ended.
    connect(Properties, &TStudioProperties::EditFinished, Document, &TStudioDocument::CloseMergingStep);
    connect(Properties, &TStudioProperties::PresetChosen, this, [this](const QString& name) {
        Guarded(this, [&] {
            // The preset replaces the design only if the unsaved-changes question was not
            // cancelled.
            if (MaybeSave()) NewDesign(StudioPreset(name));
        });
    });
    connect(Document, &TStudioDocument::StateChanged, this, [this] { UpdateTitle(); });
    connect(Document, &TStudioDocument::SealChanged, this, [this] { ShowSeal(); });
    // Shown as a whole percentage; for example a zoom of 1.5 shows "150%".
    connect(Preview, &TStudioPreview::ZoomChanged, this, [this](double z) {
        ZoomLabel->setText(tr("%1%").arg(qRound(z * 100)));
    });
    // A drag carries a 600 dpi PNG written into a temporary folder that lives as long as the
    // window, so the file still exists when the drop lands; if anything throws, Guarded catches it
    // and nullptr is returned.
    Preview->DragData = [this]() -> QMimeData* {
        QMimeData* data = nullptr;
        Guarded(this, [&] {
            // The folder is made on the first drag and reused, and a later drag overwrites the
            // file of the same base name.
            if (!dragDir_) dragDir_ = std::make_unique<QTemporaryDir>();
            const QString file = dragDir_->filePath(QString::fromStdString(Seal().FileBaseName()) + QStringLiteral(".png"));
            Export(TExportFormat::Png, file, 600);
            data = SealMimeData();
            data->setUrls({QUrl::fromLocalFile(file)});
        });
        return data;
    };

    // Start from the design of last time, or the first preset. A design
    // that no longer loads is set aside, not retried at every start.
    CheckSettings();
    TSealDesign start;
    bool restored = false;
    // An empty value means no design was remembered.
    const QByteArray last = settings_->value("studio/lastDesign").toByteArray();
    if (!last.isEmpty()) {
        try {
            start = DesignFromJsonText(last.toStdString());
            // Preparing checks that the loaded design still builds; any std::exception from
            // loading or preparing sends it aside.
            PrepareSeal(start);
            restored = true;
        } catch (const std::exception& e) {
            // SetAside moves the text to a setAside/ key and removes the original, so the next
            // start does not fail on it again.
            SetAside(QStringLiteral("studio/lastDesign"),
                     tr("The last design did not load (%1); it is kept in the settings as %2 and a preset is shown.")
                         .arg(ErrorText(e), QStringLiteral("setAside/studio/lastDesign")));
        }
    }
    if (!restored) {
        const QStringList presets = StudioPresetNames();
        // FirstPreset is preferred if it exists, otherwise the first name; with no presets the
        // default-constructed design is used.
        if (!presets.isEmpty()) start = StudioPreset(presets.contains(FirstPreset) ? FirstPreset : presets.front());
    }
    // An empty file name makes the document untitled.
    Document->Reset(PrepareSeal(start), QString());
    // Runs after CheckSettings, so a value that was set aside is gone and its default applies.
    RestoreSettings();
    UpdateTitle();
    // Fills the label once; from here on it follows ZoomChanged.
    ZoomLabel->setText(tr("%1%").arg(qRound(Preview->Zoom() * 100)));
}

TStudioWindow::~TStudioWindow() {
    // Writes a remembered design that is still pending, for when the window is destroyed without a
    // close.
    if (Document->RememberPending()) Document->RememberNow();
    // Children are deleted only after this destructor, by QObject; cutting their connections to
    // this window stops their signals from reaching lambdas that use members already destroyed.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

namespace {
// The platform's keys for a standard command; where the platform has none
// (a bare X11 session knows no Save As), the common one.
QList<QKeySequence> KeysFor(QKeySequence::StandardKey key) {
    // Platform bindings win; the fallbacks below apply only when the platform returns none.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.isEmpty()) return keys;
    switch (key) {
    case QKeySequence::SaveAs: return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    case QKeySequence::Redo: return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    case QKeySequence::Quit: return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    default: return {};
    }
}
}  // namespace

void TStudioWindow::BuildActions() {
    // Each action is added to the window as well as to menus, so its shortcut works anywhere in
    // the window; its slot runs under Guarded.
    const auto make = [this](const QString& text, QKeySequence::StandardKey key, auto slot) {
        auto* a = new QAction(text, this);
        // UnknownKey leaves the action without shortcuts, so a custom one can be set right after,
        // as for Export PNG.
        if (key != QKeySequence::UnknownKey) a->setShortcuts(KeysFor(key));
        connect(a, &QAction::triggered, this, [this, slot] { Guarded(this, [&] { slot(); }); });
        addAction(a);
        return a;
    };
    const auto none = QKeySequence::UnknownKey;
    ActOpen = make(tr("&Open…"), QKeySequence::Open, [this] { OnOpen(); });
    ActSave = make(tr("&Save"), QKeySequence::Save, [this] { OnSave(); });
    ActSaveAs = make(tr("Save &As…"), QKeySequence::SaveAs, [this] { OnSaveAs(); });
    ActExportPng = make(tr("Export &PNG…"), none, [this] { OnExport(TExportFormat::Png); });
    ActExportPng->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ActExportSvg = make(tr("Export &SVG…"), none, [this] { OnExport(TExportFormat::Svg); });
    ActExportPdf = make(tr("Export P&DF…"), none, [this] { OnExport(TExportFormat::Pdf); });
    ActExportGif = make(tr("Export &GIF…"), none, [this] { OnExport(TExportFormat::Gif); });
    ActExportJpeg = make(tr("Export &JPEG…"), none, [this] { OnExport(TExportFormat::Jpeg); });
    ActStamp = make(tr("S&tamp a PDF…"), none, [this] { OnStamp(); });
    ActStamp->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    ActSign = make(tr("Si&gn a PDF…"), none, [this] { OnSign(); });
    ActSignatures = make(tr("Signatures of a PD&F…"), none, [this] { OnSignatures(); });
    ActBatch = make(tr("&Batch from a Table…"), none, [this] { OnBatch(); });
    ActPrint = make(tr("&Print…"), QKeySequence::Print, [this] { OnPrint(); });
    ActQuit = make(tr("&Quit"), QKeySequence::Quit, [this] { close(); });
    // The menu role lets platforms with an application menu move Quit there.
    ActQuit->setMenuRole(QAction::QuitRole);

    // The stack's own actions enable themselves and carry the step's name; they bypass make, so
    // they are not wrapped in Guarded.
    ActUndo = Undo->createUndoAction(this, tr("&Undo"));
    ActUndo->setShortcuts(KeysFor(QKeySequence::Undo));
    ActRedo = Undo->createRedoAction(this, tr("&Redo"));
    ActRedo->setShortcuts(KeysFor(QKeySequence::Redo));
    // Added to the window so their shortcuts work outside the Edit menu.
    addAction(ActUndo);
    addAction(ActRedo);
    ActCopy = make(tr("&Copy seal"), QKeySequence::Copy, [this] { CopyToClipboard(); });

    ActZoomIn = make(tr("Zoom &In"), QKeySequence::ZoomIn, [this] { Preview->ZoomIn(); });
    ActZoomOut = make(tr("Zoom &Out"), QKeySequence::ZoomOut, [this] { Preview->ZoomOut(); });
    ActZoomFit = make(tr("&Fit in Window"), none, [this] { Preview->ZoomToFit(); });
    ActZoomFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // A zoom of 1 is true size, subject to the preview's calibration.
    ActZoomTrue = make(tr("&True Size"), none, [this] { Preview->SetZoom(1); });
    ActZoomTrue->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    // triggered fires after a checkable action toggles, so isChecked already holds the new state.
    ActRulers = make(tr("&Rulers"), none, [this] { Preview->SetRulersVisible(ActRulers->isChecked()); });
    ActRulers->setCheckable(true);
    // Only the starting state; RestoreSettings replaces it with the remembered one.
    ActRulers->setChecked(true);
    ActRulers->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ActChecker = make(tr("&Checkerboard Ground"), none, [this] { Preview->SetCheckerboard(ActChecker->isChecked()); });
    ActChecker->setCheckable(true);
    ActCalibrate = make(tr("C&alibrate True Size…"), none, [this] { OnCalibrate(); });
    ActAbout = make(tr("&About Sigilcraft Studio"), none, [this] { OnAbout(); });
    ActAbout->setMenuRole(QAction::AboutRole);
}

void TStudioWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // The preset list is read once, here; presets added later do not appear until a new window is
    // built.
    PresetMenu = file->addMenu(tr("&New from Preset"));
    for (const QString& name : StudioPresetNames())
        PresetMenu->addAction(PresetTitle(name), this, [this, name] {
            Guarded(this, [&] {
                if (MaybeSave()) NewDesign(StudioPreset(name));
            });
        });
    file->addAction(ActOpen);
    // Left empty here; RestoreSettings fills it through FillRecentMenu.
    RecentMenu = file->addMenu(tr("Open &Recent"));
    file->addAction(ActSave);
    file->addAction(ActSaveAs);
    file->addSeparator();
    QMenu* exports = file->addMenu(tr("&Export"));
    for (QAction* a : {ActExportPng, ActExportSvg, ActExportPdf, ActExportGif, ActExportJpeg}) exports->addAction(a);
    file->addAction(ActStamp);
    file->addAction(ActSign);
    file->addAction(ActSignatures);
    file->addAction(ActBatch);
    file->addAction(ActPrint);
    file->addSeparator();
    file->addAction(ActQuit);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(ActUndo);
    edit->addAction(ActRedo);
    edit->addSeparator();
    edit->addAction(ActCopy);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    for (QAction* a : {ActZoomIn, ActZoomOut, ActZoomFit, ActZoomTrue}) view->addAction(a);
    view->addSeparator();
    view->addAction(ActRulers);
    view->addAction(ActChecker);
    view->addSeparator();
    view->addAction(ActCalibrate);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(ActAbout);
    help->addAction(tr("About &Qt"), qApp, &QApplication::aboutQt);
}

// ---------------------------------------------------------------- edits

const TSealDesign& TStudioWindow::Design() const { return Document->Design(); }
// Dereferences the document's seal, which the constructor's Reset always sets.
const TStudioSeal& TStudioWindow::Seal() const { return *Document->Seal(); }
const QString& TStudioWindow::FileName() const { return Document->FileName(); }

// On refusal, the document keeps its last good seal and the reason is shown until a later edit
// succeeds.
bool TStudioWindow::Edit(const TSealDesign& design, const QString& what, int key) {
    try {
        Document->Edit(design, what, key);
    } catch (const EDesignError& e) {
        // Shown where the warnings go; the preview keeps the last good seal.
        refusal_ = ErrorText(e);
        ShowWarnings();
        return false;
    }
    // A good edit clears both a refusal and the startup notices, repainting the label only when
    // there was something to clear.
    if (!refusal_.isEmpty() || !notices_.isEmpty()) {
        refusal_.clear();
        notices_.clear();
        ShowWarnings();
    }
    return true;
}

void TStudioWindow::ShowSeal() {
    // Copying the shared pointer into the paint callback keeps this seal alive even after the
    // document replaces it.
    const std::shared_ptr<const TStudioSeal> seal = Document->Seal();
    Properties->SetDesign(seal->Design, {seal->Layout.TitleStartDeg, seal->Layout.TitleEndDeg});
    // Painting must not throw: a picture that cannot be made shows nothing
    // and says why.
    QPointer<TStudioWindow> self(this);
    // The QPointer lets a queued message for a window that is already gone be dropped.
    Preview->SetSeal(seal->CanvasMm, [seal, self](QImage& target, const QRect& region, double pxPerMm) {
        try {
            // Converts pixels per millimetre to pixels per inch; for example 4 px/mm gives 101.6.
            seal->DrawRegion(target, region, pxPerMm * 25.4);
        } catch (const std::exception& e) {
            // An empty image makes the preview draw nothing for this region.
            target = QImage();
            const QString why = ErrorText(e);
            // Queued, so the status bar changes after painting rather than during it.
            QMetaObject::invokeMethod(
                self, [self, why] { if (self) self->statusBar()->showMessage(why); }, Qt::QueuedConnection);
        }
    });
    ShowWarnings();
}

void TStudioWindow::ShowWarnings() {
    QStringList parts;
    if (!refusal_.isEmpty()) parts << refusal_;
    parts << notices_;
    for (const TMessage& w : Document->Seal()->Warnings) parts << MessageText(w);
    // Order is the refusal, then notices, then the seal's own warnings.
    WarningLabel->setText(parts.join(tr("; ", "between messages")));
    // The label turns red only while a refusal is shown.
    WarningLabel->setStyleSheet(refusal_.isEmpty() ? QString() : QStringLiteral("color: #b00000"));
}

void TStudioWindow::NewDesign(const TSealDesign& design) {
    // Preparing first means a design that throws leaves the refusal and the document as they were.
    auto seal = PrepareSeal(design);
    refusal_.clear();
    Document->Reset(std::move(seal), QString());
}

void TStudioWindow::UpdateTitle() {
    const QString& file = Document->FileName();
    const QString name = file.isEmpty() ? tr("Untitled") : QFileInfo(file).fileName();
    // The [*] placeholder shows a mark only while setWindowModified is true.
    setWindowTitle(tr("%1[*] — Sigilcraft Studio").arg(name));
    setWindowModified(Document->Modified());
}

bool TStudioWindow::MaybeSave() {
    if (!Document->Modified()) return true;
    // Save returns OnSave's result, so a save that is cancelled or fails also stops the caller;
    // Cancel or a closed box returns false.
    switch (AskUnsaved()) {
    case QMessageBox::Save: return OnSave();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- events

void TStudioWindow::closeEvent(QCloseEvent* event) {
    bool ok = false;
    // If MaybeSave throws, ok stays false and the close is refused.
    Guarded(this, [&] { ok = MaybeSave(); });
    if (!ok) {
        event->ignore();
        return;
    }
    // Settings are written only when the close goes ahead.
    SaveSettings();
    event->accept();
}

namespace {
// The extension is lowered first, so "A.PDF" counts; design names go through IsDesignFileName.
bool IsDroppable(const QString& file) {
    const QString ext = QFileInfo(file).suffix().toLower();
    return IsDesignFileName(file) || ext == QLatin1String("pdf") || ext == QLatin1String("svg") ||
           ext == QLatin1String("png") || ext == QLatin1String("csv") || ext == QLatin1String("tsv") ||
           ext == QLatin1String("txt");
}
}  // namespace

void TStudioWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file of a known kind is accepted.
    if (urls.size() == 1 && urls.front().isLocalFile() && IsDroppable(urls.front().toLocalFile()))
        event->acceptProposedAction();
}

void TStudioWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Relies on dragEnterEvent's check and takes the first URL only.
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    const QString file = urls.front().toLocalFile();
    Guarded(this, [&] { OpenDropped(file); });
}

void TStudioWindow::OpenDropped(const QString& file) {
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("pdf")) {
        // A signed document cannot be stamped, only signed again.
        try {
            // Used only as a probe; the parsed result is discarded.
            ReadStampablePdf(file.toStdString());
        } catch (const EPdfError& e) {
            // A signed PDF goes to signing; any other EPdfError falls through to stamping, and
            // other exceptions reach Guarded.
            if (e.Kind() == TErrorKind::Signed) return SignFile(file);
        }
        return StampFile(file);
    }
    if (ext == QLatin1String("csv") || ext == QLatin1String("tsv") || ext == QLatin1String("txt")) return OnBatch(file);
    if (ext == QLatin1String("svg") || ext == QLatin1String("png")) {
        TSealDesign d = Design();
        d.Emblem.Kind = TEmblemKind::File;
        d.Emblem.File = QFileInfo(file).absoluteFilePath().toStdString();
        // The negated test also catches NaN; for example a 60 × 40 mm shape gives an emblem of
        // about 13.3 mm.
        if (!(d.Emblem.SizeMm > 0)) d.Emblem.SizeMm = std::min(d.Shape.WidthMm, d.Shape.HeightMm) / 3;
        // Goes on the undo stack like a panel edit, with key 0.
        Edit(d, tr("Emblem from %1").arg(QFileInfo(file).fileName()));
        return;
    }
    // Anything left over is opened as a design once unsaved changes are dealt with.
    if (MaybeSave()) OpenDesign(file);
}

// ---------------------------------------------------------------- memory

void TStudioWindow::SetAside(const QString& key, const QString& notice) {
    // The value is copied before removal; a later set-aside of the same key overwrites the earlier
    // copy.
    settings_->setValue(QStringLiteral("setAside/") + key, settings_->value(key));
    settings_->remove(key);
    notices_ << notice;
}

void TStudioWindow::CheckSettings() {
    // Numbers the studio computes with, and the range each must lie in;
    // anything else in the file is harmless whatever it holds.
    struct TRange {
        const char* key;
        double min, max;
    };
    // dpi must lie between 72 and 2400 inclusive; calibration between the engine's bounds.
    static const TRange ranges[] = {
        {"studio/calibration", MinCalibration, MaxCalibration},
        {"studio/dpi", 72, 2400},
    };
    for (const TRange& r : ranges) {
        const QString key = QString::fromLatin1(r.key);
        // A missing key is fine: readers fall back to their defaults.
        if (!settings_->contains(key)) continue;
        const QVariant v = settings_->value(key);
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Text that is not a number, infinity, NaN or a value such as dpi 50 is set aside.
        if (ok && std::isfinite(d) && d >= r.min && d <= r.max) continue;
        SetAside(key, tr("The setting %1 = %2 is outside %3 to %4; it is kept as %5 and the default is used.")
                          .arg(key, v.toString())
                          .arg(r.min)
                          .arg(r.max)
                          .arg(QStringLiteral("setAside/") + key));
    }
}

void TStudioWindow::RestoreSettings() {
    QSettings& s = *settings_;
    // Defaults to 1.0 when no calibration was stored or it was set aside.
    Preview->SetCalibration(s.value("studio/calibration", 1.0).toDouble());
    ActRulers->setChecked(s.value("studio/rulers", true).toBool());
    Preview->SetRulersVisible(ActRulers->isChecked());
    ActChecker->setChecked(s.value("studio/checkerboard", false).toBool());
    Preview->SetCheckerboard(ActChecker->isChecked());
    // restoreGeometry fails on empty or bad data; the fallback is 90% of the screen capped at 1100
    // × 760, so a 1280 × 800 area gives 1100 × 720.
    if (!restoreGeometry(s.value("studio/geometry").toByteArray())) {
        const QRect area = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1280, 800);
        resize(std::min(1100, area.width() * 9 / 10), std::min(760, area.height() * 9 / 10));
    }
    // Restores the dock's position by its object name.
    restoreState(s.value("studio/state").toByteArray());
    FillRecentMenu();
}

void TStudioWindow::SaveSettings() {
    QSettings& s = *settings_;
    s.setValue("studio/geometry", saveGeometry());
    s.setValue("studio/state", saveState());
    s.setValue("studio/calibration", Preview->Calibration());
    s.setValue("studio/rulers", ActRulers->isChecked());
    s.setValue("studio/checkerboard", ActChecker->isChecked());
    // Writes the current design to studio/lastDesign, so the sync below includes it.
    Document->RememberNow();
    // Flushes everything to storage now rather than at some later point.
    s.sync();
}

QStringList TStudioWindow::RecentFiles() const { return settings_->value("studio/recent").toStringList(); }

void TStudioWindow::AddRecent(const QString& fileName) {
    // An absolute path makes the same file reached by different relative names one entry.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList list = RecentFiles();
    // Removing, then prepending, moves an already listed file to the front instead of duplicating
    // it.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecent) list.removeLast();
    settings_->setValue("studio/recent", list);
    // Also sets the folder that the open and save dialogs start in.
    settings_->setValue("studio/lastFolder", QFileInfo(path).absolutePath());
    FillRecentMenu();
}

void TStudioWindow::FillRecentMenu() {
    RecentMenu->clear();
    const QStringList list = RecentFiles();
    for (int i = 0; i < list.size(); ++i) {
        const QString file = list[i];
        // With at most eight entries, the mnemonics run from &1 to &8; the tooltip shows the full
        // path.
        RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()), this, [this, file] {
            Guarded(this, [&] {
                if (MaybeSave()) OpenDesign(file);
            });
        })->setToolTip(file);
    }
    // The submenu is greyed out when there is nothing to reopen.
    RecentMenu->setEnabled(!list.isEmpty());
}
