// The cross-page seal: strips cut from one seal, one a page at the right
// edge, that put side by side make the seal again.
#include <gtest/gtest.h>

#include "PdfTestUtil.h"
#include "stamp/PdfStamp.h"

namespace {

// Four pixels a point. Qt writes page sizes in whole points; a 112 pt seal
// in two or four strips and pages 595 or 842 pt wide put every strip edge
// on a pixel edge, so that the strips compare pixel for pixel.
constexpr int kDpi = 288;
constexpr double kSealPt = 112, kCentrePt = 340;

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
};
void PrintTo(const AcrossCase& c, std::ostream* os) { *os << c.name; }

class CrossPageSeal : public testing::TestWithParam<AcrossCase> {};

TEST_P(CrossPageSeal, StripsReassembleTheSeal) {
    const AcrossCase& c = GetParam();
    TempDir dir;
    const double sealMm = kSealPt * 25.4 / 72, yMm = kCentrePt * 25.4 / 72;
    Bytes doc = MakeTextPdf(c.pages);
    if (c.rotate)
        doc = EditPdf(doc, [&](QPDF& q) {
            for (auto p : q.getAllPages()) p.replaceKey("/Rotate", QPDFObjectHandle::newInteger(c.rotate));
        });
    std::string out = dir.Path("out.pdf"), seal = dir.Path("seal.pdf");
    WriteBytes(seal, MakeSealPdf(sealMm));
    WriteBytes(out, StampPdf(doc, "doc", ReadBytes(seal), {{}, {{c.first, c.last, yMm}}}));
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;

    // The seal alone, as the reference.
    QImage whole = RenderPage(seal, 1, kDpi);
    const int sealPx = whole.width(), strips = c.expectLast - c.expectFirst + 1;
    ASSERT_EQ(sealPx, kSealPt * 4);
    std::vector<bool> ref(static_cast<std::size_t>(sealPx) * sealPx);
    for (int y = 0; y < sealPx; ++y)
        for (int x = 0; x < sealPx; ++x) ref[static_cast<std::size_t>(y) * sealPx + x] = IsInk(whole.pixel(x, y));

    std::vector<bool> joined(ref.size(), false);
    const int y0 = static_cast<int>((kCentrePt - kSealPt / 2) * 4);
    for (int n = 1; n <= c.pages; ++n) {
        QImage img = RenderPage(out, n, kDpi);
        EXPECT_NE(PageText(out, n).find("Contract page " + std::to_string(n)), std::string::npos);
        InkStats ink = Ink(img);
        if (n < c.expectFirst || n > c.expectLast) {
            EXPECT_EQ(ink.count, 0) << "ink on page " << n;
            continue;
        }
        int k = n - c.expectFirst;
        int x0 = static_cast<int>(std::lround(double(sealPx) * k / strips));
        int x1 = static_cast<int>(std::lround(double(sealPx) * (k + 1) / strips));
        // Nothing left of the strip: the other strips are not on this page.
        EXPECT_GE(ink.x0, img.width() - (x1 - x0) - 1) << "page " << n;
        std::vector<bool> strip = RightStrip(img, x1 - x0, y0, sealPx);
        for (int y = 0; y < sealPx; ++y)
            for (int x = x0; x < x1; ++x)
                joined[static_cast<std::size_t>(y) * sealPx + x] = strip[static_cast<std::size_t>(y) * (x1 - x0) + x - x0];
    }
    long both = 0, either = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) both += ref[i] && joined[i], either += ref[i] || joined[i];
    ASSERT_GT(either, 0);
    EXPECT_GE(double(both) / either, 0.97) << both << " of " << either;
}

INSTANTIATE_TEST_SUITE_P(Ranges, CrossPageSeal,
                         testing::Values(AcrossCase{"fourPages", 4, 1, 0, 1, 4, 0},
                                         AcrossCase{"middleTwo", 4, 2, 3, 2, 3, 0},
                                         AcrossCase{"lastTwoFromEnd", 5, -2, -1, 4, 5, 0},
                                         AcrossCase{"turnedPages", 2, 1, 0, 1, 2, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
