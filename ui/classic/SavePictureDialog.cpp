/*
 * Builds a save dialog with a preview pane beside its file list. The dialog's currentChanged feeds
 * the pane's ShowFile, which reads on a one-thread pool and queues the result back to the GUI
 * thread. A per-reading cancel flag lets a newer selection, Clear or destruction discard an older
 * reading, and the dialog's finished signal clears the pane.
 */
#include "ui/classic/SavePictureDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <malloc.h>

namespace {

// The pane's width and the thumbnail box's side, in pixels.
constexpr int PaneSide = 160;

}  // namespace

TPicturePane::TPicturePane(QWidget* parent)
    : QWidget(parent),
      sizeLabel_(new QLabel(this)),
      pictureLabel_(new QLabel(this)),
      largeButton_(new QPushButton(tr("Larger view"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 0, 0);
    sizeLabel_->setAlignment(Qt::AlignCenter);
    sizeLabel_->setWordWrap(true);
    sizeLabel_->setFixedWidth(PaneSide);
    pictureLabel_->setFixedSize(PaneSide, PaneSide);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setFrameShape(QFrame::StyledPanel);
    pictureLabel_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(sizeLabel_);
    layout->addWidget(pictureLabel_);
    layout->addWidget(largeButton_);
    layout->addStretch(1);
    largeButton_->setEnabled(false);
    connect(largeButton_, &QPushButton::clicked, this, &TPicturePane::ShowLarge);
    // One reading at a time bounds the memory a run of selections can take.
    pool_.setMaxThreadCount(1);
}

TPicturePane::~TPicturePane() {
    // Cancel comes first so a running reading sees its flag and stops before waitForDone blocks on
    // it.
    Cancel();
    // No worker may outlive the pane it reports to.
    pool_.waitForDone();
}

void TPicturePane::Cancel() {
    // Stops the worker holding this token; dropping our copy makes any result it already queued
    // fail the callback's check.
    if (cancel_) cancel_->store(true);
    cancel_.reset();
    loading_ = false;
}

void TPicturePane::Clear() {
    Cancel();
    fileName_.clear();
    picture_ = QImage();
    sizeLabel_->clear();
    pictureLabel_->clear();
    largeButton_->setEnabled(false);
    // A large picture's pages go back to the system now, not at exit.
    malloc_trim(0);
}

void TPicturePane::ShowFile(const QString& fileName) {
    Clear();
    fileName_ = fileName;
    if (fileName.isEmpty()) return;
    // A fresh token per reading; only the latest one matches cancel_.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    loading_ = true;
    const std::int64_t budget = PixelBudget;
    pool_.start([this, cancel, fileName, budget] {
        TPreviewResult result = ReadPreviewPicture(fileName, budget, [&cancel] { return cancel->load(); });
        if (cancel->load()) return;
        // Scaled here too: smoothing millions of pixels would hold the window.
        const int room = PaneSide - 4;
        QImage thumbnail = result.Picture;
        if (thumbnail.width() > room || thumbnail.height() > room)
            thumbnail = thumbnail.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Queued with the pane as context: the result is handled on the GUI thread, and dropped if
        // the pane is gone.
        QMetaObject::invokeMethod(
            this,
            [this, cancel, result, thumbnail] {
                if (cancel != cancel_) return;  // a newer selection or a close came first
                Cancel();
                Present(result, thumbnail);
                emit Shown();
            },
            Qt::QueuedConnection);
    });
}

void TPicturePane::Present(const TPreviewResult& result, const QImage& thumbnail) {
    picture_ = result.Picture;
    if (picture_.isNull()) {
        sizeLabel_->setText(result.Refusal);
        return;
    }
    sizeLabel_->setText(QStringLiteral("%1 × %2").arg(picture_.width()).arg(picture_.height()));
    pictureLabel_->setPixmap(QPixmap::fromImage(thumbnail));
    largeButton_->setEnabled(true);
}

void TPicturePane::ShowLarge() {
    if (picture_.isNull()) return;
    QDialog view(window());
    view.setWindowTitle(QFileInfo(fileName_).fileName());
    auto* layout = new QVBoxLayout(&view);
    auto* scroll = new QScrollArea(&view);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(picture_));
    label->setAlignment(Qt::AlignCenter);
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll);
    // Fits the picture plus 40 pixels, capped at 1000 × 800: 300 × 200 opens at 340 × 240, larger
    // ones scroll.
    view.resize(std::min(picture_.width() + 40, 1000), std::min(picture_.height() + 40, 800));
    view.exec();
}

TSavePictureDialog::TSavePictureDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

TSavePictureDialog::~TSavePictureDialog() { delete dialog_; }

QFileDialog* TSavePictureDialog::Dialog() {
    if (dialog_) return dialog_;
    dialog_ = new QFileDialog(owner_);
    // The pane is added below to the Qt dialog's own layout, which a native dialog would not show.
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setSizeGripEnabled(true);
    pane_ = new TPicturePane(dialog_);
    // The dialog's own grid: the pane goes in a new column to the right.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout()))
        grid->addWidget(pane_, 0, grid->columnCount(), grid->rowCount(), 1);
    // Each file highlighted in the list starts a new reading, cancelling the previous one.
    connect(dialog_, &QFileDialog::currentChanged, pane_, &TPicturePane::ShowFile);
    // Nothing of the preview outlives the dialog's showing.
    connect(dialog_, &QDialog::finished, pane_, &TPicturePane::Clear);
    return dialog_;
}

TPicturePane* TSavePictureDialog::Pane() {
    Dialog();
    return pane_;
}

bool TSavePictureDialog::Execute() {
    QFileDialog* d = Dialog();
    d->setNameFilter(Filter);
    d->setDefaultSuffix(DefaultExt);
    pane_->Clear();
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        d->setDirectory(info.absolutePath());
        d->selectFile(info.fileName());
    } else {
        // With no name offered, the name field is emptied instead of keeping the last choice.
        d->selectFile(QString());
    }
    const int result = RunHook ? RunHook(*d) : d->exec();
    if (result != QDialog::Accepted) return false;
    const QStringList chosen = d->selectedFiles();
    // An accepted dialog with no selected file counts as cancelled and leaves FileName as it was.
    if (chosen.isEmpty()) return false;
    FileName = chosen.first();
    return true;
}
