// The level cubes, the grey ramp and the channel mosaic.
#include <gtest/gtest.h>

#include <string>

#include "PaletteTestUtil.h"
#include "palette/FixedPalettes.h"
#include "TestRows.h"

namespace {

struct LevelCase {
    const char* name;
    const TLevelIndex& (*table)();
    std::vector<int> firstOfLevel;
};

class FixedPalettesLevelIndex : public ::testing::TestWithParam<LevelCase> {};

}  // namespace

TEST_P(FixedPalettesLevelIndex, TablesSplitAtTheMidpoints) {
    const LevelCase& c = GetParam();
    const TLevelIndex& table = c.table();
    int level = 0;
    for (int v = 0; v < 256; ++v) {
        // The guard keeps the last level from reading past the boundary list, so the last level
        // runs on to 255.
        if (level + 1 < static_cast<int>(c.firstOfLevel.size()) && v == c.firstOfLevel[level + 1]) ++level;
        ASSERT_EQ(table[v], level) << v;
    }
}

// Each boundary is the first input that rounds to the next level value. With 4 levels the values
// are 0, 85, 170 and 255, and the midpoint 42.5 makes 43 the first input of level 1.
INSTANTIATE_TEST_SUITE_P(
    Levels, FixedPalettesLevelIndex,
    ::testing::Values(
        LevelCase{"4 levels", []() -> const TLevelIndex& { return LevelIndexTables().LevelIndex4; },
                  {0, 43, 128, 213}},
        LevelCase{"6 levels", []() -> const TLevelIndex& { return LevelIndexTables().LevelIndex6; },
                  {0, 26, 77, 128, 179, 230}},
        LevelCase{"7 levels", []() -> const TLevelIndex& { return LevelIndexTables().LevelIndex7; },
                  {0, 22, 65, 107, 150, 192, 235}},
        LevelCase{"8 levels", []() -> const TLevelIndex& { return LevelIndexTables().LevelIndex8; },
                  {0, 19, 55, 92, 128, 165, 201, 238}}),
    NamedRow());

namespace {

// One single-pixel row: the colour written, the fixed method used, and the index and palette entry
// that pixel must get.
struct LevelEntryCase {
    const char* name;
    TReductionMethod method;
    TColor colour;
    int index;
    TRGBQuad entry;
};

// For Levels666 the index is red*36 + green*6 + blue over six levels each, so red 255 gives 5*36 =
// 180, and blue 26 reaches level 1, whose value is 51. Levels784 uses red*32 + green*4 + blue with
// 7, 8 and 4 levels. So (100, 150, 200) gives red level 2 (85), green level 4 (146) and blue level
// 2 (170), which is index 82.
std::vector<LevelEntryCase> LevelEntryRows() {
    return {
        {"Levels666 white", rmLevels666, clWhite, 215, Quad(255, 255, 255)},
        {"Levels666 black", rmLevels666, clBlack, 0, Quad(0, 0, 0)},
        {"Levels666 rgb 255 0 0", rmLevels666, RGBColor(255, 0, 0), 180, Quad(255, 0, 0)},
        {"Levels666 rgb 0 0 25", rmLevels666, RGBColor(0, 0, 25), 0, Quad(0, 0, 0)},
        {"Levels666 rgb 0 0 26", rmLevels666, RGBColor(0, 0, 26), 1, Quad(0, 0, 51)},
        {"Levels784 white", rmLevels784, clWhite, 223, Quad(255, 255, 255)},
        {"Levels784 black", rmLevels784, clBlack, 0, Quad(0, 0, 0)},
        {"Levels784 rgb 255 0 0", rmLevels784, RGBColor(255, 0, 0), 192, Quad(255, 0, 0)},
        // halfway: the lower level
        {"Levels784 rgb 64 0 0", rmLevels784, RGBColor(64, 0, 0), 32, Quad(43, 0, 0)},
        {"Levels784 rgb 0 64 0", rmLevels784, RGBColor(0, 64, 0), 8, Quad(0, 73, 0)},
        {"Levels784 rgb 100 150 200", rmLevels784, RGBColor(100, 150, 200), 2 * 32 + 4 * 4 + 2,
         Quad(85, 146, 170)},
        {"GrayRamp white", rmGrayRamp, clWhite, 255, Quad(255, 255, 255)},
        {"GrayRamp black", rmGrayRamp, clBlack, 0, Quad(0, 0, 0)},
        {"GrayRamp rgb 255 0 0", rmGrayRamp, RGBColor(255, 0, 0), 76, Quad(76, 76, 76)},
        {"GrayRamp rgb 0 255 0", rmGrayRamp, RGBColor(0, 255, 0), 149, Quad(149, 149, 149)},
        {"GrayRamp rgb 0 0 255", rmGrayRamp, RGBColor(0, 0, 255), 28, Quad(28, 28, 28)},
        // 1 x 1: red div 4
        {"ChannelMosaic rgb 200 100 50", rmChannelMosaic, RGBColor(200, 100, 50), 50, Quad(200, 0, 0)},
    };
}

class FixedPalettesPixel : public ::testing::TestWithParam<LevelEntryCase> {};

}  // namespace

