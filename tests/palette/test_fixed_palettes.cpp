// The level cubes, the grey ramp and the channel mosaic.
#include <gtest/gtest.h>

#include <string>

#include "PaletteTestUtil.h"
#include "palette/FixedPalettes.h"

TEST(FixedPalettes, LevelIndexTablesSplitAtTheMidpoints) {
    const TLevelIndexTables& t = LevelIndexTables();
    struct Case { const TLevelIndex* table; std::vector<int> firstOfLevel; };
    for (const Case& c : {Case{&t.LevelIndex4, {0, 43, 128, 213}},
                          Case{&t.LevelIndex6, {0, 26, 77, 128, 179, 230}},
                          Case{&t.LevelIndex7, {0, 22, 65, 107, 150, 192, 235}},
                          Case{&t.LevelIndex8, {0, 19, 55, 92, 128, 165, 201, 238}}}) {
        SCOPED_TRACE(c.firstOfLevel.size());
        int level = 0;
        for (int v = 0; v < 256; ++v) {
            if (level + 1 < static_cast<int>(c.firstOfLevel.size()) && v == c.firstOfLevel[level + 1]) ++level;
            ASSERT_EQ((*c.table)[v], level) << v;
        }
    }
}

TEST(FixedPalettes, PixelsMapToTheirLevelEntries) {
    struct Case { TReductionMethod method; TColor colour; int index; TRGBQuad entry; };
    const Case cases[] = {
        {rmLevels666, clWhite, 215, Quad(255, 255, 255)},
        {rmLevels666, clBlack, 0, Quad(0, 0, 0)},
        {rmLevels666, RGBColor(255, 0, 0), 180, Quad(255, 0, 0)},
        {rmLevels666, RGBColor(0, 0, 25), 0, Quad(0, 0, 0)},
        {rmLevels666, RGBColor(0, 0, 26), 1, Quad(0, 0, 51)},
        {rmLevels784, clWhite, 223, Quad(255, 255, 255)},
        {rmLevels784, clBlack, 0, Quad(0, 0, 0)},
        {rmLevels784, RGBColor(255, 0, 0), 192, Quad(255, 0, 0)},
        {rmLevels784, RGBColor(64, 0, 0), 32, Quad(43, 0, 0)},  // halfway: the lower level
        {rmLevels784, RGBColor(0, 64, 0), 8, Quad(0, 73, 0)},
        {rmLevels784, RGBColor(100, 150, 200), 2 * 32 + 4 * 4 + 2, Quad(85, 146, 170)},
        {rmGrayRamp, clWhite, 255, Quad(255, 255, 255)},
        {rmGrayRamp, clBlack, 0, Quad(0, 0, 0)},
        {rmGrayRamp, RGBColor(255, 0, 0), 76, Quad(76, 76, 76)},
        {rmGrayRamp, RGBColor(0, 255, 0), 149, Quad(149, 149, 149)},
        {rmGrayRamp, RGBColor(0, 0, 255), 28, Quad(28, 28, 28)},
        {rmChannelMosaic, RGBColor(200, 100, 50), 50, Quad(200, 0, 0)},  // 1 x 1: red div 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " colour " + std::to_string(c.colour));
        TBitmap b(1, 1);
        b.SetPixel(0, 0, c.colour);
        Dib8 d = Reduce(b, c.method);
        EXPECT_EQ(d.Index(0, 0), c.index);
        EXPECT_EQ(d.Palette[c.index], c.entry);
    }
}

TEST(FixedPalettes, TablesAndColoursImportant) {
    TBitmap b(2, 2);
    struct Case { TReductionMethod method; int defined; TRGBQuad rest; std::uint32_t important; };
    for (Case c : {Case{rmLevels784, 224, Quad(128, 128, 128, 128), 224},
                   Case{rmLevels666, 216, Quad(128, 128, 128, 128), 216},
                   Case{rmChannelMosaic, 192, Quad(0, 0, 0), 0}}) {
        SCOPED_TRACE(c.method);
        Dib8 d = Reduce(b, c.method);
        EXPECT_EQ(d.ClrImportant, c.important);
        for (int i = 0; i < c.defined; ++i) EXPECT_EQ(d.Palette[i].rgbReserved, 0) << i;
        for (int i = c.defined; i < 256; ++i) EXPECT_EQ(d.Palette[i], c.rest) << i;
    }
    TDibPalette mosaic{};
    FillMosaicPalette(mosaic);
    EXPECT_EQ(mosaic[63], Quad(252, 0, 0));
    EXPECT_EQ(mosaic[64 + 10], Quad(0, 40, 0));
    EXPECT_EQ(mosaic[128 + 63], Quad(0, 0, 252));
    EXPECT_EQ(Reduce(b, rmGrayRamp).ClrImportant, 0u);
}

TEST(FixedPalettes, MosaicRunsAlongTheDiagonals) {
    TBitmap b(5, 3);  // white
    Dib8 d = Reduce(b, rmChannelMosaic);
    const int pattern[3] = {63, 127, 191};
    for (int stored = 0; stored < 3; ++stored)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.Index(x, 2 - stored), pattern[(stored + x) % 3]) << x << "," << stored;
}
