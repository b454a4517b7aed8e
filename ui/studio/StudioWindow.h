// The studio: a designer window for the whole seal engine. Menus, undo,
// a true-size zoomable preview, the property panel, files, exports, the
// clipboard, printing and stamping a PDF.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <memory>

#include "seal/model/SealDesign.h"
#include "ui/studio/StudioEngine.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPrinter;
class QTemporaryDir;
class QUndoStack;
class TStudioDocument;
class TStudioPreview;
class TStudioProperties;

class TStudioWindow : public QMainWindow {
    Q_OBJECT
public:
    // settingsFile: an INI file to remember things in; empty for the user's own.
    explicit TStudioWindow(QWidget* parent = nullptr, const QString& settingsFile = QString());
    ~TStudioWindow() override;

    // Opens a design file; a file the engine refuses shows its message and
    // keeps the current design. True when the file was opened.
    bool OpenDesign(const QString& fileName);
    bool SaveDesign(const QString& fileName);
    // Starts a new, unnamed design (from a preset or the classic window).
    void NewDesign(const TSealDesign& design);
    // An edit, as the panel makes it: checked, then put on the undo stack.
    // False (with the reason in the status bar) when the engine refuses it.
    bool Edit(const TSealDesign& design, const QString& what, int key = 0);

    void Export(TExportFormat format, const QString& fileName, int dpi);
    void CopyToClipboard();
    // What the clipboard and a drag carry: PNG with alpha, SVG and a plain image.
    QMimeData* SealMimeData();
    // Draws the seal at true size on the printer's page, its centre at
    // (x, y) mm from the page's top-left corner.
    void PrintTo(QPrinter& printer, QPointF centreMm);

    const TSealDesign& Design() const;
    const TStudioSeal& Seal() const;
    const QString& FileName() const;
    QStringList RecentFiles() const;
    QSettings& Settings() { return *settings_; }

    TStudioDocument* Document;  // the design, its undo stack, file name and modified flag
    TStudioPreview* Preview;
    TStudioProperties* Properties;
    QUndoStack* Undo;  // the document's
    QLabel* WarningLabel;  // layout warnings and refused edits
    QLabel* ZoomLabel;

    // Actions, for menus, shortcuts and tests.
    QAction *ActOpen, *ActSave, *ActSaveAs, *ActExportPng, *ActExportSvg, *ActExportPdf, *ActExportGif, *ActExportJpeg,
        *ActStamp, *ActSign, *ActSignatures, *ActBatch, *ActPrint, *ActQuit, *ActUndo, *ActRedo, *ActCopy, *ActZoomIn, *ActZoomOut, *ActZoomFit,
        *ActZoomTrue, *ActRulers, *ActChecker, *ActCalibrate, *ActAbout;
    QMenu* RecentMenu;
    QMenu* PresetMenu;

    // Seams for tests: file names asked for, and the unsaved-changes question
    // (QMessageBox::Save, Discard or Cancel).
    std::function<QString(const QString& caption, const QString& filter)> AskOpenName;
    std::function<QString(const QString& caption, const QString& filter, const QString& suggested)> AskSaveName;
    std::function<int()> AskUnsaved;
    // Runs the stamp dialog in place of exec when set.
    std::function<int(class TStampDialog&)> RunStampDialog;
    // Run the signing dialog and the signatures dialog in place of exec when set.
    std::function<int(class TSignDialog&)> RunSignDialog;
    std::function<int(class TSignaturesDialog&)> RunSignaturesDialog;
    // Runs the batch dialog in place of exec when set.
    std::function<int(class TBatchDialog&)> RunBatchDialog;

    // A dropped file: a PDF is stamped, an SVG or PNG becomes the emblem, a
    // CSV makes seals from its rows, a design file opens.
    void OpenDropped(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void ShowSeal();
    void ShowWarnings();
    void UpdateTitle();
    void CloseMergingStep();
    bool MaybeSave();
    void AddRecent(const QString& fileName);
    void FillRecentMenu();
    void CheckSettings();
    void SetAside(const QString& key, const QString& notice);
    void RestoreSettings();
    void SaveSettings();

    void OnOpen();
    bool OnSave();
    bool OnSaveAs();
    void OnExport(TExportFormat format);
    void OnStamp();
    void StampFile(const QString& pdfFile);
    void OnSign();
    void SignFile(const QString& pdfFile);
    void OnSignatures();
    void OnBatch(const QString& tableFile = QString());
    void OnPrint();
    void OnCalibrate();
    void OnAbout();

    std::unique_ptr<QSettings> settings_;
    QString refusal_;  // why the last edit was refused, until the next good one
    QStringList notices_;  // settings set aside at start, until the first edit
    std::unique_ptr<QTemporaryDir> dragDir_;
};

// Whether the file's name says it is a design file (.json).
bool IsDesignFileName(const QString& fileName);
