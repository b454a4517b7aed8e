// Font model and the text primitives on a real surface.
#include <gtest/gtest.h>

#include "SealTestUtil.h"
#include "TestRows.h"
#include "seal/classic/TextPrimitives.h"
#include "seal/model/DisplayChars.h"

namespace {

struct TSplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> want;
};

class SplitDisplayCharsRows : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitDisplayCharsRows, OneEntryACharacter) {
    EXPECT_EQ(SplitDisplayChars(GetParam().text), GetParam().want) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    SealText, SplitDisplayCharsRows,
    ::testing::Values(TSplitCase{"Empty", "", {}}, TSplitCase{"LatinAndHan", "AB中", {"A", "B", "中"}},
                      TSplitCase{"DefaultTitle",
                                 "预祝砚舟论坛改革圆满成功",
                                 {"预", "祝", "砚", "舟", "论", "坛", "改", "革", "圆", "满", "成", "功"}},
                      TSplitCase{"Space", "a b", {"a", " ", "b"}},
                      // cut-off character at the end is dropped
                      TSplitCase{"CutOffAtTheEnd", "中\xE6\x96", {"中"}},
                      // a byte that starts nothing
                      TSplitCase{"StrayByte", "A\xFF" "B", {"A", "B"}},
                      TSplitCase{"Overlong", "\xC0\xAF" "x", {"x"}},
                      // outside the BMP, one entry
                      TSplitCase{"OutsideTheBmp", "😀★", {"😀", "★"}}),
    RowName());

}  // namespace

class SealTextSurface : public ::testing::Test {
protected:
    void SetUp() override {
        font.SetName(DefaultSealFace());
        font.SetBold(true);
        font.SetColor(RGBColor(255, 0, 0));
    }
    TBitmap bitmap{200, 120};
    TSealFont font;
};

namespace {

struct TEmCase {
    const char* name;
    int pt, height;
};

class PointSizeRows : public SealTextSurface, public ::testing::WithParamInterface<TEmCase> {};

TEST_P(PointSizeRows, ToEmHeight) {
    font.SetSize(GetParam().pt);
    EXPECT_EQ(font.Height(), GetParam().height) << GetParam().pt << " pt";
}

INSTANTIATE_TEST_SUITE_P(SealText, PointSizeRows,
                         ::testing::Values(TEmCase{"Pt9", 9, -12}, TEmCase{"Pt22", 22, -29}, TEmCase{"Pt44", 44, -59},
                                           TEmCase{"Pt66", 66, -88}, TEmCase{"Pt1", 1, -1},
                                           TEmCase{"Negative", -9, 12},
                                           TEmCase{"IntMax", 2147483647, -2147483647}),
                         RowName());

}  // namespace

TEST_F(SealTextSurface, PointSizeToEmHeightTakesTheResolutionWhenMade) {
    // The resolution is taken when the font is made.
    TSealFont hi(300);
    hi.SetSize(22);
    EXPECT_EQ(hi.Height(), -92);  // 91.67
    font.SetSize(22);
    EXPECT_EQ(font.Height(), -29);
}

TEST_F(SealTextSurface, NarrowedWidthScalesWithTheAverageCharacter) {
    TSealCanvas surface(bitmap);
    font.SetSize(22);
    const std::string text = "专用章";
    const int natural = MeasureTextWidth(surface, text, font);
    ASSERT_GT(natural, 0);
    // 0 keeps the face's own width.
    EXPECT_EQ(MeasureNarrowedWidth(surface, text, font, 0), natural);
    // Height is the cell, whatever the width.
    EXPECT_EQ(MeasureTextHeight(surface, text, font), MeasureTextHeight(surface, "A", font));
    EXPECT_GE(MeasureTextHeight(surface, text, font), 29);
}

namespace {

class NarrowedWidthRows : public SealTextSurface, public ::testing::WithParamInterface<int> {};

// A width equal to the face's average gives the natural width back, and
// widths scale the line in proportion; the sign does not count.
TEST_P(NarrowedWidthRows, ScaleWithTheAverageCharacter) {
    TSealCanvas surface(bitmap);
    font.SetSize(22);
    const std::string text = "专用章";
    const int natural = MeasureTextWidth(surface, text, font);
    ASSERT_GT(natural, 0);
    const double avg = font.AverageCharWidth();
    ASSERT_GT(avg, 0);
    const int w = GetParam();
    EXPECT_NEAR(MeasureNarrowedWidth(surface, text, font, w), natural * std::abs(w) / avg, 1.0) << "w " << w;
}

INSTANTIATE_TEST_SUITE_P(SealText, NarrowedWidthRows, ::testing::Values(5, 10, 20, -10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return (info.param < 0 ? "Minus" : "Width") + std::to_string(std::abs(info.param));
                         });

}  // namespace

TEST_F(SealTextSurface, NarrowedCurrentFontLastsUntilTheSizeIsSet) {
    TSealCanvas surface(bitmap);
    font.SetSize(22);
    const int natural = MeasureTextWidth(surface, "章", font);
    DrawNarrowedText(surface, 0, 0, 5, "章", font);
    const int narrowed = MeasureTextWidth(surface, "章", font);
    EXPECT_LT(narrowed, natural);
    EXPECT_EQ(narrowed, MeasureNarrowedWidth(surface, "章", font, 5));
    font.SetSize(22);
    EXPECT_EQ(MeasureTextWidth(surface, "章", font), natural);
}

TEST_F(SealTextSurface, DrawingIsAliasedAndStartsAtTheCellCorner) {
    font.SetSize(44);
    {
        TSealCanvas surface(bitmap);
        DrawRotatedText(surface, 17, 60, 20, "专用", font, 30);
    }
    // Glyph pixels are pure ink: nothing between white and red.
    EXPECT_EQ(Colours(bitmap), (std::set<std::uint32_t>{0xFFFFFF, 0xFF0000}));
    // A turn about the corner keeps the ink right of and below the corner's
    // neighbourhood (17 degrees clockwise moves the string down, not up).
    TBitmap blank(200, 120);
    TRect box = DiffBox(blank, bitmap);
    EXPECT_GE(box.Left, 60 - 15);
    EXPECT_GE(box.Top, 20);
}

TEST_F(SealTextSurface, RotationIsClockwiseAndTakenModuloATurn) {
    auto draw = [&](int r) {
        TBitmap b(160, 160);
        TSealCanvas surface(b);
        font.SetSize(22);
        DrawRotatedText(surface, r, 80, 80, "章", font, 0);
        return b;
    };
    TBitmap blank(160, 160);
    // 90 clockwise: the cell hangs down-left of the corner; -90: up-right.
    TRect cw = DiffBox(blank, draw(90));
    EXPECT_LE(cw.Right, 81);
    EXPECT_GE(cw.Top, 79);
    TRect ccw = DiffBox(blank, draw(-90));
    EXPECT_GE(ccw.Left, 79);
    EXPECT_LE(ccw.Bottom, 81);
    // -288 counterclockwise is 72 clockwise.
    TBitmap a = draw(-288), b = draw(72);
    EXPECT_EQ(DiffBox(a, b), TRect{});
}
