// What leaves the studio: exported files through the export dialog, the
// clipboard, the dragged picture, print, a sharp preview on a 2x screen.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "StudioFixture.h"
#include "TestRows.h"
#include "ui/studio/StudioDialogs.h"

namespace {

// Fills the export dialog when it opens and presses OK; the dialog must
// first offer firstDpi.
void AnswerExportDialog(const QString& file, int dpi, int firstDpi = DefaultExportDpi) {
    QTimer::singleShot(0, [file, dpi, firstDpi] {
        auto* d = qobject_cast<TExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->DpiBox->value(), firstDpi);
        d->File->setText(file);
        if (d->DpiBox->isVisible()) d->DpiBox->setValue(dpi);
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// The PNG's resolution in dots per inch, from its pHYs chunk.
double PngDpi(const QImage& img) { return img.dotsPerMeterX() * 0.0254; }

struct RasterCase {
    const char* name;
    QAction* TStudioWindow::*action;
    const char* suffix;
    int firstDpi;            // what the dialog offers the first time
    const char* rememberedAs;  // the setting that keeps the chosen one
};
std::ostream& operator<<(std::ostream& os, const RasterCase& c) { return os << c.name; }

class RasterExports : public StudioTest, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(RasterExports, WriteTheSealAtTheChosenResolution) {
    const RasterCase& c = GetParam();
    w->NewDesign(StudioPreset("company"));
    const QString file = File("out") + "." + c.suffix;
    AnswerExportDialog(file, 300, c.firstDpi);
    ((*w).*(c.action))->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    QImage img(file);
    ASSERT_FALSE(img.isNull());
    // The canvas is the outline plus 0.5 mm a side, at 300 DPI.
    const int side = static_cast<int>(std::ceil(w->Seal().CanvasMm.width() * 300 / 25.4));
    EXPECT_NEAR(img.width(), side, 1);
    if (std::string(c.suffix) == "png") {
        EXPECT_TRUE(img.hasAlphaChannel());
        EXPECT_NEAR(PngDpi(img), 300, 0.5);
    }
    if (std::string(c.suffix) == "jpg") {
        // On white, as `make -o x.jpg` writes it, its resolution in the JFIF header.
        EXPECT_FALSE(img.hasAlphaChannel());
        EXPECT_EQ(QColor(img.pixel(0, 0)).lightness(), 255);
        EXPECT_NEAR(PngDpi(img), 300, 0.5);
    }
    EXPECT_GT(InkPixels(img.convertToFormat(QImage::Format_ARGB32)), 0);
    EXPECT_EQ(w->Settings().value(c.rememberedAs).toInt(), 300);
    // A GIF away from the office programs' 96 DPI is placed at another size: said.
    const bool gif = std::string(c.suffix) == "gif";
    EXPECT_EQ(w->statusBar()->currentMessage().contains("office programs place this one at"), gif)
        << w->statusBar()->currentMessage().toStdString();
}

const RasterCase Rasters[] = {
    {"Png", &TStudioWindow::ActExportPng, "png", DefaultExportDpi, "studio/dpi"},
    {"Gif", &TStudioWindow::ActExportGif, "gif", 96, "studio/gifDpi"},
    {"Jpeg", &TStudioWindow::ActExportJpeg, "jpg", DefaultExportDpi, "studio/dpi"},
};
INSTANTIATE_TEST_SUITE_P(Studio, RasterExports, ::testing::ValuesIn(Rasters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioTest, ExportDialogAddsTheSuffixAndRefusesNoName) {
    TExportDialog d(w.get(), TExportFormat::Png, File("seal.png"), 600);
    d.SetCanvasMm(QSizeF(43, 43));
    EXPECT_EQ(d.SizeLabel->text(), "1016 × 1016 pixels");
    d.File->setText(File("plain"));
    EXPECT_EQ(d.FileName(), File("plain.png"));
    d.File->clear();
    EXPECT_FALSE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(StudioTest, ClipboardCarriesPngSvgAndAPlainImage) {
    w->NewDesign(StudioPreset("company"));
    w->ActCopy->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_TRUE(data->hasImage());

    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_NEAR(PngDpi(png), 600, 0.5);  // pastes at true size
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);  // transparent around the seal
    QSvgRenderer svg(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.isValid());
    const QImage plain = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(plain.size(), png.size());
}

// Counts pixels of a picture, read by its RGB alone as a program that drops
// the alpha would, that show ink (above `tolerance`) farther than `reach`
// pixels from where the seal (alpha above 0 in `seal`) is.
int StrayInk(const QImage& seal, const QImage& picture, int reach, int tolerance) {
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    int stray = 0;
    for (int y = 0; y < seal.height(); ++y)
        for (int x = 0; x < seal.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (255 - std::min({qRed(p), qGreen(p), qBlue(p)}) <= tolerance) continue;
            bool near = false;
            for (int j = -reach; j <= reach && !near; ++j)
                for (int i = -reach; i <= reach && !near; ++i)
                    near = seal.valid(x + i, y + j) && qAlpha(seal.pixel(x + i, y + j)) > 0;
            stray += !near;
        }
    return stray;
}

struct TFlavour {
    const char* name;
    bool opaque;
    int reach, tolerance;  // JPEG rings a little around edges
};

class CopiedFlavour : public StudioTest, public ::testing::WithParamInterface<TFlavour> {};

TEST_P(CopiedFlavour, ShowsTheSealOnWhiteWithoutItsAlpha) {
    const TFlavour& f = GetParam();
    TSealDesign d = StudioPreset("company");
    d.Aged = {60, 2};
    w->NewDesign(d);
    w->ActCopy->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QImage seal;
    ASSERT_TRUE(seal.loadFromData(data->data("image/png"), "PNG"));
    seal = seal.convertToFormat(QImage::Format_ARGB32);
    std::unique_ptr<QMimeData> dragged(w->Preview->DragData());
    ASSERT_NE(dragged, nullptr);
    ASSERT_EQ(dragged->urls().size(), 1);

    const std::string name = f.name;
    QImage picture;
    if (name == "PngCopied")
        picture = seal;
    else if (name == "BmpCopied")
        ASSERT_TRUE(picture.loadFromData(data->data("image/bmp"), "BMP"));
    else if (name == "JpegCopied")
        ASSERT_TRUE(picture.loadFromData(data->data("image/jpeg"), "JPEG"));
    else if (name == "PlainImageCopied")
        picture = qvariant_cast<QImage>(data->imageData());
    else if (name == "BmpDragged")
        picture.loadFromData(dragged->data("image/bmp"), "BMP");
    else if (name == "FileDragged")
        ASSERT_TRUE(picture.load(dragged->urls().front().toLocalFile()));
    else
        FAIL() << "no such flavour " << name;

    ASSERT_EQ(picture.size(), seal.size());
    EXPECT_EQ(picture.hasAlphaChannel(), !f.opaque);
    EXPECT_EQ(StrayInk(seal, picture, f.reach, f.tolerance), 0);
    // The seal itself is there: where it is more than half covered, ink.
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    int covered = 0, shown = 0;
    for (int y = 0; y < seal.height(); ++y)
        for (int x = 0; x < seal.width(); ++x)
            if (qAlpha(seal.pixel(x, y)) > 127) {
                ++covered;
                const QRgb p = rgb.pixel(x, y);
                shown += 255 - std::min({qRed(p), qGreen(p), qBlue(p)}) > 64;
            }
    EXPECT_GT(covered, 20000);
    EXPECT_GE(shown, covered * 99 / 100);
}

INSTANTIATE_TEST_SUITE_P(ClipboardAndDrag, CopiedFlavour,
                         ::testing::Values(TFlavour{"PngCopied", false, 0, 0}, TFlavour{"BmpCopied", true, 0, 0},
                                           TFlavour{"JpegCopied", true, 2, 24},
                                           TFlavour{"PlainImageCopied", true, 0, 0},
                                           TFlavour{"BmpDragged", true, 0, 0},
                                           TFlavour{"FileDragged", false, 0, 0}),
                         RowName());

TEST_F(StudioTest, DraggingTheSealOutCarriesAPngFile) {
    ASSERT_TRUE(w->Preview->DragData);
    std::unique_ptr<QMimeData> data(w->Preview->DragData());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    const QString file = data->urls().front().toLocalFile();
    EXPECT_TRUE(file.endsWith(".png"));
    QImage img(file);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_TRUE(data->hasFormat("image/png"));
}

TEST_F(StudioTest, PrintsAtTrueSizeWhereAsked) {
    w->NewDesign(StudioPreset("company"));
    const QString pdf = File("print.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        w->PrintTo(printer, QPointF(150, 240));
    }
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    // Rasterised at 10 pixels a millimetre: the ink is centred at (150, 240)
    // and as wide as the seal's outline.
    const QImage page = doc.render(0, QSize(2100, 2970)).convertToFormat(QImage::Format_RGB32);
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 1500, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 2400, 4);
    EXPECT_NEAR((right - left + 1) / 10.0, w->Seal().Layout.Width, 0.4);
}

// Run by CTest once as is and once with QT_SCALE_FACTOR=2 and
// SIGIL_EXPECT_DPR=2: the preview's picture is drawn at device pixels and
// reaches the screen one to one.
TEST_F(StudioTest, PreviewDrawsAtTheDevicePixelRatio) {
    const double expected = qEnvironmentVariableIsSet("SIGIL_EXPECT_DPR")
                                ? qEnvironmentVariable("SIGIL_EXPECT_DPR").toDouble()
                                : 1.0;
    ASSERT_DOUBLE_EQ(w->Preview->viewport()->devicePixelRatioF(), expected);
    w->NewDesign(StudioPreset("company"));
    w->ActZoomTrue->trigger();
    w->Preview->viewport()->repaint();
    const QImage picture = w->Preview->LastPicture();
    ASSERT_FALSE(picture.isNull());
    const QRectF c = w->Preview->CanvasRect();
    EXPECT_NEAR(picture.width(), c.width() * expected, 1.5);

    // What the viewport shows, in device pixels, is the picture itself.
    const QImage shown = w->Preview->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), expected);
    const QPoint at = (c.topLeft() * expected).toPoint();
    const QImage ink = picture.convertToFormat(QImage::Format_ARGB32);
    int compared = 0, same = 0;
    for (int y = 0; y < ink.height(); y += 3)
        for (int x = 0; x < ink.width(); x += 3) {
            if (qAlpha(ink.pixel(x, y)) != 255) continue;  // solid ink only: the ground shows through the rest
            ++compared;
            same += shown.pixel(at.x() + x, at.y() + y) == ink.pixel(x, y);
        }
    ASSERT_GT(compared, 100);
    EXPECT_EQ(same, compared);
}

}  // namespace
