// Median cut: box means, split order, the sort's handling of equal keys and
// the box invariants after many splits.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "PaletteTestUtil.h"
#include "palette/MedianCut.h"
#include "TestRows.h"

namespace {

struct OneColourCase {
    const char* name;
    TColor colour;
    TRGBQuad entry;
};

class MedianCutOneColour : public ::testing::TestWithParam<OneColourCase> {};

}  // namespace

// A single cell becomes one box whose entry is each channel's nibble*16+15, except the lowest
// cell, which gives black. So (16, 0, 0) gives (31, 15, 15), and (15, 15, 15) gives black. Entries
// past the one box stay zero.
TEST_P(MedianCutOneColour, IsOneBoxAtTheCellsTopEnd) {
    const OneColourCase& c = GetParam();
    TBitmap b(3, 2);
    b.Fill(c.colour);
    Dib8 d = Reduce(b, rmMedianCut);
    EXPECT_EQ(d.ClrImportant, 1u);
    EXPECT_EQ(d.Palette[0], c.entry) << std::hex << c.colour;
    for (int i = 1; i < 256; ++i) EXPECT_EQ(d.Palette[i], Quad(0, 0, 0)) << i;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(d.Index(x, y), 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, MedianCutOneColour,
                         ::testing::Values(OneColourCase{"white", clWhite, Quad(255, 255, 255)},
                                           OneColourCase{"red", RGBColor(255, 0, 0), Quad(255, 15, 15)},
                                           OneColourCase{"black", clBlack, Quad(0, 0, 0)},
                                           OneColourCase{"top of the lowest cell", RGBColor(15, 15, 15), Quad(0, 0, 0)},
                                           OneColourCase{"bottom of the second red cell", RGBColor(16, 0, 0),
                                                         Quad(31, 15, 15)}),
                         NamedRow());

// Red nibbles 15 and 0: the blue pixel's cell has the lower red, so it becomes entry 0 as (15, 15,
// 255), and the red pixel maps to index 1.
TEST(MedianCut, TwoCellsSplitAlongRed) {
    // Red nibbles differ: the lower red goes first.
    TBitmap a = MakeBitmap({{RGBColor(255, 0, 0), RGBColor(0, 0, 255)}});
    Dib8 d = Reduce(a, rmMedianCut);
    EXPECT_EQ(d.ClrImportant, 2u);
    EXPECT_EQ(d.Palette[0], Quad(15, 15, 255));
    EXPECT_EQ(d.Palette[1], Quad(255, 15, 15));
    EXPECT_EQ(d.Index(0, 0), 1);
    EXPECT_EQ(d.Index(1, 0), 0);

    // Equal red nibbles still split along red; the insertion sort puts the
    // later of two equal keys in front, so the green cell (number 240) comes
    // before the blue one (number 15).
    TBitmap b = MakeBitmap({{RGBColor(0, 0, 255), RGBColor(0, 255, 0)}});
    d = Reduce(b, rmMedianCut);
    EXPECT_EQ(d.Palette[0], Quad(15, 255, 15));
    EXPECT_EQ(d.Palette[1], Quad(15, 15, 255));
    EXPECT_EQ(d.Index(0, 0), 1);
    EXPECT_EQ(d.Index(1, 0), 0);
}

// Only one box is requested, so its entry averages the two occupied cells' values: black (0, 0, 0)
// and (255, 15, 15). That gives (255/2, 15/2, 15/2) = (127, 7, 7).
TEST(MedianCut, EntryIsThePlainMeanOfItsCells) {
    TBitmap b(1001, 1);
    b.Fill(clBlack);
    b.SetPixel(1000, 0, RGBColor(255, 0, 0));
    std::vector<std::uint8_t> cap = CaptureDib(&b, rf24Bit);
    const TBitmapInfoHeader header = TBitmapInfoHeader::ReadFrom(cap.data() + 14);
    TDibPalette pal{};
    int colors = 1;
    ReduceByMedianCut(header, cap.data() + 54, cap.data() + 54, pal, colors);
    EXPECT_EQ(colors, 1);
    EXPECT_EQ(pal[0], Quad(127, 7, 7));  // not weighted by the thousand black pixels
    // The whole index area is cleared, filler included.
    for (std::size_t i = 0; i < std::size_t(DibRowBytes(1001, 8)); ++i) ASSERT_EQ(cap[54 + i], 0) << i;
}

// Cells are multiples of 27 below 150, at most 4023, so at most 150 cells are occupied and each
// gets its own box. Each pixel then maps to its cell's top end. A channel OR 15 of at most 16
// means a zero nibble, so all three zero marks the lowest cell, which maps to black.
TEST(MedianCut, EachOccupiedCellIsItsOwnBoxUpTo256) {
    TestRng rng(9);
    TBitmap b(50, 40);
    std::set<int> cells;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            int cell = rng.Below(150) * 27;  // spread over the 4096 cells
            cells.insert(cell);
            b.SetPixel(x, y, RGBColor((cell >> 8) * 16 + rng.Below(16), ((cell >> 4) & 15) * 16 + rng.Below(16),
                                      (cell & 15) * 16 + rng.Below(16)));
        }
    Dib8 d = Reduce(b, rmMedianCut);
    EXPECT_EQ(d.ClrImportant, cells.size());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            TColor c = b.Pixel(x, y);
            int r = GetRValue(c) | 15, g = GetGValue(c) | 15, bl = GetBValue(c) | 15;
            if (r <= 16 && g <= 16 && bl <= 16) r = g = bl = 0;
            ASSERT_EQ(d.Color(x, y), RGBColor(r, g, bl)) << x << "," << y;
        }
}

