// Stamping a PDF from the studio, through the real dialog: a small fixture
// made here with Qt's PDF writer, the seal placed by clicking the page, or
// across the pages' right edges.
#include <QCheckBox>
#include <cstdlib>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRadioButton>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QSvgRenderer>

#include "StudioFixture.h"
#include "stamp/PdfStamp.h"
#include "ui/studio/StudioStamp.h"

namespace {

// An A4 document of `pages` pages, each with a line of text.
QString MakePdf(const QString& file, int pages) {
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(72);
    QPainter p(&pdf);
    for (int i = 0; i < pages; ++i) {
        if (i) pdf.newPage();
        p.drawText(72, 72, QStringLiteral("Contract page %1").arg(i + 1));
    }
    p.end();
    return file;
}

constexpr double PxPerMm = 4;

// Bounding box, in mm, of the seal's red on a page rendered at 4 px/mm.
QRectF RedBox(QPdfDocument& doc, int page) {
    const QSizeF pt = doc.pagePointSize(page);
    const QImage img = doc.render(page, QSizeF(pt * 25.4 / 72 * PxPerMm).toSize()).convertToFormat(QImage::Format_RGB32);
    int l = img.width(), r = -1, t = img.height(), b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120) {
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
            }
        }
    if (r < 0) return {};
    return QRectF(l / PxPerMm, t / PxPerMm, (r - l + 1) / PxPerMm, (b - t + 1) / PxPerMm);
}

TEST_F(StudioTest, StampsThePageWhereItIsClicked) {
    w->NewDesign(StudioPreset("contract"));
    const QString in = MakePdf(File("contract.pdf"), 2), out = File("stamped.pdf");
    QPointF chosen;
    w->AskOpenName = [&](const QString&, const QString&) { return in; };
    w->RunStampDialog = [&](TStampDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.PageCount(), 2);
        const QPoint at = d.View->FromMm(QPointF(140, 230)).toPoint();
        QTest::mouseClick(d.View, Qt::LeftButton, {}, at);
        chosen = QPointF(d.X->value(), d.Y->value());
        d.Output->setText(out);
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_NEAR(chosen.x(), 140, 1.5);  // a click lands within a screen pixel
    EXPECT_NEAR(chosen.y(), 230, 1.5);

    QPdfDocument doc;
    ASSERT_EQ(doc.load(out), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 2);
    // The dialog opens on the last page, where signature lines usually are.
    const QRectF box = RedBox(doc, 1);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), chosen.x(), 0.6);
    EXPECT_NEAR(box.center().y(), chosen.y(), 0.6);
    EXPECT_NEAR(box.width(), w->Seal().Layout.Width, 0.6);
    EXPECT_TRUE(RedBox(doc, 0).isEmpty());
    EXPECT_TRUE(QFile::exists(in));
}

TEST_F(StudioTest, AStampedCopyStampedAgainKeepsItsName) {
    w->NewDesign(StudioPreset("contract"));
    const QString in = MakePdf(File("contract.pdf"), 2);
    QString open = in;
    QStringList suggested;
    QList<bool> inPlace;
    w->AskOpenName = [&](const QString&, const QString&) { return open; };
    w->RunStampDialog = [&](TStampDialog& d) {
        suggested << QFileInfo(d.Output->text()).fileName();
        inPlace << d.InPlaceBox->isChecked();
        d.X->setValue(suggested.size() == 1 ? 60 : 150);
        d.Y->setValue(230);
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    open = File("contract-stamped.pdf");
    w->ActStamp->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(suggested, QStringList({"contract-stamped.pdf", "contract-stamped.pdf"}));
    EXPECT_EQ(inPlace, QList<bool>({false, true}));
    EXPECT_FALSE(QFile::exists(File("contract-stamped-stamped.pdf")));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(open), QPdfDocument::Error::None);
    const QRectF both = RedBox(doc, 1);
    EXPECT_LT(both.left(), 60 - 15) << "the first seal is kept";
    EXPECT_GT(both.right(), 150 + 15) << "the second is added";
}

TEST_F(StudioTest, CrossPageSealSitsAgainstEveryRightEdge) {
    w->NewDesign(StudioPreset("company"));
    const QString in = MakePdf(File("four.pdf"), 4);
    w->AskOpenName = [&](const QString&, const QString&) { return in; };
    w->RunStampDialog = [&](TStampDialog& d) {
        d.Across->setChecked(true);
        d.Y->setValue(150);
        d.InPlaceBox->setChecked(true);
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    QPdfDocument doc;
    ASSERT_EQ(doc.load(in), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 4);
    const double pageW = doc.pagePointSize(0).width() * 25.4 / 72;
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        const QRectF box = RedBox(doc, i);
        ASSERT_FALSE(box.isEmpty()) << i;
        EXPECT_NEAR(box.right(), pageW, 0.6) << i;
        EXPECT_NEAR(box.center().y(), 150, w->Seal().Layout.Height / 2) << i;
        total += box.width();
    }
    // The four strips make up the seal's width.
    EXPECT_NEAR(total, w->Seal().Layout.Width, 1.5);
}

