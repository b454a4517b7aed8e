// A contract stamped from the studio with several seals: this design for
// 甲方 and a design file for 乙方 on the last page, and the cross-page seal,
// collected in the stamp dialog, stamped once and saved as a plan that the
// command line stamps to the same pages.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>

#include "StudioFixture.h"
#include "TestData.h"
#include "ui/studio/StudioEngine.h"
#include "ui/studio/StudioStamp.h"

namespace {

// Four pixels a millimetre. A4's 595 x 842 points make 210 x 297 mm, and so render as 840 x 1188
// pixels.
constexpr double PxPerMm = 4;

// Renders a page at PxPerMm, so that pixel (x, y) divided by PxPerMm is the millimetre offset from
// the page's top-left corner. Find relies on this.
QImage Render(QPdfDocument& doc, int page) {
    const QSizeF pt = doc.pagePointSize(page);
    return doc.render(page, QSizeF(pt * 25.4 / 72 * PxPerMm).toSize()).convertToFormat(QImage::Format_RGB32);
}

// An ink counts only where its own channel is above 150 and the other two are below 120. Black
// text, white paper and pale anti-aliased edges therefore match neither Red nor Blue.
bool Red(QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; }
bool Blue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120; }

// Centre (mm) and count of one ink inside a window of the page (mm).
struct Found {
    int count = 0;
    QPointF centre;
};
// Scans only the pixels of the millimetre window, clipped to the image, and averages the positions
// of the matching ones. For example, QRectF(180, 110, 30, 60) covers x 720..839 and y 440..679.
// Nothing found leaves count 0 and centre (0, 0).
Found Find(const QImage& img, bool (*ink)(QRgb), QRectF mm) {
    Found f;
    QPointF sum;
    // The bounds are converted to pixels and truncated to int, so a window is at most one pixel
    // short on each side.
    for (int y = std::max(0, int(mm.top() * PxPerMm)); y < std::min(img.height(), int(mm.bottom() * PxPerMm)); ++y)
        for (int x = std::max(0, int(mm.left() * PxPerMm)); x < std::min(img.width(), int(mm.right() * PxPerMm)); ++x)
            if (ink(img.pixel(x, y))) ++f.count, sum += QPointF(x, y);
    // The sum is divided only when something matched, so an empty window gives no division by
    // zero.
    if (f.count) f.centre = sum / f.count / PxPerMm;
    return f;
}

