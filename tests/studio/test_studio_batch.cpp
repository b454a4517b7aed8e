// Seals from a table in the studio, through the real dialog: a 50-row GBK
// staff sheet dropped on the window, its columns recognised, the names the
// pattern gives, a run to the end and a run stopped halfway.
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include <cstdlib>
#include <fstream>

#include "StudioFixture.h"
#include "ui/studio/StudioBatch.h"
#include "ui/studio/StudioStamp.h"

namespace {

// 工号,姓名,部门 and 50 staff, then a row with no name; GBK, as a
// Chinese-locale office program saves CSV.
QString MakeStaffSheet(const QString& file) {
    // Row i takes family[i % 10] and given[i / 10], so the 50 staff get 50 distinct names: i = 0
    // gives 王明, i = 1 gives 李明, and i = 49 gives 吴磊.
    const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    const char* given[] = {"明", "芳", "伟", "静", "磊"};
    std::string text = "工号,姓名,部门\n";
    for (int i = 0; i < 50; ++i) {
        char id[8];
        // IDs are zero-padded to three digits, 001 to 050. The extra row 051 has an empty name and
        // is the one row expected to fail.
        std::snprintf(id, sizeof id, "%03d", i + 1);
        text += std::string(id) + "," + family[i % 10] + given[i / 10] + ",人事部\n";
    }
    text += "051,,财务部\n";
    const std::string plain = file.toStdString() + ".utf8";
    // The text is first written as UTF-8 to a side file. iconv then writes the GBK copy at the
    // asked path, and the test fails if that command does not succeed.
    std::ofstream(plain, std::ios::binary) << text;
    const std::string cmd = "iconv -f UTF-8 -t GBK '" + plain + "' > '" + file.toStdString() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return file;
}

// Every entry of a folder, hidden ones (a temporary file) included.
QStringList Entries(const QString& folder) {
    // Sorted by name. Hidden and system entries are listed too, so a temporary file left by a
    // cut-off write would show up in the counts.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(StudioTest, BatchDialogMakesASealARowAndStopsCleanly) {
    w->NewDesign(StudioPreset("name"));
    const QString sheet = MakeStaffSheet(File("staff.csv"));
    const QString all = File("all"), stopped = File("stopped");
    bool ran = false;
    // The hook is given the dialog in place of running it, so every check on the dialog runs
    // inside it, before OpenDropped returns.
    w->RunBatchDialog = [&](TBatchDialog& d) {
        ran = true;
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The preview shows 5 of the 51 rows. Its second column is the name column.
        EXPECT_EQ(d.Preview->rowCount(), 5);
        EXPECT_EQ(d.Preview->item(0, 1)->text(), QStringLiteral("王明"));
        EXPECT_EQ(d.NameColumn->currentText(), QStringLiteral("姓名"));
        EXPECT_EQ(d.TitleColumn->currentIndex(), 0) << "no title column in a staff sheet";
        EXPECT_EQ(d.Pattern->text(), QStringLiteral("{工号}_{姓名}"));
        // Named wrongly, the sheet is refused with the line; detected, it reads.
        d.Encoding->setCurrentIndex(d.Encoding->findData(QStringLiteral("UTF-8")));
        EXPECT_TRUE(d.Summary->toPlainText().contains(QStringLiteral("staff.csv line 1: bytes that are not UTF-8 text")))
            << d.Summary->toPlainText().toStdString();
        EXPECT_FALSE(d.StartButton->isEnabled());
        // Index 0 is detection, which reads the GBK bytes as GB18030 and counts all 51 data rows.
        d.Encoding->setCurrentIndex(0);
        EXPECT_EQ(d.Summary->toPlainText(), QStringLiteral("51 rows, read as GB18030"));
        d.Format->setCurrentIndex(d.Format->findData(QStringLiteral("png")));
        // The result previews the first three names, ending in the extension of the format just
        // chosen.
        EXPECT_EQ(d.PatternResult->text(), QStringLiteral("001_王明.png\n002_李明.png\n003_张明.png"));
        d.Pattern->setText(QStringLiteral("{工号}-{姓名}"));
        EXPECT_EQ(d.PatternResult->text().section(u'\n', 0, 0), QStringLiteral("001-王明.png"));

        d.Folder->setText(all);
        d.Dpi->setValue(150);
        QSignalSpy finished(&d, &TBatchDialog::Finished);
        QTest::mouseClick(d.StartButton, Qt::LeftButton);
        // Checked just after the click: the run is still going, so the click returned before the
        // rows were made.
        EXPECT_TRUE(d.Running()) << "the rows are made off the window's thread";
        EXPECT_TRUE(finished.wait(120000));
        // Finished carries the rows written, the rows failed and whether the run was stopped: here
        // 50, 1 and not stopped.
        EXPECT_EQ(finished.at(0).at(0).toInt(), 50);
        EXPECT_EQ(finished.at(0).at(1).toInt(), 1);
        EXPECT_FALSE(finished.at(0).at(2).toBool());
        const QStringList summary = d.Summary->toPlainText().split(u'\n');
        EXPECT_EQ(summary.value(0), QStringLiteral("51 rows: 50 written to %1, 1 failed").arg(QDir::toNativeSeparators(all)));
        EXPECT_EQ(summary.value(1), QStringLiteral("line 52, column '姓名': is empty; the seal needs its name"));
        // Progress counts every row, the failed one included: 51.
        EXPECT_EQ(d.Progress->value(), 51);

        // Again at print resolution, stopped after a few rows.
        d.Folder->setText(stopped);
        // At 1200 DPI each row takes long enough that the run can be stopped partway through.
        d.Dpi->setValue(1200);
        QSignalSpy again(&d, &TBatchDialog::Finished);
        // Clicks Cancel once three rows are done, and only while Cancel is still enabled.
        QObject::connect(d.Progress, &QProgressBar::valueChanged, &d, [&](int done) {
            if (done >= 3 && d.CancelButton->isEnabled()) QTest::mouseClick(d.CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(d.StartButton, Qt::LeftButton);
        EXPECT_TRUE(again.wait(120000));
        EXPECT_TRUE(again.at(0).at(2).toBool()) << "stopped";
        EXPECT_LT(again.at(0).at(0).toInt(), 50);
        EXPECT_TRUE(d.Summary->toPlainText().startsWith(QStringLiteral("Stopped: "))) << d.Summary->toPlainText().toStdString();
        // The value returned stands as the dialog's result for the window.
        return 0;
    };
    w->OpenDropped(sheet);
    ASSERT_TRUE(ran) << "a dropped CSV opens the batch dialog";
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();

    const QStringList made = Entries(all);
    // Exactly 50 files, named by the edited pattern. The row with no name leaves none.
    EXPECT_EQ(made.size(), 50) << made.join(u' ').toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("001-王明.png")));
    EXPECT_TRUE(made.contains(QStringLiteral("050-吴磊.png")));
    const QImage seal(all + QStringLiteral("/001-王明.png"));
    EXPECT_EQ(seal.width(), 125) << "a 20 mm name seal and its margin, 21 mm, at 150 DPI";
    // More than 1000 pixels with alpha above half shows that a seal was drawn, not just a blank
    // canvas.
    EXPECT_GT(InkPixels(seal), 1000);

    // Only whole seals where the run stopped: each one reads.
    const QStringList left = Entries(stopped);
    EXPECT_LT(left.size(), 50);
    for (const QString& f : left) {
        // A name starting with a dot would be a temporary file left by a row cut off mid-write.
        // Each file that is left must load as an image.
        EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString();
        EXPECT_FALSE(QImage(stopped + u'/' + f).isNull()) << f.toStdString();
    }
}

// Each kind of file dropped on the window goes where it belongs.
TEST_F(StudioTest, DroppedFilesGoWhereTheyBelong) {
    w->NewDesign(StudioPreset("company"));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // A black 32 px square on a transparent 64 px picture, enough to serve as an emblem file.
    QPainter(&picture).fillRect(16, 16, 32, 32, Qt::black);
    ASSERT_TRUE(picture.save(File("logo.png")));
    std::ofstream(File("logo.svg").toStdString())
        << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4'/></svg>";
    {
        QPdfWriter pdf(File("contract.pdf"));
        QPainter p(&pdf);
        // The writer starts with one page and newPage adds a second. The file is finished when the
        // painter and writer go out of scope at the end of the block.
        pdf.newPage();  // two pages
    }

    // Sends a drag-enter and then a drop at the preview's centre. Returns false, sending no drop,
    // when the window refuses the drag-enter.
    auto drop = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = w->Preview->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.get(), &event);
        return true;
    };
    // Both the raster and the SVG picture become a file emblem holding the dropped path.
    for (const char* name : {"logo.png", "logo.svg"}) {
        ASSERT_TRUE(drop(File(name))) << name;
        EXPECT_EQ(w->Design().Emblem.Kind, TEmblemKind::File) << name;
        EXPECT_EQ(QString::fromStdString(w->Design().Emblem.File), File(name)) << name;
    }
    // A single undo returns to the PNG emblem, so the SVG drop was one step.
    w->Undo->undo();
    EXPECT_EQ(QString::fromStdString(w->Design().Emblem.File), File("logo.png")) << "an emblem drop is one undo step";

    int stampPage = 0;
    // Records the page the stamp dialog starts on and rejects the dialog, so nothing is stamped.
    w->RunStampDialog = [&](TStampDialog& d) {
        stampPage = d.Page->value();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(drop(File("contract.pdf")));
    EXPECT_EQ(stampPage, 2) << "a dropped PDF opens the stamp dialog, on its last page";
    // A kind of file the window does not take is refused at drag-enter. notes.docx is never even
    // created.
    EXPECT_FALSE(drop(File("notes.docx")));
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
}

}  // namespace
