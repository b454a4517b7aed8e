// The save command: the dialog is driven through its run hook, the written
// file is read back with giflib where it is available and with our reader.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "TestData.h"
#include "TestRows.h"
#include "WindowFixture.h"
#include "gif/GifImage.h"
#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// Holds a decoded picture as width, height and colours in row order. The default value, 0 × 0 with
// no pixels, is what a failed read leaves, so any size or pixel comparison against it fails.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<TColor> pixels;
};

#ifdef SIGIL_HAVE_GIFLIB
// Reads the file through giflib and accepts it only when it holds exactly one frame. On an open
// failure, a failed slurp or any other frame count it returns the empty RgbImage, so the 113 × 113
// expectations fail instead of the test crashing.
RgbImage ReadWithGiflib(const std::string& path) {
    RgbImage out;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& frame = gif->SavedImages[0];
        // A frame's local colour map takes precedence; the global screen map is the fallback.
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        out.width = frame.ImageDesc.Width;
        out.height = frame.ImageDesc.Height;
        // Each raster byte is an index into the colour map, taken in the order giflib stores it,
        // so pixel i lines up with the i-th entry PreviewPixels produces.
        for (int i = 0; i < out.width * out.height; ++i) {
            const GifColorType c = map->Colors[frame.RasterBits[i]];
            out.pixels.push_back(RGBColor(c.Red, c.Green, c.Blue));
        }
    }
    // Reached on both the success and the failure path, so the handle is always released.
    DGifCloseFile(gif, &err);
    return out;
}
#endif

// Flattens the preview row by row, with y outer and x inner, so the vector compares element for
// element with ReadWithGiflib's output.
RgbImage PreviewPixels(TBitmap& bmp) {
    RgbImage out{bmp.Width(), bmp.Height(), {}};
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) out.pixels.push_back(bmp.Pixel(x, y));
    return out;
}

// Gives an empty array when the file cannot be opened, so header checks simply fail and byte
// comparisons must first rule out two empty results.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WindowTest plus a fresh temporary folder per test. Each test scripts the save dialog through its
// RunHook before clicking save; setting a hook replaces the one before it.
class SaveTest : public WindowTest {
protected:
    // The dialog as the user would finish it: the name typed, then accepted.
    void ChooseName(const QString& name) {
        // Captures what the name field held before selectFile overwrites it, which is how tests
        // see the name the dialog proposed. Without that child, offered becomes empty. After
        // accept, the returned result is QDialog::Accepted.
        frm->SaveDialog->RunHook = [this, name](QFileDialog& d) {
            offered = d.findChild<QLineEdit*>("fileNameEdit") ? d.findChild<QLineEdit*>("fileNameEdit")->text()
                                                               : QString();
            d.selectFile(name);
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
    }
    void Cancel() {
        // Rejecting gives QDialog::Rejected, which the save command must treat as doing nothing.
        frm->SaveDialog->RunHook = [](QFileDialog& d) {
            d.reject();
            return d.result();
        };
    }

    // Created empty for each test and removed with its contents afterwards; CancelWritesNothing
    // relies on it starting empty.
    QTemporaryDir dir;
    // The text the name field held the last time a ChooseName hook ran; empty until one runs.
    QString offered;
};

// Blue ink at 30 mm produces a 113-pixel seal. The saved file is checked for its header, then
// pixel for pixel against the preview through giflib, then through the dialog's own preview
// loader.
TEST_F(SaveTest, SavedFileHoldsThePreview) {
    QTest::mouseClick(frm->Blue, Qt::LeftButton);
    Retype(frm->SpinEdit3, "30");
    const QString path = dir.filePath("seal.gif");
    ChooseName(path);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    // gtest streams the message only when the assertion fails, so errors[0] is only read when
    // there is at least one error.
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(FileBytes(path).startsWith("GIF89a"));

    const RgbImage preview = PreviewPixels(Picture());
    // Stops here on a wrong size, so the file comparisons below never run against a preview of the
    // wrong size.
    ASSERT_EQ(preview.width, 113);
#ifdef SIGIL_HAVE_GIFLIB
    const RgbImage saved = ReadWithGiflib(path.toStdString());
    EXPECT_EQ(saved.width, 113);
    EXPECT_EQ(saved.height, 113);
    // A single differing pixel, or a different pixel count, fails the whole comparison.
    EXPECT_TRUE(saved.pixels == preview.pixels);
#endif
    // The dialog's picture pane reads it back through the registry.
    const QImage shown = LoadPreviewPicture(path);
    ASSERT_EQ(shown.size(), QSize(113, 113));
    // Both sides are converted to RGB888 so that a difference in storage format does not matter,
    // only the colours.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888),
              frm->SignImg->PictureImage().convertToFormat(QImage::Format_RGB888));
}

