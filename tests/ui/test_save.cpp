// The save command: the dialog is driven through its run hook, the written
// file is read back with giflib where it is available and with our reader.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "gif/GifImage.h"
#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<TColor> pixels;
};

#ifdef SIGIL_HAVE_GIFLIB
RgbImage ReadWithGiflib(const std::string& path) {
    RgbImage out;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& frame = gif->SavedImages[0];
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        out.width = frame.ImageDesc.Width;
        out.height = frame.ImageDesc.Height;
        for (int i = 0; i < out.width * out.height; ++i) {
            const GifColorType c = map->Colors[frame.RasterBits[i]];
            out.pixels.push_back(RGBColor(c.Red, c.Green, c.Blue));
        }
    }
    DGifCloseFile(gif, &err);
    return out;
}
#endif

RgbImage PreviewPixels(TBitmap& bmp) {
    RgbImage out{bmp.Width(), bmp.Height(), {}};
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) out.pixels.push_back(bmp.Pixel(x, y));
    return out;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SaveTest : public WindowTest {
protected:
    // The dialog as the user would finish it: the name typed, then accepted.
    void ChooseName(const QString& name) {
        frm->SaveDialog->RunHook = [this, name](QFileDialog& d) {
            offered = d.findChild<QLineEdit*>("fileNameEdit") ? d.findChild<QLineEdit*>("fileNameEdit")->text()
                                                               : QString();
            d.selectFile(name);
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
    }
    void Cancel() {
        frm->SaveDialog->RunHook = [](QFileDialog& d) {
            d.reject();
            return d.result();
        };
    }

    QTemporaryDir dir;
    QString offered;
};

TEST_F(SaveTest, SavedFileHoldsThePreview) {
    QTest::mouseClick(frm->Blue, Qt::LeftButton);
    Retype(frm->SpinEdit3, "30");
    const QString path = dir.filePath("seal.gif");
    ChooseName(path);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(FileBytes(path).startsWith("GIF89a"));

    const RgbImage preview = PreviewPixels(Picture());
    ASSERT_EQ(preview.width, 113);
#ifdef SIGIL_HAVE_GIFLIB
    const RgbImage saved = ReadWithGiflib(path.toStdString());
    EXPECT_EQ(saved.width, 113);
    EXPECT_EQ(saved.height, 113);
    EXPECT_TRUE(saved.pixels == preview.pixels);
#endif
    // The dialog's picture pane reads it back through the registry.
    const QImage shown = LoadPreviewPicture(path);
    ASSERT_EQ(shown.size(), QSize(113, 113));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888),
              frm->SignImg->PictureImage().convertToFormat(QImage::Format_RGB888));
}

TEST_F(SaveTest, NameWithoutExtensionGetsGifAndIsOfferedAgain) {
    ChooseName(dir.filePath("first"));
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("first.gif")));
    EXPECT_FALSE(QFile::exists(dir.filePath("first")));
    EXPECT_TRUE(offered.isEmpty());

    // Another extension keeps its name and still receives GIF data.
    ChooseName(dir.filePath("second.png"));
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_EQ(offered, "first.gif");
    EXPECT_TRUE(FileBytes(dir.filePath("second.png")).startsWith("GIF89a"));
    EXPECT_TRUE(errors.empty());

    QFileDialog* d = frm->SaveDialog->Dialog();
    EXPECT_EQ(d->nameFilters(), QStringList{"GIF图像(*.gif)"});
    EXPECT_EQ(d->defaultSuffix(), "gif");
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(d->isSizeGripEnabled());
}

TEST_F(SaveTest, ExistingFileIsReplacedWithoutAQuestion) {
    const QString path = dir.filePath("old.gif");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    ChooseName(path);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_TRUE(FileBytes(path).startsWith("GIF89a"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveTest, CancelWritesNothing) {
    Cancel();
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveTest, FolderThatCannotBeWrittenShowsTheNameAndKeepsTheOldFile) {
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + "/seal.gif";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier seal");
    }
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), all);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Root writes anywhere: file access then runs as nobody for the save.
    const bool root = geteuid() == 0;
    if (root) setfsuid(65534);
    ChooseName(target);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    if (root) setfsuid(0);
    QFile::setPermissions(folder, all);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), ("Cannot create file " + target + ".").toStdString());
    EXPECT_EQ(details[0], "Permission denied");
    EXPECT_EQ(FileBytes(target), "earlier seal");
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"seal.gif"});
    EXPECT_TRUE(frm->isVisible());
}

TEST(PicturePane, ShowsReadablePicturesOnly) {
    QTemporaryDir dir;
    // A GIF through our reader, a PNG through Qt's, a broken GIF not at all.
    TBitmap bmp(7, 5);
    bmp.Fill(clBlue);
    TGIFImage gif;
    gif.Assign(&bmp);
    gif.SaveToFile(dir.filePath("a.gif").toStdString());
    QImage png(9, 4, QImage::Format_RGB32);
    png.fill(Qt::green);
    png.save(dir.filePath("b.png"));
    {
        QFile f(dir.filePath("c.gif"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GIF89a\x05\x00");
    }
    TPicturePane pane;
    pane.ShowFile(dir.filePath("a.gif"));
    EXPECT_EQ(pane.Picture().size(), QSize(7, 5));
    EXPECT_EQ(QColor(pane.Picture().pixel(3, 2)), QColor(Qt::blue));
    EXPECT_EQ(pane.SizeLabel()->text(), "7 × 5");
    EXPECT_TRUE(pane.LargeButton()->isEnabled());
    pane.ShowFile(dir.filePath("b.png"));
    EXPECT_EQ(pane.Picture().size(), QSize(9, 4));
    pane.ShowFile(dir.filePath("c.gif"));
    EXPECT_TRUE(pane.Picture().isNull());
    EXPECT_TRUE(pane.SizeLabel()->text().isEmpty());
    EXPECT_FALSE(pane.LargeButton()->isEnabled());
}

}  // namespace
