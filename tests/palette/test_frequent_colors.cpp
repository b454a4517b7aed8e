// Most frequent colours: palette order, grey filler, nearest mapping, mask
// coarsening, checked against a plain model on varied pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "PaletteTestUtil.h"
#include "palette/Histogram.h"

namespace {

// Filler expected in every palette entry beyond the colours found.
const TRGBQuad Grey = Quad(128, 128, 128);

// Stored 24-bit rows of a picture given top-down.
struct Rows24 {
    TBitmapInfoHeader header;
    std::vector<std::uint8_t> bytes;
};
// The capture is a 24-bit DIB file: the info header starts after the 14-byte file header, and the
// padded rows start at offset 54.
Rows24 StoredRows(const std::vector<std::vector<TColor>>& picture) {
    TBitmap b = MakeBitmap(picture);
    std::vector<std::uint8_t> cap = CaptureDib(&b, rf24Bit);
    return {TBitmapInfoHeader::ReadFrom(cap.data() + 14), std::vector<std::uint8_t>(cap.begin() + 54, cap.end())};
}

// The method restated with ordinary containers: entries in order of first
// appearance, counts, masks coarsened until at most 2049 colours remain.
struct ModelResult {
    TDibPalette palette{};
    std::vector<std::uint8_t> indexes;  // stored order, no filler
};
// Rebuilds the frequent-colours result by brute force so the hashed version can be compared entry
// for entry and pixel for pixel.
ModelResult Model(const TBitmap& b, int wanted) {
    const int w = b.Width(), h = b.Height();
    std::vector<std::uint32_t> px;  // stored order: bottom row first
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            TColor c = b.Pixel(x, y);
            px.push_back((std::uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    int rm = 255, gm = 255, bm = 255;
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, int> entry;
    std::vector<int> count;
    // The masks are captured by reference, so each pass of the loop applies the masks coarsened so
    // far.
    auto mask = [&](std::uint32_t c) { return c & ((std::uint32_t(rm) << 16) | (gm << 8) | bm); };
    for (;;) {
        order.clear();
        entry.clear();
        count.clear();
        for (std::uint32_t c : px) {
            // Only the first appearance of a masked colour creates an entry, so order records
            // first-met order in stored (bottom-up) pixel order.
            auto [it, fresh] = entry.emplace(mask(c), static_cast<int>(order.size()));
            if (fresh) {
                order.push_back(mask(c));
                count.push_back(0);
            }
            ++count[it->second];
        }
        // Coarsening order: starting from 255/255/255, blue drops its lowest bit first, then red,
        // then green, and the cycle repeats. So twelve steps give F0/F0/F0 and the thirteenth
        // gives blue E0.
        if (order.size() <= 2049) break;
        if (rm < gm) gm = (gm << 1) & 255;
        else if (rm > bm) rm = (rm << 1) & 255;
        else bm = (bm << 1) & 255;
    }
    ModelResult r;
    std::vector<int> byCount(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) byCount[i] = static_cast<int>(i);
    // The stable sort keeps first-met order among equal counts, so ties favour the colour met
    // earlier.
    std::stable_sort(byCount.begin(), byCount.end(), [&](int a, int b2) { return count[a] > count[b2]; });
    std::vector<int> index(order.size(), -1);
    // When fewer colours exist than wanted, every colour gets an entry and the rest stay Grey.
    const int taken = std::min<int>(wanted, static_cast<int>(order.size()));
    for (int i = 0; i < 256; ++i) r.palette[i] = Grey;
    for (int i = 0; i < taken; ++i) {
        std::uint32_t c = order[byCount[i]];
        r.palette[i] = Quad(c >> 16, (c >> 8) & 255, c & 255);
        index[byCount[i]] = i;
    }
    for (std::size_t e = 0; e < order.size(); ++e) {
        if (index[e] >= 0) continue;
        // Each colour left out maps to the entry with the least squared RGB distance. The strict
        // comparison keeps the lowest index on a tie.
        long best = -1;
        for (int i = 0; i < wanted; ++i) {
            long dr = int(order[e] >> 16) - r.palette[i].rgbRed, dg = int((order[e] >> 8) & 255) - r.palette[i].rgbGreen,
                 db = int(order[e] & 255) - r.palette[i].rgbBlue;
            long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) best = d, index[e] = i;
        }
    }
    // Each pixel takes the index of its masked colour, so merged colours share one index.
    for (std::uint32_t c : px) r.indexes.push_back(static_cast<std::uint8_t>(index[entry[mask(c)]]));
    return r;
}

}  // namespace

// A single colour fills entry 0 only, and ClrImportant is expected to stay zero.
TEST(FrequentColors, OneColour) {
    TBitmap b(3, 2);
    b.Fill(RGBColor(10, 20, 30));
    Dib8 d = Reduce(b, rmFrequentColors);
    EXPECT_EQ(d.Palette[0], Quad(10, 20, 30));
    for (int i = 1; i < 256; ++i) EXPECT_EQ(d.Palette[i], Grey) << i;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(d.Index(x, y), 0);
    EXPECT_EQ(d.ClrImportant, 0u);
}

// Counts are D 5, B 3, C 3 and E 1. The bottom row is stored first, then the middle row, where C
// comes before B. With four colours every pixel maps back to its exact colour.
TEST(FrequentColors, OrderByCountThenFirstMetFromTheBottomRow) {
    const TColor B = RGBColor(0, 0, 200), C = RGBColor(200, 0, 0), D = RGBColor(0, 200, 0), E = RGBColor(9, 9, 9);
    // B and C three pixels each, C met first in the bottom row; E once, at the top.
    TBitmap b = MakeBitmap({{B, C, D, E},
                            {C, B, C, B},
                            {D, D, D, D}});
    Dib8 d = Reduce(b, rmFrequentColors);
    EXPECT_EQ(d.Palette[0], Quad(0, 200, 0));  // D: 5 pixels
    EXPECT_EQ(d.Palette[1], Quad(200, 0, 0));  // C before B
    EXPECT_EQ(d.Palette[2], Quad(0, 0, 200));
    EXPECT_EQ(d.Palette[3], Quad(9, 9, 9));
    for (int i = 4; i < 256; ++i) EXPECT_EQ(d.Palette[i], Grey) << i;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Color(x, y), b.Pixel(x, y)) << x << "," << y;
}

