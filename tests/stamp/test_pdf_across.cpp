// The cross-page seal: strips cut from one seal, one a page at the right
// edge, that put side by side make the seal again.
#include <gtest/gtest.h>

#include <map>

#include "PdfTestUtil.h"
#include "TestRows.h"
#include "stamp/PdfStamp.h"

namespace {

// Four pixels a point. Qt writes page sizes in whole points; a 120 pt seal
// in two to six strips and pages of whole points put every strip edge on
// a pixel edge, so that the strips compare pixel for pixel.
constexpr int kDpi = 288;
constexpr double kSealPt = 120, kCentrePt = 340;

// The ink mask of rows [y0, y0+h) and the rightmost w columns of img.
std::vector<bool> RightStrip(const QImage& img, int w, int y0, int h) {
    std::vector<bool> m;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = img.width() - w; x < img.width(); ++x) m.push_back(IsInk(img.pixel(x, y)));
    return m;
}

struct AcrossCase {
    const char* name;
    int pages, first, last, expectFirst, expectLast;
    int rotate;
    int group = 0;                  // as asked; 0 for the default
    std::vector<int> expectGroups;  // sizes in page order; empty for one group of all
    double pageWidthPt = 595, pageHeightPt = 842;
};
void PrintTo(const AcrossCase& c, std::ostream* os) { *os << c.name; }

class CrossPageSeal : public testing::TestWithParam<AcrossCase> {};

TEST_P(CrossPageSeal, StripsReassembleTheSeal) {
    const AcrossCase& c = GetParam();
    TempDir dir;
    const double sealMm = kSealPt * 25.4 / 72, yMm = kCentrePt * 25.4 / 72;
    Bytes doc = MakeTextPdf(c.pages, c.pageWidthPt * 25.4 / 72, c.pageHeightPt * 25.4 / 72);
    if (c.rotate)
        doc = EditPdf(doc, [&](QPDF& q) {
            for (auto p : q.getAllPages()) p.replaceKey("/Rotate", QPDFObjectHandle::newInteger(c.rotate));
        });
    std::string out = dir.Path("out.pdf"), seal = dir.Path("seal.pdf");
    WriteBytes(seal, MakeSealPdf(sealMm));
    std::vector<std::string> warnings;
    WriteBytes(out, StampPdf(doc, "doc", ReadBytes(seal), {{}, {{c.first, c.last, yMm, c.group}}}, &warnings));
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;
    // Strips of 42 mm / 6 and wider: no warning.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // The seal alone, as the reference.
    QImage whole = RenderPage(seal, 1, kDpi);
    const int sealPx = whole.width();
    ASSERT_EQ(sealPx, kSealPt * 4);
    std::vector<bool> ref(static_cast<std::size_t>(sealPx) * sealPx);
    for (int y = 0; y < sealPx; ++y)
        for (int x = 0; x < sealPx; ++x) ref[static_cast<std::size_t>(y) * sealPx + x] = IsInk(whole.pixel(x, y));

    std::vector<int> groups = c.expectGroups;
    if (groups.empty()) groups = {c.expectLast - c.expectFirst + 1};
    const int y0 = static_cast<int>((kCentrePt - kSealPt / 2) * 4);
    std::map<int, QImage> pages;
    for (int n = 1; n <= c.pages; ++n) {
        pages[n] = RenderPage(out, n, kDpi);
        EXPECT_NE(PageText(out, n).find("Contract page " + std::to_string(n)), std::string::npos);
        if (n < c.expectFirst || n > c.expectLast) EXPECT_EQ(Ink(pages[n]).count, 0) << "ink on page " << n;
    }
    // Each group's strips, put side by side, make the whole seal.
    int start = c.expectFirst;
    for (int strips : groups) {
        std::vector<bool> joined(ref.size(), false);
        for (int k = 0; k < strips; ++k) {
            const QImage& img = pages[start + k];
            int x0 = static_cast<int>(std::lround(double(sealPx) * k / strips));
            int x1 = static_cast<int>(std::lround(double(sealPx) * (k + 1) / strips));
            // Nothing left of the strip: the other strips are not on this page.
            EXPECT_GE(Ink(img).x0, img.width() - (x1 - x0) - 1) << "page " << start + k;
            std::vector<bool> strip = RightStrip(img, x1 - x0, y0, sealPx);
            for (int y = 0; y < sealPx; ++y)
                for (int x = x0; x < x1; ++x)
                    joined[static_cast<std::size_t>(y) * sealPx + x] =
                        strip[static_cast<std::size_t>(y) * (x1 - x0) + x - x0];
        }
        long both = 0, either = 0;
        for (std::size_t i = 0; i < ref.size(); ++i) both += ref[i] && joined[i], either += ref[i] || joined[i];
        ASSERT_GT(either, 0);
        EXPECT_GE(double(both) / either, 0.97) << "pages " << start << "-" << start + strips - 1 << ": " << both
                                                << " of " << either;
        start += strips;
    }
    EXPECT_EQ(start, c.expectLast + 1) << "the groups cover the range";
}

