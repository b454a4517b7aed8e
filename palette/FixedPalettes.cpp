// The four methods whose palette does not depend on the image: two level
// cubes, the channel mosaic and the grey ramp.
#include "palette/FixedPalettes.h"

#include <cstdlib>
#include <cstring>

#include "palette/ColorReduce.h"

// Only a strictly smaller distance replaces the best, so a tie keeps the lower index: with Levels8
// the value 18 lies 18 from both 0 and 36 and gets index 0.
int NearestLevel(int value, const std::uint8_t* levels, int last) {
    int best = 0;
    int bestDist = std::abs(value - levels[0]);
    for (int i = 1; i <= last; ++i) {
        int d = std::abs(value - levels[i]);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// Each table maps a channel value 0..255 to its nearest level's index, so the row mappers make one
// look-up a channel instead of a search.
void BuildLevelTables(TLevelIndexTables& t) {
    for (int v = 0; v < 256; ++v) {
        t.LevelIndex4[v] = static_cast<std::uint8_t>(NearestLevel(v, Levels4.data(), 3));
        t.LevelIndex6[v] = static_cast<std::uint8_t>(NearestLevel(v, Levels6.data(), 5));
        t.LevelIndex7[v] = static_cast<std::uint8_t>(NearestLevel(v, Levels7.data(), 6));
        t.LevelIndex8[v] = static_cast<std::uint8_t>(NearestLevel(v, Levels8.data(), 7));
    }
}

// The language initialises the function-local static once, on the first call, even across threads;
// every caller gets a reference to that one object.
const TLevelIndexTables& LevelIndexTables() {
    static const TLevelIndexTables tables = [] {
        TLevelIndexTables t;
        BuildLevelTables(t);
        return t;
    }();
    return tables;
}

namespace {
// Builds the tables while the program starts, before any conversion.
const TLevelIndexTables& startupTables = LevelIndexTables();

void Set(TRGBQuad& q, int r, int g, int b, int reserved = 0) {
    q.rgbRed = static_cast<std::uint8_t>(r);
    q.rgbGreen = static_cast<std::uint8_t>(g);
    q.rgbBlue = static_cast<std::uint8_t>(b);
    q.rgbReserved = static_cast<std::uint8_t>(reserved);
}
}  // namespace

// Input rows are 24-bit and output rows bitsOut bits a pixel, each with the length DibRowBytes
// gives; the mappers here write only dst[0..width-1] of each row.
void MapRows(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8, TRowMapper rowMapper,
             int bitsOut) {
    const int w = header.biWidth, h = header.biHeight;
    const std::size_t in = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::size_t out = static_cast<std::size_t>(DibRowBytes(w, bitsOut));
    for (int y = 0; y < h; ++y) rowMapper(rows24 + y * in, rows8 + y * out, w);
}

// All 256 entries are first grey 128 with reserved 128; the 7 x 8 x 4 cube then fills indices
// 0..223, since 32 * 6 + 4 * 7 + 3 = 223, leaving 224..255 grey.
void FillLevels784Palette(TDibPalette& palette) {
    for (auto& q : palette) Set(q, 128, 128, 128, 128);
    for (int r = 0; r < 7; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) Set(palette[32 * r + 4 * g + b], Levels7[r], Levels8[g], Levels4[b]);
}

// Six levels a channel give 216 colours at 0..215 (36 * 5 + 6 * 5 + 5 = 215); the rest stay grey.
void FillLevels666Palette(TDibPalette& palette) {
    for (auto& q : palette) Set(q, 128, 128, 128, 128);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) Set(palette[36 * r + 6 * g + b], Levels6[r], Levels6[g], Levels6[b]);
}

// Pixels are stored blue, green, red. For red 200, green 100, blue 30 the tables give indices 5
// (213), 3 (109) and 0 (0), so the pixel maps to 32 * 5 + 4 * 3 = 172, the same layout
// FillLevels784Palette uses.
void MapRowLevels784(const std::uint8_t* src, std::uint8_t* dst, int width) {
    const TLevelIndexTables& t = LevelIndexTables();
    for (int x = 0; x < width; ++x, src += 3) {
        const std::uint8_t b = src[0], g = src[1], r = src[2];
        dst[x] = static_cast<std::uint8_t>(32 * t.LevelIndex7[r] + 4 * t.LevelIndex8[g] + t.LevelIndex4[b]);
    }
}

// For red 200, green 100, blue 30 the nearest levels are 204, 102 and 51, indices 4, 2 and 1,
// giving 36 * 4 + 6 * 2 + 1 = 157.
void MapRowLevels666(const std::uint8_t* src, std::uint8_t* dst, int width) {
    const TLevelIndexTables& t = LevelIndexTables();
    for (int x = 0; x < width; ++x, src += 3) {
        const std::uint8_t b = src[0], g = src[1], r = src[2];
        dst[x] = static_cast<std::uint8_t>(36 * t.LevelIndex6[r] + 6 * t.LevelIndex6[g] + t.LevelIndex6[b]);
    }
}

void ReduceToLevels784(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8) {
    MapRows(header, rows24, rows8, MapRowLevels784, 8);
}

void ReduceToLevels666(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8) {
    MapRows(header, rows24, rows8, MapRowLevels666, 8);
}

void FillGrayPalette(TDibPalette& palette) {
    for (int i = 0; i < 256; ++i) Set(palette[i], i, i, i);
}

namespace {
// The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps white at 255; red 200, green
// 100, blue 30 gives 31270 >> 8 = 122.
void MapRowGray(const std::uint8_t* src, std::uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = static_cast<std::uint8_t>((77 * src[2] + 150 * src[1] + 29 * src[0]) >> 8);
}
}  // namespace

void ReduceToGray(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8) {
    MapRows(header, rows24, rows8, MapRowGray, 8);
}

// Indices 0..63 form a red ramp, 64..127 a green one and 128..191 a blue one, each in steps of 4
// up to 252; 192..255 stay black.
void FillMosaicPalette(TDibPalette& palette) {
    for (auto& q : palette) Set(q, 0, 0, 0);
    for (int i = 0; i < 64; ++i) {
        Set(palette[i], 4 * i, 0, 0);
        Set(palette[64 + i], 0, 4 * i, 0);
        Set(palette[128 + i], 0, 0, 4 * i);
    }
}

void ReduceToMosaic(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8) {
    // The channel a pixel keeps runs along the diagonals: (row + column) mod 3.
    const int w = header.biWidth, h = header.biHeight;
    const std::size_t in = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::size_t out = static_cast<std::size_t>(DibRowBytes(w, 8));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = rows24 + y * in;
        std::uint8_t* dst = rows8 + y * out;
        // Starting at y mod 3 and stepping k with x keeps k equal to (x + y) mod 3 without a
        // division a pixel.
        int k = y % 3;
        for (int x = 0; x < w; ++x, src += 3) {
            const std::uint8_t b = src[0], g = src[1], r = src[2];
            // The kept channel is quartered into 0..63 and offset into its ramp: at row 1, column
            // 1 k is 2, so blue 30 becomes 128 + 7 = 135.
            dst[x] = static_cast<std::uint8_t>(k == 0 ? r / 4 : k == 1 ? 64 + g / 4 : 128 + b / 4);
            if (++k == 3) k = 0;
        }
    }
}