// Two party seals are placed on the last page, plus a cross-page seal. All are stamped from the
// dialog and saved as a plan, and the command line's output from that plan must match the
// studio's, pixel for pixel.
TEST_F(StudioTest, ContractWithBothPartiesAndTheCrossPageSeal) {
    TSealDesign first = StudioPreset("contract");
    first.Title.Text = "甲方科技有限公司";
    w->NewDesign(first);
    TSealDesign second = StudioPreset("contract");
    second.Title.Text = "乙方贸易有限公司";
    // With the first seal red and this one blue, Find can measure each seal alone even where they
    // might overlap.
    second.Ink = "blue";  // told apart from the first on the page
    WriteDesignFile(second, File("b.json"));
    const QString in = File("contract.pdf");
    {
        // The writer and painter live in this block. The painter is destroyed first and the writer
        // second, which finishes the file before anything loads it.
        QPdfWriter pdf(in);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&pdf);
        for (int i = 0; i < 3; ++i) {
            if (i) pdf.newPage();
            p.drawText(200, 200, QStringLiteral("Contract page %1").arg(i + 1));
        }
    }

    // The filter decides which name is returned. A dialog asking for PDFs gets the contract, and
    // any other gets the second design file, which the dialog's other-seal button then lists.
    w->AskOpenName = [&](const QString&, const QString& filter) {
        return filter.contains(QLatin1String("pdf")) ? in : File("b.json");
    };
    w->AskSaveName = [&](const QString&, const QString&, const QString&) { return File("plan.json"); };
    int shownBlue = 0;
    // Places the red seal at (60, 230) and adds it, then places the blue seal at (150, 230) and
    // adds it. Finally it selects the first seal again as a cross-page seal at y 140, which is
    // left as the current setting rather than added, so Placed holds two.
    w->RunStampDialog = [&](TStampDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The page spin box counts from 1, so 3 is the last of the three pages.
        EXPECT_EQ(d.Page->value(), 3) << "opens on the last page";
        d.X->setValue(60);
        d.Y->setValue(230);
        QTest::mouseClick(d.AddButton, Qt::LeftButton);
        QTest::mouseClick(d.OtherSealButton, Qt::LeftButton);
        EXPECT_EQ(d.SealSource->currentText(), QStringLiteral("b.json"));
        d.X->setValue(150);
        QTest::mouseClick(d.AddButton, Qt::LeftButton);
        d.SealSource->setCurrentIndex(0);
        d.Across->setChecked(true);
        d.Y->setValue(140);
        EXPECT_EQ(d.Placed->count(), 2);
        // The page shows every seal placed so far.
        const QImage view = d.View->grab().toImage();
        // Counts the blue pixels in a grab of the page view, showing that an added seal is drawn
        // before anything is stamped.
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) shownBlue += Blue(view.pixel(x, y));
        // AskSaveName answers plan.json, so the plan is written here, before the output name is
        // set and the dialog accepted.
        QTest::mouseClick(d.SavePlanButton, Qt::LeftButton);
        d.Output->setText(File("studio.pdf"));
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_GT(shownBlue, 50) << "the second party's seal is shown on the page before stamping";

    QPdfDocument studio;
    ASSERT_EQ(studio.load(File("studio.pdf")), QPdfDocument::Error::None);
    ASSERT_EQ(studio.pageCount(), 3);
    // On each page the strip must lie in the rightmost 30 mm of the 210 mm width and be centred at
    // y 140. Pages 1 and 2 must have no red elsewhere, while page 3 also carries the party seals.
    for (int n = 0; n < 3; ++n) {
        const QImage page = Render(studio, n);
        const Found strip = Find(page, Red, QRectF(180, 110, 30, 60));
        EXPECT_GT(strip.count, 100) << "page " << n + 1;
        EXPECT_NEAR(strip.centre.y(), 140, 2) << "page " << n + 1;
        if (n < 2) {
            EXPECT_EQ(Find(page, Red, QRectF(0, 0, 180, 297)).count, 0) << "page " << n + 1;
        }
    }
    const QImage last = Render(studio, 2);
    // Each window is 60 mm square around one chosen centre: 30..90 by 200..260 around (60, 230),
    // and 120..180 by 200..260 around (150, 230).
    const Found a = Find(last, Red, QRectF(30, 200, 60, 60)), b = Find(last, Blue, QRectF(120, 200, 60, 60));
    EXPECT_GT(a.count, 500);
    EXPECT_NEAR(a.centre.x(), 60, 1);
    EXPECT_NEAR(a.centre.y(), 230, 1);
    EXPECT_GT(b.count, 500);
    EXPECT_NEAR(b.centre.x(), 150, 1);
    EXPECT_NEAR(b.centre.y(), 230, 1);

    // The saved plan, stamped by the command line, gives the same pages.
    const std::string cli = BinDir() + "/sigilcraft-cli";
    // Everything before this point has already been checked, so only the comparison with the
    // command line is skipped.
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "sigilcraft-cli is not built";
    // Running on the offscreen platform lets the command line run without a display.
    const std::string cmd = "QT_QPA_PLATFORM=offscreen '" + cli + "' stamp '" + in.toStdString() + "' --plan '" +
                            File("plan.json").toStdString() + "' -o '" + File("cli.pdf").toStdString() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    QPdfDocument fromPlan;
    ASSERT_EQ(fromPlan.load(File("cli.pdf")), QPdfDocument::Error::None);
    // Renders of the two files are compared as whole images, so they must be identical.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(Render(fromPlan, n), Render(studio, n)) << "page " << n + 1;
}

}  // namespace
