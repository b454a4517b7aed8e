// The save dialog with a picture preview pane: Qt's own (non-native) file
// dialog with a pane beside the file list that shows the selected file,
// read through the picture-format registry where a format is registered
// for its extension and through Qt's image readers otherwise.
#pragma once
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "ui/classic/PreviewPicture.h"

class QFileDialog;
class QLabel;
class QPushButton;

// Reads the selected file on a worker thread of its own, one file at a
// time: a new selection cancels the reading before it, and the window never
// waits for a picture.
class TPicturePane : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePane(QWidget* parent = nullptr);
    ~TPicturePane() override;
    // Starts showing the file; nothing, once read, when it is no readable
    // picture, and a message when it is one the preview refuses.
    void ShowFile(const QString& fileName);
    // Cancels any reading and lets go of the picture.
    void Clear();
    bool Loading() const { return loading_; }
    const QImage& Picture() const { return picture_; }
    QLabel* SizeLabel() const { return sizeLabel_; }
    QLabel* PictureLabel() const { return pictureLabel_; }
    QPushButton* LargeButton() const { return largeButton_; }
    // Opens the picture in a larger window of its own.
    void ShowLarge();

    std::int64_t PixelBudget = PreviewPixelBudget;

signals:
    // A reading ended and its result is shown.
    void Shown();

private:
    void Cancel();
    void Present(const TPreviewResult& result, const QImage& thumbnail);

    QImage picture_;
    QString fileName_;
    QLabel* sizeLabel_;
    QLabel* pictureLabel_;
    QPushButton* largeButton_;
    QThreadPool pool_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool loading_ = false;
};

class TSavePictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* owner);
    ~TSavePictureDialog() override;

    QString DefaultExt = QStringLiteral("gif");
    QString Filter = QStringLiteral("GIF图像(*.gif)");
    QString FileName;  // offered when the dialog opens; the chosen name after

    // Runs the dialog modally; true when a name was chosen.
    bool Execute();

    // The dialog object, made on first use and kept for the window's life.
    QFileDialog* Dialog();
    TPicturePane* Pane();

    // Test seam: when set, Execute prepares the dialog as usual and then
    // calls this instead of running it modally; it returns what exec would.
    std::function<int(QFileDialog&)> RunHook;

private:
    QWidget* owner_;
    QPointer<QFileDialog> dialog_;  // a child of the owner as well
    TPicturePane* pane_ = nullptr;
};