// Ctrl+S saves as the button does, from wherever the focus is.
TEST_F(SaveTest, CtrlSSavesFromAnyField) {
    // The key press goes to whichever widget has the focus, falling back to the window itself when
    // nothing has it.
    const QString path = dir.filePath("keys.gif");
    ChooseName(path);
    frm->SpinEdit3->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frm.get(), Qt::Key_S,
                    Qt::ControlModifier);
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(FileBytes(path).startsWith("GIF89a"));
}

// The window and `render -o x.gif` save through one call: the same seal
// gives the same file, byte for byte.
TEST_F(SaveTest, SavedFileIsWhatRenderWrites) {
    // The command-line tool is looked for next to the test binaries; without it the test skips
    // rather than fails.
    const std::string cli = BinDir() + "/sigilcraft-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "sigilcraft-cli is not built";
    QTest::mouseClick(frm->Blue, Qt::LeftButton);
    Retype(frm->SpinEdit3, "30");
    const QString saved = dir.filePath("window.gif"), rendered = dir.filePath("render.gif");
    ChooseName(saved);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    // The offscreen platform lets the tool run without a display. The flags repeat the window's
    // choices above, blue and 30 mm, so both files describe the same seal.
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + cli + "' render --color blue --diameter 30 -o '" +
                                rendered.toStdString() + "'";
    // std::system returns 0 only when the shell reports that the tool exited successfully.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QByteArray bytes = FileBytes(saved);
    // Rules out the case where both reads failed and two empty arrays would compare equal.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes == FileBytes(rendered));
}

// The dialog's default suffix turns "first" into first.gif. Because the same dialog object is
// reused, the second save opens with "first.gif" proposed, while the first save found nothing.
TEST_F(SaveTest, NameWithoutExtensionGetsGifAndIsOfferedAgain) {
    ChooseName(dir.filePath("first"));
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("first.gif")));
    EXPECT_FALSE(QFile::exists(dir.filePath("first")));
    EXPECT_TRUE(offered.isEmpty());

    // Another extension keeps its name and still receives GIF data.
    ChooseName(dir.filePath("second.png"));
    // "second.png" already has a suffix, so no .gif is appended, but the bytes written are still
    // GIF.
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    EXPECT_EQ(offered, "first.gif");
    EXPECT_TRUE(FileBytes(dir.filePath("second.png")).startsWith("GIF89a"));
    EXPECT_TRUE(errors.empty());

    QFileDialog* d = frm->SaveDialog->Dialog();
    EXPECT_EQ(d->nameFilters(), QStringList{"GIF图像(*.gif)"});
    EXPECT_EQ(d->defaultSuffix(), "gif");
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    // No overwrite question appears, so the run hook alone finishes the dialog even when the file
    // already exists.
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(d->isSizeGripEnabled());
}

// The existing file holds text that is not a GIF. After the save its bytes begin with the GIF
// header, with no question asked and no error raised.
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
    // Lists every entry, hidden ones included, so any leftover file from a cancelled save would
    // show up.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(errors.empty());
}