// The palette entry is checked at the expected index, so a wrong index fails both checks.
TEST_P(FixedPalettesPixel, MapsToItsLevelEntry) {
    const LevelEntryCase& c = GetParam();
    TBitmap b(1, 1);
    b.SetPixel(0, 0, c.colour);
    Dib8 d = Reduce(b, c.method);
    EXPECT_EQ(d.Index(0, 0), c.index);
    EXPECT_EQ(d.Palette[c.index], c.entry);
}

INSTANTIATE_TEST_SUITE_P(Pixels, FixedPalettesPixel, ::testing::ValuesIn(LevelEntryRows()), NamedRow());

namespace {

// The palette size counted as defined, the value every later entry must hold, and the expected
// ClrImportant.
struct TableCase {
    const char* name;
    TReductionMethod method;
    int defined;
    TRGBQuad rest;
    std::uint32_t important;
};

class FixedPalettesTable : public ::testing::TestWithParam<TableCase> {};

}  // namespace

// The 2x2 bitmap is left blank because these palettes depend only on the method. The defined
// counts are 7*8*4 = 224, 6*6*6 = 216 and 3*64 = 192.
TEST_P(FixedPalettesTable, EntriesPastTheDefinedAndColoursImportant) {
    const TableCase& c = GetParam();
    TBitmap b(2, 2);
    Dib8 d = Reduce(b, c.method);
    EXPECT_EQ(d.ClrImportant, c.important);
    for (int i = 0; i < c.defined; ++i) EXPECT_EQ(d.Palette[i].rgbReserved, 0) << i;
    for (int i = c.defined; i < 256; ++i) EXPECT_EQ(d.Palette[i], c.rest) << i;
}

INSTANTIATE_TEST_SUITE_P(Methods, FixedPalettesTable,
                         ::testing::Values(TableCase{"levels784", rmLevels784, 224, Quad(128, 128, 128, 128), 224},
                                           TableCase{"levels666", rmLevels666, 216, Quad(128, 128, 128, 128), 216},
                                           TableCase{"mosaic", rmChannelMosaic, 192, Quad(0, 0, 0), 0}),
                         NamedRow());

// The mosaic holds three runs of 64 entries, one each for red, green and blue, with the value
// index*4. Entry 63 is red 252, and entry 64+10 is green 40.
TEST(FixedPalettes, MosaicAndGreyTables) {
    TBitmap b(2, 2);
    TDibPalette mosaic{};
    FillMosaicPalette(mosaic);
    EXPECT_EQ(mosaic[63], Quad(252, 0, 0));
    EXPECT_EQ(mosaic[64 + 10], Quad(0, 40, 0));
    EXPECT_EQ(mosaic[128 + 63], Quad(0, 0, 252));
    EXPECT_EQ(Reduce(b, rmGrayRamp).ClrImportant, 0u);
}

// The channel a pixel uses is (stored row + x) mod 3, with stored row 0 at the bottom (y = 2).
// White gives 255 div 4 = 63 in each run, which is index 63, 127 or 191. For example, x = 1 in the
// bottom row uses green and gets 127.
TEST(FixedPalettes, MosaicRunsAlongTheDiagonals) {
    TBitmap b(5, 3);  // white
    Dib8 d = Reduce(b, rmChannelMosaic);
    const int pattern[3] = {63, 127, 191};
    for (int stored = 0; stored < 3; ++stored)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.Index(x, 2 - stored), pattern[(stored + x) % 3]) << x << "," << stored;
}