class MedianCutSort : public ::testing::TestWithParam<std::tuple<int, int>> {};

namespace {
std::string ChannelName(int channel) { return channel == 0 ? "Red" : channel == 1 ? "Green" : "Blue"; }
}  // namespace

// Each cell has equal nibbles in all channels. Because 37 is odd and 4096 a power of two,
// (i*37)%4096 gives n distinct cells. The sort must return a permutation that ascends in the
// chosen channel.
TEST_P(MedianCutSort, CellsAscendingAndNoneLost) {
    const auto [n, channel] = GetParam();
    std::vector<ColorCell> cells(4096);
    TestRng rng(3);
    for (auto& c : cells) c.Red = c.Green = c.Blue = static_cast<std::uint8_t>(rng.Below(16));
    std::vector<ColorCell*> list;
    for (int i = 0; i < n; ++i) list.push_back(&cells[(i * 37) % 4096]);
    std::multiset<ColorCell*> before(list.begin(), list.end());
    SortCells(list.data(), n, channel);
    EXPECT_EQ(std::multiset<ColorCell*>(list.begin(), list.end()), before);
    for (int i = 1; i < n; ++i) ASSERT_LE(list[i - 1]->Nibble(channel), list[i]->Nibble(channel)) << n;
}

// Counts 7, 8 and 9 straddle the size below which equal keys come out reversed. 0 and 1 cover the
// empty and single-entry cases.
INSTANTIATE_TEST_SUITE_P(CountsAndChannels, MedianCutSort,
                         ::testing::Combine(::testing::Values(0, 1, 2, 7, 8, 9, 31, 500, 4096),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "Cells_" +
                                    ChannelName(std::get<1>(info.param));
                         });

// Five default cells have equal keys, and the sort returns them in exactly reverse order.
TEST(MedianCut, SortCellsEqualKeysReversedBelowEight) {
    std::vector<ColorCell> same(5);
    std::vector<ColorCell*> list;
    for (auto& c : same) list.push_back(&c);
    SortCells(list.data(), 5, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], &same[4 - i]);
}

// One box starts with every occupied cell, about a third of the 4096, each with 1 to 50 pixels.
// Cell n has the nibbles red n>>8, green (n>>4)&15 and blue n&15.
TEST(MedianCut, SplitsKeepTheBoxInvariants) {
    std::vector<ColorCell> cells(4096);
    TestRng rng(17);
    std::int32_t total = 0;
    std::vector<ColorBox> boxes(256);
    for (auto& b : boxes) b.Extent = {255, 255, 255};
    // Appending through a pointer-to-pointer links the cells in cell order without treating the
    // head separately.
    ColorCell** tail = &boxes[0].First;
    for (int n = 0; n < 4096; ++n) {
        ColorCell& c = cells[n];
        c.Red = static_cast<std::uint8_t>(n >> 8);
        c.Green = static_cast<std::uint8_t>((n >> 4) & 15);
        c.Blue = static_cast<std::uint8_t>(n & 15);
        c.PixelCount = rng.Below(3) == 0 ? 1 + rng.Below(50) : 0;
        if (!c.PixelCount) continue;
        total += c.PixelCount;
        *tail = &c;
        tail = &c.Next;
        ++boxes[0].CellCount;
    }
    boxes[0].PixelCount = total;
    std::vector<ColorCell*> sortList(4096);

    int count = 1;
    // After one split only the red extent narrows: box 0 keeps green 255, and box 1 keeps blue
    // 255.
    SplitBoxes(boxes.data(), 2, count, sortList.data());
    ASSERT_EQ(count, 2);
    EXPECT_GT(boxes[1].Lower[0], 0);  // the first split is along red
    EXPECT_EQ(boxes[0].Extent[1], 255);
    EXPECT_EQ(boxes[1].Extent[2], 255);

    // Splitting continues up to 256 boxes. Every occupied cell must then lie in exactly one box,
    // within that box's Lower..Lower+Extent range in each channel, with the cell and pixel counts
    // matching.
    SplitBoxes(boxes.data(), 256, count, sortList.data());
    ASSERT_EQ(count, 256);
    std::set<ColorCell*> seen;
    for (int k = 0; k < count; ++k) {
        int n = 0, pixels = 0;
        for (ColorCell* c = boxes[k].First; c; c = c->Next) {
            EXPECT_TRUE(seen.insert(c).second) << "cell in two boxes";
            ++n;
            pixels += c->PixelCount;
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_GE(c->Nibble(ch) * 16, boxes[k].Lower[ch]) << k;
                EXPECT_LE(c->Nibble(ch) * 16, boxes[k].Lower[ch] + boxes[k].Extent[ch]) << k;
            }
        }
        EXPECT_GE(n, 1);
        EXPECT_EQ(n, boxes[k].CellCount) << k;
        EXPECT_EQ(pixels, boxes[k].PixelCount) << k;
    }
    std::size_t occupied = 0;
    for (auto& c : cells) occupied += c.PixelCount > 0;
    EXPECT_EQ(seen.size(), occupied);
}