// The folder loses write permission while seal.gif inside it stays writable. The save must still
// fail with "Cannot create file", leave the old bytes intact and add no other entry.
TEST_F(SaveTest, FolderThatCannotBeWrittenShowsTheNameAndKeepsTheOldFile) {
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + "/seal.gif";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier seal");
    }
    // Owner rwx plus r-x for others, so the save, even when run as another user, can reach the
    // folder but not create files in it.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), all);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Root writes anywhere: file access then runs as nobody for the save.
    const bool root = geteuid() == 0;
    // Restored right after the click, so the permission reset and the folder's removal run with
    // full rights again.
    if (root) setfsuid(65534);
    ChooseName(target);
    QTest::mouseClick(frm->BtnSave, Qt::LeftButton);
    if (root) setfsuid(0);
    // Write access is given back so QTemporaryDir can delete the folder's contents.
    QFile::setPermissions(folder, all);

    ASSERT_EQ(errors.size(), 1u);
    // The shown message is the failing path followed by a full stop; the reason travels separately
    // as the detail.
    EXPECT_EQ(errors[0].toStdString(), ("Cannot create file " + target + ".").toStdString());
    EXPECT_EQ(details[0], "Permission denied");
    EXPECT_EQ(FileBytes(target), "earlier seal");
    // The folder still holds only the original file, so no partial or temporary file was left
    // behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"seal.gif"});
    EXPECT_TRUE(frm->isVisible());
}

// Shows the file and waits for the worker's answer.
bool ShowAndWait(TPicturePane& pane, const QString& file) {
    // Returns false if the pane is still loading after 20 s; callers assert on that result.
    pane.ShowFile(file);
    return QTest::qWaitFor([&] { return !pane.Loading(); }, 20000);
}

// WriteOnly truncates an existing file before the bytes are written.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Recipe: a two-colour GIF whose one frame declares side × side pixels and
// whose data is a clear code, one pixel and the end code.
QByteArray DeclaredGif(int side) {
    // The side is written low byte first: 16384 gives lo 0 and hi 64. The same pair fills both the
    // screen size and the frame size, so the header claims side × side pixels while the data holds
    // one.
    const int lo = side & 0xFF, hi = side >> 8;
    QByteArray b;
    for (int v : std::initializer_list<int>{'G', 'I', 'F', '8', '9', 'a', lo, hi, lo, hi, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                  ',', 0, 0, 0, 0, lo, hi, lo, hi, 0, 2, 2, 0x44, 0x01, 0, ';'})
        b += char(v);
    return b;
}

// Three files are shown in turn: one GIF written by our own encoder, one PNG saved by Qt, and an
// eight-byte GIF that cannot be read.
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
    // The explicit length keeps the bytes after the first zero, which constructing from a plain C
    // string would drop.
    WriteBytes(dir.filePath("c.gif"), QByteArray("GIF89a\x05\x00", 8));
    TPicturePane pane;
    // The reading happens away from the window's thread.
    pane.ShowFile(dir.filePath("a.gif"));
    // ShowFile returns before any reading happens: the pane is still loading and has no picture
    // yet.
    EXPECT_TRUE(pane.Loading());
    EXPECT_TRUE(pane.Picture().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.Loading(); }, 20000));
    EXPECT_EQ(pane.Picture().size(), QSize(7, 5));
    EXPECT_EQ(QColor(pane.Picture().pixel(3, 2)), QColor(Qt::blue));
    // The size label reads "width × height" once a picture is shown.
    EXPECT_EQ(pane.SizeLabel()->text(), "7 × 5");
    EXPECT_TRUE(pane.LargeButton()->isEnabled());
    ASSERT_TRUE(ShowAndWait(pane, dir.filePath("b.png")));
    EXPECT_EQ(pane.Picture().size(), QSize(9, 4));
    ASSERT_TRUE(ShowAndWait(pane, dir.filePath("c.gif")));
    // An unreadable file leaves no picture, an empty label and the enlarge button disabled.
    EXPECT_TRUE(pane.Picture().isNull());
    EXPECT_TRUE(pane.SizeLabel()->text().isEmpty());
    EXPECT_FALSE(pane.LargeButton()->isEnabled());
}