// X has 3 pixels and Y has 2, so with two wanted entries Tie (50) lies at distance 50 from both
// and takes index 0, while NearY goes to Y at index 1. The 7-pixel row pads to 8 bytes.
TEST(FrequentColors, LeftOutColoursTakeTheNearestLowestIndexOnATie) {
    const TColor X = RGBColor(0, 0, 0), Y = RGBColor(0, 0, 100), Tie = RGBColor(0, 0, 50), NearY = RGBColor(0, 0, 60);
    Rows24 r = StoredRows({{X, X, X, Y, Y, Tie, NearY}});
    TDibPalette pal{};
    std::vector<std::uint8_t> out(8, 0xEE);
    ReduceToFrequentColors(r.header, pal, r.bytes.data(), 255, 255, 255, 2, out.data());
    EXPECT_EQ(pal[0], Quad(0, 0, 0));
    EXPECT_EQ(pal[1], Quad(0, 0, 100));
    for (int i = 2; i < 256; ++i) EXPECT_EQ(pal[i], Grey) << i;  // none of the left-out colours
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 1, 0xEE}));  // filler untouched

    // 257 colours into 256 entries: the single leftover finds its neighbour.
    TBitmap b(257, 2);
    for (int x = 0; x < 256; ++x) {
        b.SetPixel(x, 0, RGBColor(x, 0, 0));
        b.SetPixel(x, 1, RGBColor(x, 0, 0));
    }
    b.SetPixel(256, 0, RGBColor(0, 1, 0));
    b.SetPixel(256, 1, RGBColor(200, 0, 0));
    Dib8 d = Reduce(b, rmFrequentColors);
    EXPECT_EQ(d.Palette[0], Quad(200, 0, 0));  // three pixels
    EXPECT_EQ(d.Palette[1], Quad(0, 0, 0));    // then two each, bottom row left to right
    EXPECT_EQ(d.Palette[200], Quad(199, 0, 0));
    EXPECT_EQ(d.Palette[255], Quad(255, 0, 0));
    EXPECT_EQ(d.Index(256, 0), 1);  // (0, 1, 0) left out, nearest black
}

class FrequentColorsTableSize : public ::testing::TestWithParam<int> {};

// Colours are distinct by red x&255 and green x>>8. Counting succeeds only for 2049 colours, yet
// the table ends with 2049 entries either way.
TEST_P(FrequentColorsTableSize, HoldsExactly2049Colours) {
    const int n = GetParam();
    TBitmap b(n, 1);
    for (int x = 0; x < n; ++x) b.SetPixel(x, 0, RGBColor(x & 255, x >> 8, 7));
    std::vector<std::uint8_t> cap = CaptureDib(&b, rf24Bit);
    auto h = NewColorHistogram(255, 255, 255);
    EXPECT_EQ(CountColors(*h, TBitmapInfoHeader::ReadFrom(cap.data() + 14), cap.data() + 54), n == 2049) << n;
    EXPECT_EQ(h->EntryCount, 2049);
}

INSTANTIATE_TEST_SUITE_P(Colours, FrequentColorsTableSize, ::testing::Values(2049, 2050),
                         [](const auto& info) { return std::to_string(info.param) + "Colours"; });