// The grouping itself, and the warning for strips too thin to see.
struct TGroupCase {
    const char* name;
    int pages, group;
    std::vector<int> sizes;
};

class CrossPageGroups : public testing::TestWithParam<TGroupCase> {};

TEST_P(CrossPageGroups, AtMostTheGroupEvenlyAndNoLonePage) {
    const TGroupCase& c = GetParam();
    std::vector<int> got = AcrossGroups(c.pages, c.group);
    int sum = 0, lo = 1 << 30, hi = 0;
    for (int s : got) sum += s, lo = std::min(lo, s), hi = std::max(hi, s);
    EXPECT_EQ(sum, c.pages) << c.pages << " by " << c.group;
    EXPECT_GE(lo, 2) << c.pages << " by " << c.group;
    EXPECT_LE(hi - lo, 1) << c.pages << " by " << c.group;
    EXPECT_EQ(got, c.sizes) << c.pages << " by " << c.group;
}

// 100 pages: fifteen groups of six, then two of five.
std::vector<int> HundredPages() {
    std::vector<int> sizes(15, 6);
    sizes.insert(sizes.end(), {5, 5});
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(Pages, CrossPageGroups,
                         testing::Values(TGroupCase{"Two", 2, 0, {2}}, TGroupCase{"Six", 6, 0, {6}},
                                         TGroupCase{"Seven", 7, 0, {4, 3}}, TGroupCase{"Twelve", 12, 0, {6, 6}},
                                         TGroupCase{"Thirteen", 13, 0, {5, 4, 4}},
                                         TGroupCase{"TwentySix", 26, 0, {6, 5, 5, 5, 5}},
                                         TGroupCase{"TenByFour", 10, 4, {4, 3, 3}},
                                         TGroupCase{"FiveByTwo", 5, 2, {3, 2}},
                                         TGroupCase{"NineByTen", 9, 10, {9}},
                                         TGroupCase{"Hundred", 100, 0, HundredPages()}),
                         RowName());

struct TNarrowCase {
    const char* name;
    double sealMm;
    int pages, group;
    bool warned;
};

class NarrowStrips : public testing::TestWithParam<TNarrowCase> {};

TEST_P(NarrowStrips, AreWarnedOf) {
    const TNarrowCase& c = GetParam();
    std::vector<std::string> warnings;
    StampPdf(MakeTextPdf(c.pages, 100, 150), "doc", MakeSealPdf(c.sealMm), {{}, {{1, 0, 60, c.group}}}, &warnings);
    EXPECT_EQ(!warnings.empty(), c.warned) << c.sealMm << " mm over " << c.pages;
    if (!warnings.empty()) EXPECT_NE(warnings[0].find("mm wide"), std::string::npos) << warnings[0];
}

INSTANTIATE_TEST_SUITE_P(CrossPageGroups, NarrowStrips,
                         testing::Values(TNarrowCase{"Mm42OverSix", 42, 6, 0, false},
                                         TNarrowCase{"Mm42OverTwentySixInGroups", 42, 26, 0, false},
                                         TNarrowCase{"Mm42OverNineAtOnce", 42, 9, 9, true},
                                         TNarrowCase{"Mm21OverSix", 21, 6, 0, true},
                                         TNarrowCase{"Mm21OverFour", 21, 4, 0, false}),
                         RowName());

INSTANTIATE_TEST_SUITE_P(Ranges, CrossPageSeal,
                         testing::Values(AcrossCase{"fourPages", 4, 1, 0, 1, 4, 0},
                                         AcrossCase{"middleTwo", 4, 2, 3, 2, 3, 0},
                                         AcrossCase{"lastTwoFromEnd", 5, -2, -1, 4, 5, 0},
                                         AcrossCase{"turnedPages", 2, 1, 0, 1, 2, 90},
                                         AcrossCase{"sixIsOneGroup", 6, 1, 0, 1, 6, 0, 0, {6}, 200, 500},
                                         // 26 pages: five groups, none over six.
                                         AcrossCase{"twentySixPages", 26, 1, 0, 1, 26, 0, 0, {6, 5, 5, 5, 5}, 200, 500},
                                         AcrossCase{"groupOfThreeAsked", 8, 2, 0, 2, 8, 0, 3, {3, 2, 2}, 200, 500},
                                         AcrossCase{"groupsOfTwoNoLonePage", 7, 1, 0, 1, 7, 0, 2, {3, 2, 2}, 200, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