// One row of the budget table: name names the test, file is read from the temporary folder, and
// label is the expected size text, where a colon marks a refusal.
struct TBudgetCase {
    const char* name;
    const char* file;
    std::int64_t budget;
    const char* label;
};

class PictureBudget : public ::testing::TestWithParam<TBudgetCase> {};

// Each file's size is compared with PixelBudget using only its header, so the GIF claiming 16384 ×
// 16384 (268,435,456 pixels) is refused without its data being decoded.
TEST_P(PictureBudget, PicturesPastItAreRefusedByTheirHeaders) {
    const TBudgetCase& c = GetParam();
    QTemporaryDir dir;
    WriteBytes(dir.filePath("bomb.gif"), DeclaredGif(16384));
    QImage(200, 100, QImage::Format_RGB32).save(dir.filePath("wide.png"));
    QImage(120, 120, QImage::Format_RGB32).save(dir.filePath("square.bmp"));
    TPicturePane pane;
    pane.PixelBudget = c.budget;
    ASSERT_TRUE(ShowAndWait(pane, dir.filePath(c.file)));
    EXPECT_EQ(pane.SizeLabel()->text(), QString::fromUtf8(c.label));
    // The picture is missing exactly when the label reports a refusal.
    EXPECT_EQ(pane.Picture().isNull(), QString::fromUtf8(c.label).contains(':'));
}

// With a budget of 10,000 pixels, 200 × 100 = 20,000 and 120 × 120 = 14,400 are refused. With a
// budget of 14,400 the same BMP is shown, so a picture exactly at the budget passes.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureBudget,
    ::testing::Values(TBudgetCase{"DeclaredGifPastThePreviewBudget", "bomb.gif", PreviewPixelBudget,
                                  "16384 × 16384: too large to preview"},
                      TBudgetCase{"PngPastTheBudget", "wide.png", 100 * 100, "200 × 100: too large to preview"},
                      TBudgetCase{"BmpPastTheBudget", "square.bmp", 100 * 100, "120 × 120: too large to preview"},
                      TBudgetCase{"BmpAtTheBudget", "square.bmp", 120 * 120, "120 × 120"}),
    RowName());

// Shown is counted by recording the picture's size each time it fires, which reveals whether a
// superseded reading ever reached the screen.
TEST(PicturePane, NewerSelectionAndClearingCancelTheReading) {
    QTemporaryDir dir;
    QImage(30, 20, QImage::Format_RGB32).save(dir.filePath("first.png"));
    QImage(8, 6, QImage::Format_RGB32).save(dir.filePath("second.png"));
    QImage(5, 3, QImage::Format_RGB32).save(dir.filePath("third.png"));
    TPicturePane pane;
    std::vector<QSize> shown;  // the picture each Shown presented
    QObject::connect(&pane, &TPicturePane::Shown, [&] { shown.push_back(pane.Picture().size()); });
    // One worker reads the files in the order chosen and hands each result
    // over in that order: once a later file is shown, every earlier reading
    // has ended and its result, if any, has arrived.
    pane.ShowFile(dir.filePath("first.png"));
    ASSERT_TRUE(ShowAndWait(pane, dir.filePath("second.png")));
    // first.png's 30 × 20 result never appears: choosing second.png superseded it.
    EXPECT_EQ(shown, std::vector<QSize>{QSize(8, 6)});
    EXPECT_EQ(pane.Picture().size(), QSize(8, 6));

    pane.ShowFile(dir.filePath("first.png"));
    // Clear right after ShowFile ends the loading at once. The later list shows only 5 × 3 added,
    // so the cancelled first.png never produced a Shown.
    pane.Clear();
    EXPECT_FALSE(pane.Loading());
    EXPECT_TRUE(pane.Picture().isNull());
    EXPECT_TRUE(pane.SizeLabel()->text().isEmpty());
    ASSERT_TRUE(ShowAndWait(pane, dir.filePath("third.png")));
    EXPECT_EQ(shown, (std::vector<QSize>{QSize(8, 6), QSize(5, 3)}));
}

}  // namespace