// 64*40 = 2560 pixels, so 510 stay the white background, giving 2051 distinct colours. Dropping
// the lowest blue bit merges pairs, and white, masked to blue 254, is the most frequent colour.
// Pixel (63, 39) is background.
TEST(FrequentColors, TooManyColoursDropBlueFirst) {
    // 2050 colours that differ in their lowest blue bit, plus a white background.
    TBitmap b(64, 40);
    for (int k = 0; k < 2050; ++k) b.SetPixel(k % 64, k / 64, RGBColor(0, k >> 8, k & 255));
    Dib8 d = Reduce(b, rmFrequentColors);
    EXPECT_EQ(d.Palette[0], Quad(255, 255, 254));  // white, masked
    EXPECT_EQ(d.Index(63, 39), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(d.Palette[i].rgbBlue & 1, 0) << i;

    // Noise of 10,000 colours fits only at red 0xF0, green 0xF0, blue 0xE0.
    TestRng rng(42);
    TBitmap noise(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) noise.SetPixel(x, y, static_cast<TColor>(rng.Next() & 0xFFFFFF));
    Dib8 n = Reduce(noise, rmFrequentColors);
    // OR-ing all entries shows the highest bit each mask still keeps, proving the coarsening
    // stopped at those masks: 16*16*8 = 2048 cells fit the limit.
    int orR = 0, orG = 0, orB = 0;
    for (const TRGBQuad& q : n.Palette) {
        EXPECT_EQ(q.rgbRed & 0x0F, 0);
        EXPECT_EQ(q.rgbGreen & 0x0F, 0);
        EXPECT_EQ(q.rgbBlue & 0x1F, 0);
        orR |= q.rgbRed, orG |= q.rgbGreen, orB |= q.rgbBlue;
    }
    EXPECT_EQ(orR, 0xF0);
    EXPECT_EQ(orG, 0xF0);
    EXPECT_EQ(orB, 0xE0);
}

// The hash table, its probing, the run shortcut and the cell table against
// the plain model.
namespace {

// colours 0 draws a noisy gradient, 1<<24 gives every pixel a fresh random colour, and wanted
// limits the palette so that leftover mapping is exercised.
struct ModelCase {
    int w, h, colours;
    std::uint32_t seed;
    int wanted;
};

class FrequentColorsModel : public ::testing::TestWithParam<ModelCase> {};

}  // namespace

// Source and destination are the same buffer, so the reduction runs in place. The output is read
// back at 8-bit row stride from offset 54, in stored order, matching the model's indexes.
TEST_P(FrequentColorsModel, AgreesWithAPlainModel) {
    const ModelCase& c = GetParam();
    TestRng rng(c.seed);
    std::vector<TColor> colours;
    // Clamping keeps at least one colour, so colours[i] stays valid in the gradient and all-random
    // modes, which still draw i.
    for (int i = 0; i < std::clamp(c.colours, 1, 5000); ++i) colours.push_back(static_cast<TColor>(rng.Next() & 0xFFFFFF));
    TBitmap b(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Runs and repeats as well as singles, skewed towards the first colours.
            int i = rng.Below(4) == 0 ? 0 : rng.Below(1 + rng.Below(static_cast<int>(colours.size())));
            if (c.colours == 0)  // gradients with noise, as in a photo
                b.SetPixel(x, y, RGBColor(std::clamp(255 * x / c.w + rng.Below(9) - 4, 0, 255),
                                          std::clamp(255 * y / c.h + rng.Below(9) - 4, 0, 255),
                                          std::clamp(128 + (x - y) / 2 + rng.Below(9) - 4, 0, 255)));
            else
                b.SetPixel(x, y, c.colours == (1 << 24) ? static_cast<TColor>(rng.Next() & 0xFFFFFF) : colours[i]);
        }
    std::vector<std::uint8_t> cap = CaptureDib(&b, rf24Bit);
    const TBitmapInfoHeader header = TBitmapInfoHeader::ReadFrom(cap.data() + 14);
    TDibPalette pal{};
    ReduceToFrequentColors(header, pal, cap.data() + 54, 255, 255, 255, c.wanted, cap.data() + 54);
    ModelResult m = Model(b, c.wanted);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(pal[i], m.palette[i]) << i;
    const int stride = DibRowBytes(c.w, 8);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) ASSERT_EQ(cap[54 + y * stride + x], m.indexes[y * c.w + x]) << x << "," << y;
}

// 2100 colours force coarsening past the 2049 limit, and the rows with wanted 17 and 1 leave
// colours out to map to their nearest entries.
INSTANTIATE_TEST_SUITE_P(Pictures, FrequentColorsModel,
                         ::testing::Values(ModelCase{17, 9, 40, 1, 256}, ModelCase{33, 31, 700, 2, 256},
                                           ModelCase{61, 47, 2100, 3, 256}, ModelCase{97, 61, 1 << 24, 4, 256},
                                           ModelCase{40, 30, 300, 5, 17}, ModelCase{301, 203, 0, 7, 256},
                                           ModelCase{5, 3, 6, 6, 1}),
                         [](const auto& info) {
                             const ModelCase& c = info.param;
                             return std::to_string(c.w) + "x" + std::to_string(c.h) + "_Seed" + std::to_string(c.seed);
                         });
