// The save dialog's picture pane inside the real dialog, and the clipboard
// adapter carrying the "GIF Image" format over the system clipboard.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gif/GifImage.h"
#include "platform/Stream.h"
#include "ui/classic/QtClipboard.h"
#include "ui/classic/SavePictureDialog.h"

namespace {

// Encodes a solid w×h bitmap of colour c as a GIF in dir and returns its path.
std::string WriteGif(const QTemporaryDir& dir, const char* name, int w, int h, TColor c) {
    TBitmap bmp(w, h);
    bmp.Fill(c);
    TGIFImage gif;
    gif.Assign(&bmp);
    const std::string path = dir.filePath(name).toStdString();
    gif.SaveToFile(path);
    return path;
}

// Drives the real file dialog: selecting a file fills the pane, the large button shows it at full
// size, and closing releases it.
TEST(SaveDialogPane, FollowsTheSelectionAndOpensALargerView) {
    QTemporaryDir dir;
    const QString gifPath = QString::fromStdString(WriteGif(dir, "big.gif", 300, 200, clRed));
    QWidget owner;
    TSavePictureDialog save(&owner);
    QFileDialog* d = save.Dialog();
    d->setDirectory(dir.path());
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    ASSERT_TRUE(save.Pane()->isVisible());

    // The user clicks the file in the list.
    auto* view = d->findChild<QAbstractItemView*>("treeView");
    ASSERT_NE(view, nullptr);
    // The list may fill after the dialog shows, so QTRY retries until the one file is listed.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    const QModelIndex item = view->model()->index(0, 0, view->rootIndex());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    EXPECT_EQ(d->selectedFiles(), QStringList{gifPath});
    // Also retried, since the pane can load the picture after the click is handled.
    QTRY_COMPARE(save.Pane()->Picture().size(), QSize(300, 200));
    EXPECT_EQ(save.Pane()->SizeLabel()->text(), "300 × 200");
    // Shown within the pane, whole.
    const QSize shown = save.Pane()->PictureLabel()->pixmap().size();
    EXPECT_LE(shown.width(), save.Pane()->PictureLabel()->width());
    // 300×200 is 3:2, so this checks the aspect is kept whatever the scale.
    EXPECT_EQ(shown.width() * 2, shown.height() * 3);

    QSize large;
    // Queued before the click. The large view runs modally inside the click, so this fires within
    // its event loop, reads its label's pixmap size and rejects it, letting the click return.
    QTimer::singleShot(0, [&] {
        if (auto* view = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* label = view->findChild<QLabel*>()) large = label->pixmap().size();
            view->reject();
        }
    });
    QTest::mouseClick(save.Pane()->LargeButton(), Qt::LeftButton);
    EXPECT_EQ(large, QSize(300, 200));
    // Closing the dialog lets go of the picture.
    d->reject();
    // Both the picture and the label's pixmap must be empty once the dialog is rejected.
    EXPECT_TRUE(save.Pane()->Picture().isNull());
    EXPECT_TRUE(save.Pane()->PictureLabel()->pixmap().isNull());
}

TEST(Clipboard, GifImageTravelsUnderOurMimeType) {
    const std::uint32_t format = GifClipboardFormat();
    EXPECT_EQ(ClipboardFormatName(format), "GIF Image");
    EXPECT_EQ(ClipboardMimeType(format), "application/x-sigilcraft-gif-image");

    TBitmap bmp(5, 3);
    bmp.Fill(clGreen);
    bmp.SetPixel(1, 1, clRed);
    TGIFImage gif;
    gif.Assign(&bmp);

    TQtClipboard clipboard;
    // Puts unrelated text first, so the absent-format checks do not depend on what an earlier test
    // left.
    QApplication::clipboard()->setText("something else");
    EXPECT_FALSE(clipboard.HasFormat(format));
    EXPECT_FALSE(clipboard.GetData(format).has_value());

    // The image puts its bitmap under the asked format and, once encoded,
    // its GIF beside it; both must be there together.
    const std::uint32_t bitmapFormat = RegisterClipboardFormat("Sigilcraft Test Bitmap");
    TMemoryStream encoded;
    gif.SaveToStream(encoded);
    gif.SaveToClipboardFormat(bitmapFormat, clipboard);
    ASSERT_TRUE(clipboard.HasFormat(format));
    ASSERT_TRUE(clipboard.HasFormat(bitmapFormat));
    // Writing the image replaced the clipboard's data, so the earlier text is gone.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasText());
    const QByteArray raw = QApplication::clipboard()->mimeData()->data(ClipboardMimeType(format));
    ASSERT_GT(raw.size(), 10);
    // Length-prefixed: four bytes of size, then the GIF file.
    const quint32 size = quint8(raw[0]) | quint8(raw[1]) << 8 | quint8(raw[2]) << 16 | quint32(quint8(raw[3])) << 24;
    EXPECT_EQ(size, quint32(raw.size() - 4));
    EXPECT_TRUE(raw.mid(4).startsWith("GIF89a"));

    // Round trip: the decoded image drawn at 5×3 must keep the red pixel at (1,1) and green
    // elsewhere.
    TGIFImage back;
    back.LoadFromClipboardFormat(format, clipboard);
    ASSERT_EQ(back.Width(), 5);
    TBitmap out(5, 3);
    back.Draw(out, TRect{0, 0, 5, 3});
    EXPECT_EQ(out.Pixel(1, 1), clRed);
    EXPECT_EQ(out.Pixel(4, 2), clGreen);
}

}  // namespace

#include <QMessageBox>

#include "palette/ColorReduce.h"
#include "ui/common/ErrorGuard.h"
#include "ui/classic/InformationBox.h"

namespace {

TEST(InformationBox, ColourReductionMessageIsShownInABox) {
    QWidget owner;
    TBitmap picture(4, 4);
    // The wait cursor is set so the box's handler can observe that showing the notice removed it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool busy = true;
    // Runs inside the box's modal loop, records title, text, icon and cursor state, then accepts
    // so the conversion can go on to throw.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        busy = QApplication::overrideCursor() != nullptr;
        box->accept();
    });
    // A conversion the reduction cannot make, told through the window's notice.
    EXPECT_THROW(BitmapToDibStream(&picture, rf15Bit, rmFrequentColors, InformationBox(&owner)), EAbort);
    EXPECT_EQ(title, AppTitle);
    EXPECT_EQ(text, "Function not yet implemented");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_FALSE(busy);
}

}  // namespace