TEST_F(StudioTest, AFileThatIsNoPdfIsRefusedAndNothingWritten) {
    const QString in = File("notes.pdf");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some notes\n");
    f.close();
    w->AskOpenName = [&](const QString&, const QString&) { return in; };
    bool ran = false;
    w->RunStampDialog = [&](TStampDialog&) {
        ran = true;
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    EXPECT_FALSE(ran);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("notes.pdf"));
    EXPECT_FALSE(QFile::exists(File("notes-stamped.pdf")));
}

// The PDF file, edited by qpdf's command line (its JSON-free "--qdf" form
// is plain text: a sed recipe edits it).
void EditWithQdf(const QString& file, const std::string& sedScript) {
    const std::string f = file.toStdString();
    const std::string cmd = "qpdf --qdf --object-streams=disable '" + f + "' '" + f + ".qdf' && sed -i '" + sedScript +
                            "' '" + f + ".qdf' && fix-qdf '" + f + ".qdf' > '" + f + "' && rm '" + f + ".qdf'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Bounding box, in mm, of the red on page 1 as Ghostscript renders it at
// 4 px/mm; Ghostscript honours /UserUnit, Qt's PDF module does not.
QRectF RedBoxByGhostscript(const QString& pdf) {
    const QString png = pdf + ".gs.png";
    const std::string cmd = "gs -q -dBATCH -dNOPAUSE -dSAFER -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r101.6 -o '" +
                            png.toStdString() + "' '" + pdf.toStdString() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
    int l = img.width(), r = -1, t = img.height(), b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120)
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
    if (r < 0) return {};
    return QRectF(l / PxPerMm, t / PxPerMm, (r - l + 1) / PxPerMm, (b - t + 1) / PxPerMm);
}

// A page of two points a unit is twice A4 as displayed: the dialog shows
// and places on that size, and the stamped seal is where it was clicked,
// at its true size.
TEST_F(StudioTest, PreviewAndStampHonourTheUserUnit) {
    w->NewDesign(StudioPreset("contract"));
    const QString in = MakePdf(File("big.pdf"), 1), out = File("big-stamped.pdf");
    EditWithQdf(in, "s#^  /Type /Page$#  /Type /Page /UserUnit 2#");
    QPointF chosen;
    QSizeF pageMm;
    w->AskOpenName = [&](const QString&, const QString&) { return in; };
    w->RunStampDialog = [&](TStampDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        pageMm = d.PageMm(0);
        // Beyond A4's own 210 x 297 mm, so only on the doubled page.
        QTest::mouseClick(d.View, Qt::LeftButton, {}, d.View->FromMm(QPointF(300, 450)).toPoint());
        chosen = QPointF(d.X->value(), d.Y->value());
        d.Output->setText(out);
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_NEAR(pageMm.width(), 2 * 210, 0.5);
    EXPECT_NEAR(pageMm.height(), 2 * 297, 0.5);
    EXPECT_NEAR(chosen.x(), 300, 2.5);  // a click lands within a screen pixel of the doubled page
    EXPECT_NEAR(chosen.y(), 450, 2.5);
    const QRectF box = RedBoxByGhostscript(out);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), chosen.x(), 0.6);
    EXPECT_NEAR(box.center().y(), chosen.y(), 0.6);
    EXPECT_NEAR(box.width(), w->Seal().Layout.Width, 0.6);
}

// What stamping refuses the dialog refuses before showing anything, even
// where Qt's PDF module would repair the file and show it.
struct RefusedFile {
    const char* name;
    std::function<void(const QString&)> spoil;
    const char* message;
};
void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }

class StudioStampRefuses : public StudioTest, public testing::WithParamInterface<RefusedFile> {};

TEST_P(StudioStampRefuses, BeforeThePreview) {
    const QString in = MakePdf(File("doc.pdf"), 2);
    GetParam().spoil(in);
    w->AskOpenName = [&](const QString&, const QString&) { return in; };
    bool ran = false;
    w->RunStampDialog = [&](TStampDialog&) {
        ran = true;
        return int(QDialog::Accepted);
    };
    w->ActStamp->trigger();
    EXPECT_FALSE(ran);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("doc.pdf")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(GetParam().message)) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(File("doc-stamped.pdf")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StudioStampRefuses,
    testing::Values(
        RefusedFile{"truncated",
                    [](const QString& f) { QFile(f).resize(QFile(f).size() * 6 / 10); }, "is damaged"},
        RefusedFile{"pageTreeWithoutMediaBox", [](const QString& f) { EditWithQdf(f, "/^  \\/MediaBox \\[/,/^  \\]/d"); },
                    "no usable /MediaBox"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioTest, VectorExportsKeepTheTrueSize) {
    w->NewDesign(StudioPreset("invoice"));
    const QSizeF mm = w->Seal().CanvasMm;
    w->Export(TExportFormat::Svg, File("seal.svg"), 0);
    QSvgRenderer svg(File("seal.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_NEAR(svg.viewBoxF().width(), mm.width(), 0.01);
    EXPECT_NEAR(svg.viewBoxF().height(), mm.height(), 0.01);
    w->Export(TExportFormat::Pdf, File("seal.pdf"), 0);
    QPdfDocument doc;
    ASSERT_EQ(doc.load(File("seal.pdf")), QPdfDocument::Error::None);
    EXPECT_NEAR(doc.pagePointSize(0).width() * 25.4 / 72, mm.width(), 0.05);
    const QRectF box = RedBox(doc, 0);
    EXPECT_NEAR(box.width(), w->Seal().Layout.Width, 0.6);
}

}  // namespace
