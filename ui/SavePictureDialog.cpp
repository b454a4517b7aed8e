/*
 * A save dialog with a picture preview. TSavePictureDialog builds a non-native QFileDialog on
 * first use and adds a TPicturePane to its right, which reloads whenever the dialog's current file
 * changes. LoadPreviewPicture reads formats that TPicture knows by drawing their graphic into a
 * 24-bit bitmap, and reads every other format through QImage. Execute pushes Filter, DefaultExt
 * and FileName into the dialog and stores the chosen path back in FileName.
 */
#include "ui/SavePictureDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/Graphics.h"

namespace {

// A 24-bit bitmap as a QImage (deep copy).
QImage BitmapToImage(TBitmap& bmp) {
    // Converts the caller's bitmap to 24 bits in place, so the BGR888 view matches its rows. The
    // copy is needed because the view only wraps bmp's bits.
    if (bmp.PixelFormat() != TPixelFormat::pf24bit) bmp.SetPixelFormat(TPixelFormat::pf24bit);
    QImage img(bmp.Bits(), bmp.Width(), bmp.Height(), bmp.RowBytes(), QImage::Format_BGR888);
    return img.copy();
}

constexpr int PaneSide = 160;

}  // namespace

QImage LoadPreviewPicture(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile()) return {};
    const std::string ext = info.suffix().toLower().toStdString();
    // The lowercased suffix picks the reader: an extension that TPicture knows goes through its
    // loader, and any other falls to QImage::load.
    if (TPicture::FindFileFormat(ext)) {
        try {
            TPicture picture;
            picture.LoadFromFile(fileName.toStdString());
            TGraphic* g = picture.Graphic();
            // A graphic that is missing or empty shows nothing, rather than a zero-sized bitmap.
            if (!g || g->Empty()) return {};
            TBitmap bmp(g->Width(), g->Height());
            g->Draw(bmp, TRect{0, 0, g->Width(), g->Height()});
            return BitmapToImage(bmp);
        } catch (const std::exception&) {
            return {};  // an unreadable file shows no picture and no error
        }
    }
    QImage img;
    if (!img.load(fileName)) return {};
    return img;
}

TPicturePane::TPicturePane(QWidget* parent)
    : QWidget(parent),
      sizeLabel_(new QLabel(this)),
      pictureLabel_(new QLabel(this)),
      largeButton_(new QPushButton(tr("Larger view"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 0, 0);
    sizeLabel_->setAlignment(Qt::AlignCenter);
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
}

void TPicturePane::ShowFile(const QString& fileName) {
    fileName_ = fileName;
    // An empty name, as Execute sends, clears the pane without touching the disk.
    picture_ = fileName.isEmpty() ? QImage() : LoadPreviewPicture(fileName);
    if (picture_.isNull()) {
        sizeLabel_->clear();
        pictureLabel_->clear();
        largeButton_->setEnabled(false);
        return;
    }
    sizeLabel_->setText(QStringLiteral("%1 × %2").arg(picture_.width()).arg(picture_.height()));
    QImage shown = picture_;
    // room is 156. A 400 × 200 picture is scaled to 156 × 78, while one within 156 on both sides
    // is shown unscaled.
    const int room = PaneSide - 4;
    if (shown.width() > room || shown.height() > room)
        shown = shown.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pictureLabel_->setPixmap(QPixmap::fromImage(shown));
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
    // The window is 40 pixels larger than the picture, up to 1000 × 800. A 300 × 900 picture gets
    // a 340 × 800 window and scrolls.
    view.resize(std::min(picture_.width() + 40, 1000), std::min(picture_.height() + 40, 800));
    view.exec();
}

TSavePictureDialog::TSavePictureDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

TSavePictureDialog::~TSavePictureDialog() { delete dialog_; }

// Built once and kept, so the pane and its connection are made only once. The non-native dialog is
// used because the pane is placed into the dialog's own layout.
QFileDialog* TSavePictureDialog::Dialog() {
    if (dialog_) return dialog_;
    dialog_ = new QFileDialog(owner_);
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    // An existing file is accepted without the dialog asking about overwriting it.
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setSizeGripEnabled(true);
    pane_ = new TPicturePane(dialog_);
    // The dialog's own grid: the pane goes in a new column to the right.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout()))
        grid->addWidget(pane_, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(dialog_, &QFileDialog::currentChanged, pane_, &TPicturePane::ShowFile);
    return dialog_;
}

// Dialog() is called for its side effect, so pane_ is set before it is returned.
TPicturePane* TSavePictureDialog::Pane() {
    Dialog();
    return pane_;
}

bool TSavePictureDialog::Execute() {
    QFileDialog* d = Dialog();
    d->setNameFilter(Filter);
    d->setDefaultSuffix(DefaultExt);
    // Cleared first so that a picture from the previous run does not linger.
    pane_->ShowFile(QString());
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        d->setDirectory(info.absolutePath());
        d->selectFile(info.fileName());
    } else {
        d->selectFile(QString());
    }
    // When RunHook is set, it runs in place of exec, and its return value is compared with
    // QDialog::Accepted.
    const int result = RunHook ? RunHook(*d) : d->exec();
    // On cancel or an empty selection, FileName keeps its old value.
    if (result != QDialog::Accepted) return false;
    const QStringList chosen = d->selectedFiles();
    if (chosen.isEmpty()) return false;
    FileName = chosen.first();
    return true;
}
