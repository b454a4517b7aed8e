// Every preset as SVG and PDF, read back (QSvgRenderer; poppler) at 600
// DPI, against the 600-DPI PNG of the same design: the ink masks agree on
// at least 97% of their union.
#include <gtest/gtest.h>

#include <QSvgRenderer>

#include <cmath>

#include "seal/render/PreparedSeal.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealRaster.h"
#include "stamp/PdfTestUtil.h"

namespace {

constexpr int kDpi = 600;

double Agreement(const QImage& png, const QImage& other, bool onPaper) {
    long both = 0, either = 0;
    for (int y = 0; y < std::min(png.height(), other.height()); ++y)
        for (int x = 0; x < std::min(png.width(), other.width()); ++x) {
            const QRgb o = other.pixel(x, y);
            // Ink: over half covered. On white paper, by the channel the ink
            // darkens most (every named ink is low in green or blue).
            const bool a = qAlpha(png.pixel(x, y)) > 127;
            const bool b = onPaper ? std::min(qGreen(o), qBlue(o)) < 128 : qAlpha(o) > 127;
            both += a && b, either += a || b;
        }
    return either ? double(both) / either : 0;
}

struct FileCase {
    std::string preset;
    int aged;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.preset << "_aged" << c.aged; }

class SealFiles : public testing::TestWithParam<FileCase> {};

TEST_P(SealFiles, SvgAndPdfAgreeWithThePng) {
    TSealDesign design = LoadPreset(GetParam().preset);
    design.Aged = {GetParam().aged, 9};
    const auto seal = TPreparedSeal::Prepare(design);
    const QImage png = seal->Raster(kDpi);
    const double pxPerMm = kDpi / 25.4;

    if (design.Aged.Strength == 0) {  // QSvgRenderer draws no masks
        const std::vector<std::uint8_t> svg = seal->VectorBytes(TSealVectorFormat::Svg);
        QSvgRenderer r(QByteArray(reinterpret_cast<const char*>(svg.data()), svg.size()));
        ASSERT_TRUE(r.isValid());
        QImage img(png.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            r.render(&p, QRectF(QPointF(0, 0), r.viewBoxF().size() * pxPerMm));
        }
        EXPECT_GE(Agreement(png, img, false), 0.97) << "SVG";
    }

    TempDir dir;
    const std::string pdf = dir.Path("seal.pdf");
    WriteBytes(pdf, seal->VectorBytes(TSealVectorFormat::Pdf));
    const QImage page = RenderPage(pdf, 1, kDpi);
    EXPECT_NEAR(page.width(), png.width(), 2);
    EXPECT_NEAR(page.height(), png.height(), 2);
    EXPECT_GE(Agreement(png, page, true), GetParam().aged ? 0.9 : 0.97) << "PDF";
}

std::vector<FileCase> Cases() {
    std::vector<FileCase> cases;
    for (const std::string& name : PresetNames()) cases.push_back({name, 0});
    cases.push_back({"company", 60});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Presets, SealFiles, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.preset + (info.param.aged ? "Aged" : ""); });

}  // namespace
