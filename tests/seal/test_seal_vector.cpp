// The vector renderers read back: QSvgRenderer for SVG, poppler for PDF,
// each against the same drawing rasterised by QPainter at 600 DPI.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>
#include <regex>

#include "seal/render/AgedLook.h"
#include "seal/render/SealVector.h"
#include "stamp/PdfTestUtil.h"

namespace {

constexpr int kDpi = 600;
constexpr double kPxPerMm = kDpi / 25.4;

// A stand-in seal on a 41 x 31 mm canvas (an oval outline plus margins):
// ring, solid block, a tint, a glyph outline of a font.
const TVectorCanvas kCanvas{41, 31};
const QColor kInk(0xC8, 0x10, 0x2E);

void Drawing(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 19.4, 14.4);
    p.fillRect(QRectF(-12, -3, 8, 6), kInk);
    p.fillRect(QRectF(4, -3, 8, 6), QColor(kInk.red(), kInk.green(), kInk.blue(), 100));
    QPainterPath text;
    QFont f("DejaVu Sans");
    f.setPixelSize(5);
    text.addText(QPointF(-6, 11), f, "SEAL");
    p.fillPath(text, kInk);
}

// Alpha 0..255 of the ink at every pixel of the canvas at 600 DPI.
QImage Reference(const TDesignAged& aged) {
    QImage img(static_cast<int>(std::ceil(kCanvas.WidthMm * kPxPerMm)),
               static_cast<int>(std::ceil(kCanvas.HeightMm * kPxPerMm)), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kPxPerMm, kPxPerMm);
        p.translate(kCanvas.WidthMm / 2, kCanvas.HeightMm / 2);
        Drawing(p);
    }
    ApplyAgedLook(img, aged, kPxPerMm);
    return img;
}

// Share of the union of the two ink masks (ink: over a third) where both agree.
double Agreement(const QImage& a, const QImage& b, auto inkA, auto inkB) {
    long both = 0, either = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            bool p = inkA(a.pixel(x, y)), q = inkB(b.pixel(x, y));
            both += p && q, either += p || q;
        }
    return either ? double(both) / either : 0;
}

bool AlphaInk(QRgb c) { return qAlpha(c) > 85; }
// On white paper, ink lowers green the most.
bool PaperInk(QRgb c) { return qGreen(c) < 255 - 85 * (255 - kInk.green()) / 255; }

TEST(SealSvg, TrueSizeAndAgreesWithTheRaster) {
    const std::string svg = DrawingToSvg(kCanvas, Drawing, {}, "test seal");
    EXPECT_NE(svg.find("width=\"41mm\" height=\"31mm\""), std::string::npos) << svg.substr(0, 400);
    EXPECT_NE(svg.find("viewBox=\"0 0 41 31\""), std::string::npos);
    // Text as outlines, no background, no colour but the ink.
    EXPECT_EQ(svg.find("<text"), std::string::npos);
    std::regex colour("(fill|stroke)=\"(#[0-9a-fA-F]{6})\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator(); ++it)
        if ((*it)[2] != "#c8102e" && (*it)[2] != "#000000") ADD_FAILURE() << "colour " << (*it)[0];

    QSvgRenderer r(QByteArray::fromStdString(svg));
    ASSERT_TRUE(r.isValid());
    const QImage ref = Reference({});
    QImage img(ref.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        r.render(&p, QRectF(0, 0, kCanvas.WidthMm * kPxPerMm, kCanvas.HeightMm * kPxPerMm));
    }
    EXPECT_GE(Agreement(ref, img, AlphaInk, AlphaInk), 0.97);
}

TEST(SealPdf, TrueSizeAndAgreesWithTheRaster) {
    TempDir dir;
    const std::string pdf = dir.Path("seal.pdf");
    WriteBytes(pdf, DrawingToPdf(kCanvas, Drawing, {}, "test seal"));
    std::string info;
    ASSERT_EQ(RunTool("pdfinfo '" + pdf + "'", &info), 0) << info;
    // 41 x 31 mm is 116.22 x 87.87 pt.
    EXPECT_NE(info.find("Page size:       116.221 x 87.874 pts"), std::string::npos) << info;
    EXPECT_EQ(RunTool("qpdf --check '" + pdf + "'", &info), 0) << info;
    const QImage page = RenderPage(pdf, 1, kDpi);
    EXPECT_NEAR(page.width(), kCanvas.WidthMm * kPxPerMm, 1);
    EXPECT_NEAR(page.height(), kCanvas.HeightMm * kPxPerMm, 1);
    EXPECT_GE(Agreement(Reference({}), page, AlphaInk, PaperInk), 0.97);
}

// The aged seal as vectors: the same outlines under the same field.
TEST(SealPdf, AgedUnderTheSameFieldAsTheRaster) {
    TempDir dir;
    const TDesignAged aged{80, 4};
    const std::string pdf = dir.Path("aged.pdf");
    WriteBytes(pdf, DrawingToPdf(kCanvas, Drawing, aged, "test seal"));
    std::string info;
    EXPECT_EQ(RunTool("qpdf --check '" + pdf + "'", &info), 0) << info;
    const QImage page = RenderPage(pdf, 1, kDpi), clean = Reference({}), worn = Reference(aged);
    EXPECT_GE(Agreement(worn, page, AlphaInk, PaperInk), 0.9);
    // And it is worn: the clean seal agrees less.
    EXPECT_LT(Agreement(clean, page, AlphaInk, PaperInk), Agreement(worn, page, AlphaInk, PaperInk) - 0.03);
}

TEST(SealSvg, AgedCarriesItsMask) {
    const std::string clean = DrawingToSvg(kCanvas, Drawing, {}, "t");
    const std::string svg = DrawingToSvg(kCanvas, Drawing, {80, 4}, "t");
    EXPECT_EQ(clean.find("<mask"), std::string::npos);
    const auto mask = svg.find("<mask id=\"aged\"");
    ASSERT_NE(mask, std::string::npos);
    EXPECT_LT(mask, svg.find("</defs>"));
    EXPECT_NE(svg.find("<g mask=\"url(#aged)\">"), std::string::npos);
    // The picture in it is the field.
    const auto start = svg.find("base64,", mask) + 7;
    QImage pic;
    ASSERT_TRUE(pic.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(svg.substr(start, svg.find('"', start) - start)))));
    // Near the ink it is the field; away from it, plain white (no change).
    const QImage field = AgedMask({80, 4}, pic.width(), pic.height(), AgedMaskDpi / 25.4);
    const QImage ink = Reference({});
    long near = 0, far = 0;
    for (int y = 0; y < pic.height(); y += 3)
        for (int x = 0; x < pic.width(); x += 3) {
            const int a = qAlpha(pic.pixel(x, y));
            if (qAlpha(ink.pixel(x, y))) {
                ASSERT_EQ(a, field.constScanLine(y)[x]) << x << "," << y;
                ++near;
            } else if (a == 255) {
                ++far;
            }
        }
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, near / 4);
    // Still a picture QSvgRenderer reads (it draws the seal unmasked).
    EXPECT_TRUE(QSvgRenderer(QByteArray::fromStdString(svg)).isValid());
}

}  // namespace
