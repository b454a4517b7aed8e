// The prepared seal: any part of the canvas drawn alone is, pixel for
// pixel, that part of the whole raster; one naming rule for its files.
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealRaster.h"

namespace {

struct RegionCase {
    const char* name;
    const char* preset;
    int aged;        // strength, 0: clean
    bool intaglio;   // a name seal cut out of its ground
    double dpi;
    QRect region;    // empty: the whole canvas
};
std::ostream& operator<<(std::ostream& os, const RegionCase& c) { return os << c.name; }

class PreparedRegion : public ::testing::TestWithParam<RegionCase> {};

// Pixels that differ between two premultiplied pictures of one size, and the first of them.
int Differing(const QImage& a, const QImage& b, QPoint* first) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) *first = QPoint(x, y);
    return n;
}

TEST_P(PreparedRegion, IsThatPartOfTheWholeRaster) {
    const RegionCase& c = GetParam();
    TSealDesign d = LoadPreset(c.preset);
    d.Aged.Strength = c.aged;
    d.Aged.Seed = 7;
    d.Name.Intaglio = c.intaglio;
    const auto seal = TPreparedSeal::Prepare(d);
    const QImage whole = seal->Raster(c.dpi).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect region = c.region.isEmpty() ? whole.rect() : c.region;
    ASSERT_TRUE(whole.rect().contains(region)) << whole.width() << " x " << whole.height();

    QImage part;
    seal->DrawRegion(part, region, c.dpi);
    ASSERT_EQ(part.size(), region.size());
    ASSERT_EQ(part.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage expected = whole.copy(region);
    QPoint first;
    const int differing = Differing(part, expected, &first);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex
                            << part.pixel(first) << " against " << expected.pixel(first);
    // Something of the seal is in every part tried, so the check has ink to compare.
    int ink = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) ink += qAlpha(part.pixel(x, y)) > 0;
    EXPECT_GT(ink, region.width() * region.height() / 50);
}

const RegionCase RegionCases[] = {
    {"CompanyWhole", "company", 0, false, 300, {}},
    {"CompanyInside", "company", 0, false, 600, {231, 117, 301, 203}},
    // The company seal's canvas is 1016 pixels a side at 600 DPI: to its corner.
    {"CompanyToTheEdge", "company", 0, false, 600, {663, 757, 353, 259}},
    {"CompanyAtAnOddDpi", "company", 0, false, 587.3, {101, 95, 333, 211}},
    {"CompanyAged", "company", 60, false, 600, {212, 71, 420, 380}},
    {"NameCutOutAged", "name", 80, true, 900, {33, 41, 260, 300}},
    {"FinanceWhole", "finance", 0, false, 200, {}},
    {"InvoiceAged", "invoice", 35, false, 400, {0, 120, 500, 150}},
};
INSTANTIATE_TEST_SUITE_P(Seals, PreparedRegion, ::testing::ValuesIn(RegionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of the region's size is drawn into where it is, not replaced.
TEST(PreparedSeal, DrawsIntoTheSamePixelsWhenTheSizeIsKept) {
    const auto seal = TPreparedSeal::Prepare(LoadPreset("company"));
    QImage target;
    seal->DrawRegion(target, QRect(0, 0, 300, 200), 600);
    const uchar* pixels = target.constBits();
    // As the preview leaves it after showing it on a 2x screen.
    target.setDevicePixelRatio(2);
    seal->DrawRegion(target, QRect(400, 500, 300, 200), 600);
    EXPECT_EQ(target.constBits(), pixels);
    const QImage whole = seal->Raster(600).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(target, whole.copy(400, 500, 300, 200));
    // Another size: new pixels, still right.
    seal->DrawRegion(target, QRect(10, 20, 90, 70), 600);
    EXPECT_EQ(target, whole.copy(10, 20, 90, 70));
}

TEST(PreparedSeal, RefusesAResolutionTheRendererDoesNotDraw) {
    const auto seal = TPreparedSeal::Prepare(LoadPreset("company"));
    QImage target;
    for (double dpi : {0.0, MinSealDpi / 2, MaxSealDpi * 2}) {
        try {
            seal->DrawRegion(target, QRect(0, 0, 10, 10), dpi);
            ADD_FAILURE() << dpi << " DPI drew";
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find("DPI is out of range"), std::string::npos) << e.what();
        }
    }
}

struct NameCase {
    const char* name;
    const char* title;
    const char* sealName;
    const char* expectedTitle;
    const char* expectedFile;
};
std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.expectedFile; }

class PreparedNames : public ::testing::TestWithParam<NameCase> {};

// The name first, then the title, as the command line has always named them.
TEST_P(PreparedNames, FollowOneRule) {
    const NameCase& c = GetParam();
    TSealDesign d = LoadPreset(*c.sealName ? "name" : "company");
    d.Title.Text = c.title;
    d.Name.Text = c.sealName;
    EXPECT_EQ(SealTitle(d), c.expectedTitle);
    if (d.Title.Text.empty() && d.Name.Text.empty()) return;  // the engine refuses an empty seal's text
    const auto seal = TPreparedSeal::Prepare(d);
    EXPECT_EQ(seal->Title(), c.expectedTitle);
    EXPECT_EQ(seal->FileBaseName(), c.expectedFile);
}

const NameCase NameCases[] = {
    {"NameBeforeTitle", "星河科技有限公司", "张三", "张三", "张三"},
    {"TitleAlone", "星河科技有限公司", "", "星河科技有限公司", "星河科技有限公司"},
    {"Neither", "", "", "Seal", "Seal"},
    {"Separators", "A/B\\C:D*E?F", "", "A/B\\C:D*E?F", "A_B_C_D_E_F"},
    {"LeadingDot", "..hidden co", "", "..hidden co", "hidden co"},
};
INSTANTIATE_TEST_SUITE_P(Seals, PreparedNames, ::testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The SVG is the layout's own, drawn by hand from the design's faces, byte
// for byte, and carries the seal's title.
TEST(PreparedSeal, SvgIsTheCommandLinesSvg) {
    TSealDesign d = LoadPreset("name");
    d.Title.Text = "星河科技有限公司";
    const auto seal = TPreparedSeal::Prepare(d);
    const std::vector<std::uint8_t> mine = seal->VectorBytes(TSealVectorFormat::Svg);
    const TDesignFaces faces(d);
    EXPECT_EQ(mine, SealVectorBytes(LayoutSeal(d, faces.Advance()), faces, d.Aged, TSealVectorFormat::Svg, SealTitle(d)));
    const std::string svg(mine.begin(), mine.end());
    EXPECT_NE(svg.find("<title>" + d.Name.Text + "</title>"), std::string::npos) << svg.substr(0, 600);
}

}  // namespace
