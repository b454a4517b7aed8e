// LZW decoder and interlaced row order, on hand-made image data blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/GifImageData.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/Types.h"
#include "test_bit_packer.h"
#include "TestRows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Code size byte, the data in sub-blocks of at most `chunk` bytes, and
// (when asked) the terminator.
Bytes Block(int codeSize, const Bytes& data, bool terminator = true, std::size_t chunk = 255) {
    Bytes b{static_cast<std::uint8_t>(codeSize)};
    for (std::size_t i = 0; i < data.size(); i += chunk) {
        std::size_t n = std::min(chunk, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    if (terminator) b.push_back(0);
    return b;
}

// A stream of (code, width) pairs packed into a block.
Bytes Codes(int codeSize, const std::vector<std::pair<unsigned, int>>& codes, bool terminator = true) {
    TestBitPacker p;
    for (auto [c, w] : codes) p.Put(c, w);
    return Block(codeSize, p.Finish(), terminator);
}

struct Decoded {
    std::vector<std::uint8_t> pixels;  // stored rows, bottom-up
    bool damaged = false;
    int rowBytes = 0;
    int height = 0;
    // Row r counted from the top.
    const std::uint8_t* Row(int r) const { return pixels.data() + static_cast<std::size_t>(height - 1 - r) * rowBytes; }
};

Decoded Decode(const Bytes& block, int width, int height, int bitCount = 8, bool interlaced = false,
               int colorBits = 8, const TGifProgress& progress = {}, bool tolerate = true) {
    TMemoryStream s(block);
    Decoded d;
    d.rowBytes = DibRowBytes(width, bitCount);
    d.height = height;
    // Not cleared: every byte is the decoder's to write, zero where the data stops.
    d.pixels.assign(static_cast<std::size_t>(d.rowBytes) * height, 0xA5);
    d.damaged = DecodeImageData(s, TGifRows{width, height, bitCount}, interlaced, progress, d.pixels.data(),
                                colorBits, tolerate);
    return d;
}

// The first `count` pixels of an 8-bit decode in row order (top row first).
std::vector<int> Pixels8(const Decoded& d, int width, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(d.Row(i / width)[i % width]);
    return v;
}

}  // namespace

class NextInterlacedRowHeight : public ::testing::TestWithParam<int> {};

TEST_P(NextInterlacedRowHeight, VisitsEveryRowOnceInPassOrder) {
    const int height = GetParam();
    // Expected orders: pass 0 rows 0,8,..; pass 1 rows 4,12,..; pass 2 rows 2,6,..; pass 3 rows 1,3,..
    std::vector<int> expected;
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int r = first; r < height; r += step) expected.push_back(r);
    std::vector<int> got;
    int pass = 0;
    for (int r = 0; r < height && got.size() <= static_cast<std::size_t>(height); r = NextInterlacedRow(r, height, pass))
        got.push_back(r);
    EXPECT_EQ(got, expected) << "height " << height;
}

INSTANTIATE_TEST_SUITE_P(Heights, NextInterlacedRowHeight, ::testing::Values(1, 2, 3, 4, 5, 8, 9, 17, 100),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

TEST(NextInterlacedRow, FiveRowsStepByStep) {
    int pass = 0;
    int r = 0;
    std::vector<int> five{0};
    while ((r = NextInterlacedRow(r, 5, pass)) < 5) five.push_back(r);
    EXPECT_EQ(five, (std::vector<int>{0, 4, 2, 1, 3}));
}

TEST(LzwDecoder, SinglePixelFromTheEncoder) {
    // Code size 8; codes clear 256, pixel 0, end 257 in 9 bits: 00 01 04 04.
    auto d = Decode({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}, 1, 1);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(d.pixels[0], 0);
}

TEST(LzwDecoder, CodeEqualToNextFreeIsPreviousStringPlusItsFirstPixel) {
    // m=2: clear 4, pixel 1, code 6 (not yet in the table: "1"+"1"), pixel 2 (entry 7 = "1 1 2",
    // codes grow to 4 bits), code 7, end 5.
    auto block = Codes(2, {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {7, 4}, {5, 4}});
    auto d = Decode(block, 8, 1);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(Pixels8(d, 8, 8), (std::vector<int>{1, 1, 1, 2, 1, 1, 2, 0}));
}

TEST(LzwDecoder, FullTableStaysTwelveBitsUntilClear) {
    // m=2; literal codes only, widths following the table growth. After 4096
    // entries further codes stay 12 bits; code 4095 (the last entry) still
    // means the pair it was given; then a clear brings back 3-bit codes.
    TestBitPacker p;
    std::vector<int> expected;
    int width = 3;
    unsigned nextFree = 6;
    p.Put(4, width);
    int prev = -1;
    int last = -1, beforeLast = -1;
    for (int i = 0; nextFree < 4096; ++i) {
        int px = (i * 7 + i / 5) & 3;
        p.Put(static_cast<unsigned>(px), width);
        expected.push_back(px);
        if (prev >= 0) {
            if (nextFree == 4095) {
                beforeLast = prev;
                last = px;
            }
            ++nextFree;
            if (nextFree >= (1u << width) && width < 12) ++width;
        }
        prev = px;
    }
    ASSERT_EQ(width, 12);
    // Entry 4095 is the string of beforeLast followed by last's first pixel: both single pixels.
    for (int px : {1, 2, 3, 0}) {
        p.Put(static_cast<unsigned>(px), 12);
        expected.push_back(px);
    }
    p.Put(4095, 12);
    expected.push_back(beforeLast);
    expected.push_back(last);
    p.Put(4, 12);  // clear: back to 3 bits
    p.Put(3, 3);
    p.Put(2, 3);
    p.Put(5, 3);
    expected.push_back(3);
    expected.push_back(2);
    auto block = Block(2, p.Finish());
    int n = static_cast<int>(expected.size());
    auto d = Decode(block, n, 1);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(Pixels8(d, n, n), expected);
}

TEST(LzwDecoder, OddWidthFourBitRowsFillTheHighHalfLast) {
    // m=4, 3x2 picture, 4-bit rows: pixels 1 2 3 / 4 5 6 as literals (5-bit codes), clear 16, end 17.
    auto block = Codes(4, {{16, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {17, 5}});
    auto d = Decode(block, 3, 2, 4, false, 4);
    EXPECT_FALSE(d.damaged);
    ASSERT_EQ(d.rowBytes, 4);
    EXPECT_EQ(d.Row(0)[0], 0x12);
    EXPECT_EQ(d.Row(0)[1], 0x30);
    EXPECT_EQ(d.Row(1)[0], 0x45);
    EXPECT_EQ(d.Row(1)[1], 0x60);
    // Bottom-up: the first stored row is the bottom one.
    EXPECT_EQ(d.pixels[0], 0x45);
}

TEST(LzwDecoder, OneBitRowsPackMostSignificantBitFirst) {
    // m=2, 10x1: pixels 1 0 1 1 0 0 0 0 1 1 as literals; widths grow 3 -> 4 after two entries.
    std::vector<int> px{1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    TestBitPacker p;
    int width = 3;
    unsigned nextFree = 6;
    p.Put(4, 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
        p.Put(static_cast<unsigned>(px[i]), width);
        if (i > 0 && ++nextFree >= (1u << width)) ++width;
    }
    p.Put(5, width);
    auto d = Decode(Block(2, p.Finish()), 10, 1, 1, false, 1);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(d.pixels[0], 0xB0);
    EXPECT_EQ(d.pixels[1], 0xC0);
}

TEST(LzwDecoder, InterlacedFiveRowsReceiveRowsZeroFourTwoOneThree) {
    // m=2, 1x5 interlaced; the k-th pixel decoded is k (0..3), then 3 again.
    std::vector<unsigned> px{0, 1, 2, 3, 3};
    TestBitPacker p;
    int width = 3;
    unsigned nextFree = 6;
    p.Put(4, 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
        p.Put(px[i], width);
        if (i > 0 && ++nextFree >= (1u << width)) ++width;
    }
    p.Put(5, width);
    auto d = Decode(Block(2, p.Finish()), 1, 5, 8, true, 2);
    EXPECT_FALSE(d.damaged);
    // Decoding order 0, 4, 2, 1, 3 means row 0 got px0, row 4 px1, row 2 px2, row 1 px3, row 3 px4.
    std::vector<int> rows;
    for (int r = 0; r < 5; ++r) rows.push_back(d.Row(r)[0]);
    EXPECT_EQ(rows, (std::vector<int>{0, 3, 2, 3, 1}));
}

namespace {

struct LzwOddStreamCase {
    const char* recipe;
    Bytes block;
    int width;
    bool damaged;
    std::vector<int> pixels;  // first pixels of the row, top-left on
};

std::vector<LzwOddStreamCase> LzwOddStreamRows() {
    return {
        {"m=2: clear, 1, 2, end; 4 pixels wide: sub-blocks end cleanly, rows not reached stay 0",
         Codes(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 4, false, {1, 2, 0, 0}},
        {"m=2: clear, 1, 2 and no end code nor terminator (padding bits give two 0 codes), used up before "
         "the row of 8 is done",
         Codes(2, {{4, 3}, {1, 3}, {2, 3}}, false), 8, true, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"m=2: clear, 1, 2 and no end code, but both pixels of the row are there: no damage",
         Codes(2, {{4, 3}, {1, 3}, {2, 3}}, false), 2, false, {1, 2}},
        {"m=2: no leading clear code: 1, 2, 6 (=\"1 2\"), end", Codes(2, {{1, 3}, {2, 3}, {6, 3}, {5, 4}}), 4,
         false, {1, 2, 1, 2}},
        {"m=2: clear, clear, 3, clear, end: repeated clears", Codes(2, {{4, 3}, {4, 3}, {3, 3}, {4, 3}, {5, 3}}),
         2, false, {3, 0}},
        {"m=2: clear, 1, 7 (beyond next free 6): damaged, stops after pixel 1",
         Codes(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}), 3, true, {1, 0, 0}},
        {"m=2: clear, then 6 (a table code right after clear): damaged", Codes(2, {{4, 3}, {6, 3}, {5, 3}}), 2, true,
         {0, 0}},
        {"code size 10 (clamped to 9): clear 512, 7, clear, 9, then 1: only pixels after clears",
         Codes(10, {{512, 10}, {7, 10}, {512, 10}, {9, 10}, {1, 10}, {513, 10}}), 4, true, {7, 9, 0, 0}},
        {"code size 1 (clamped to 2): clear 4, 3, then 1 stops", Codes(1, {{4, 3}, {3, 3}, {1, 3}, {5, 3}}), 3, true,
         {3, 0, 0}},
        {"empty data: only the code size byte", Bytes{2}, 2, true, {0, 0}},
        {"code size byte and terminator only", Block(2, {}), 1, true, {0}},
    };
}

class LzwOddStream : public ::testing::TestWithParam<LzwOddStreamCase> {};

}  // namespace

TEST_P(LzwOddStream, DecodesAsTheRecipeSays) {
    const LzwOddStreamCase& c = GetParam();
    auto d = Decode(c.block, c.width, 1);
    EXPECT_EQ(d.damaged, c.damaged) << c.recipe;
    EXPECT_EQ(Pixels8(d, c.width, static_cast<int>(c.pixels.size())), c.pixels) << c.recipe;
}

INSTANTIATE_TEST_SUITE_P(Recipes, LzwOddStream, ::testing::ValuesIn(LzwOddStreamRows()),
                         [](const auto& info) { return TestCaseName(info.param.recipe); });

TEST(LzwDecoder, CodesSpanningOneByteSubBlocks) {
    // m=2: clear, 1, 2, 3, 0, end re-cut into 1-byte sub-blocks.
    Bytes data = Codes(2, {{4, 3}, {1, 3}, {2, 3}, {3, 4}, {0, 4}, {5, 4}});
    Bytes raw(data.begin() + 2, data.end() - 1);
    auto d = Decode(Block(2, raw, true, 1), 4, 1);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(Pixels8(d, 4, 4), (std::vector<int>{1, 2, 3, 0}));
}

TEST(LzwDecoder, ReadErrorsAndIntolerance) {
    EXPECT_THROW(Decode({}, 1, 1), EReadError);
    // Length byte 5 with two bytes after it.
    try {
        Decode({0x02, 0x05, 0x0C, 0x00}, 1, 1);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    // Damaged data raises when it is not tolerated.
    EXPECT_THROW(Decode(Codes(2, {{4, 3}, {1, 3}, {7, 3}}), 3, 1, 8, false, 2, {}, false), EInvalidGraphicOperation);
}

TEST(LzwDecoder, ReportsProgressFromStartToEnd) {
    std::vector<std::pair<TProgressStage, int>> seen;
    std::string lastMsg = "x";
    TGifProgress progress = [&](TProgressStage st, int pct, const std::string& msg) {
        seen.emplace_back(st, pct);
        lastMsg = msg;
    };
    Decode({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}, 1, 1, 8, false, 8, progress);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_pair(TProgressStage::psStarting, 0));
    EXPECT_EQ(seen.back(), std::make_pair(TProgressStage::psEnding, 100));
    EXPECT_EQ(lastMsg, "");

    seen.clear();
    EXPECT_THROW(Decode({0x02, 0x05, 0x0C}, 1, 1, 8, false, 8, progress), EReadError);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(TProgressStage::psEnding, 0));
    EXPECT_EQ(lastMsg, "Stream read error");
}

namespace {

// Indexes below 1 << bits, packed into stored rows (bottom-up), filler zero.
Bytes StoredRows(int width, int height, int bits, std::uint32_t seed) {
    const int rowBytes = DibRowBytes(width, bits);
    Bytes rows(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Runs of a colour as well as noise, so codes of many lengths appear.
            const unsigned v = ((seed >> 16) % 3 == 0 ? (seed >> 20) : static_cast<unsigned>(x / 3)) & ((1u << bits) - 1);
            std::uint8_t& b = rows[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x * bits / 8)];
            b = static_cast<std::uint8_t>(b | (v << (8 - bits - (x * bits) % 8)));
        }
    return rows;
}

enum class Cut { Whole, Short, Damaged };

// The rows' image data block as the encoder writes it, whole, cut after a
// third of its codes (no terminator), or with a byte in the middle of the
// codes flipped.
Bytes DataOf(const Bytes& rows, int width, int height, int bits, bool interlaced, Cut cut) {
    TMemoryStream out;
    EncodeImageData(out, TGifRows{width, height, bits}, interlaced, {}, rows.data());
    Bytes block = out.Bytes();
    if (cut == Cut::Short) {
        const std::size_t keep = std::max<std::size_t>(1, (block.size() - 3) / 3);
        Bytes cutBlock{block[0], static_cast<std::uint8_t>(keep)};
        cutBlock.insert(cutBlock.end(), block.begin() + 2, block.begin() + 2 + static_cast<long>(keep));
        return cutBlock;
    }
    if (cut == Cut::Damaged) block[2 + (block.size() - 3) / 2] ^= 0x5A;
    return block;
}

struct DecodeCase {
    int bits;
    bool interlaced;
    Cut cut;
};

class EveryByteWritten : public ::testing::TestWithParam<DecodeCase> {};

// 13 x 9: rows with filler at every depth, and a height that spreads the
// interlaced passes unevenly.
TEST_P(EveryByteWritten, RowsDoNotDependOnWhatTheBufferHeld) {
    const DecodeCase c = GetParam();
    const int width = 13, height = 9;
    const Bytes rows = StoredRows(width, height, c.bits, 7u + static_cast<std::uint32_t>(c.bits));
    const Bytes block = DataOf(rows, width, height, c.bits, c.interlaced, c.cut);
    const int rowBytes = DibRowBytes(width, c.bits);
    std::vector<Bytes> got;
    std::vector<bool> damaged;
    for (std::uint8_t fill : {0x00, 0xFF, 0xA5}) {
        TMemoryStream s(block);
        Bytes pixels(static_cast<std::size_t>(rowBytes) * height, fill);
        damaged.push_back(DecodeImageData(s, TGifRows{width, height, c.bits}, c.interlaced, {}, pixels.data(), 8, true));
        got.push_back(pixels);
    }
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(damaged[1], damaged[0]);
    EXPECT_EQ(damaged[2], damaged[0]);
    if (c.cut == Cut::Whole) {
        EXPECT_FALSE(damaged[0]);
        EXPECT_EQ(got[0], rows);
    }
    if (c.cut == Cut::Short) {
        EXPECT_TRUE(damaged[0]);
        EXPECT_NE(got[0], rows);
    }
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> v;
    for (int bits : {1, 4, 8})
        for (bool interlaced : {false, true})
            for (Cut cut : {Cut::Whole, Cut::Short, Cut::Damaged}) v.push_back({bits, interlaced, cut});
    return v;
}

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& i) {
    static const char* const cut[] = {"Whole", "Short", "Damaged"};
    return std::to_string(i.param.bits) + "bit" + (i.param.interlaced ? "Interlaced" : "") +
           cut[static_cast<int>(i.param.cut)];
}

INSTANTIATE_TEST_SUITE_P(DepthsOrdersAndDamage, EveryByteWritten, ::testing::ValuesIn(DecodeCases()),
                         CaseName);

// The index at (x, y) of stored rows, y counted from the top.
unsigned IndexAt(const Bytes& stored, int width, int height, int bits, bool topDown, int x, int y) {
    const std::size_t row = static_cast<std::size_t>(topDown ? y : height - 1 - y);
    const std::uint8_t b = stored[row * static_cast<std::size_t>(DibRowBytes(width, bits)) +
                                  static_cast<std::size_t>(x * bits / 8)];
    return (b >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
}

struct DepthCase {
    int width, height;
    bool interlaced, topDown;
    Cut cut;
};

class SameAtEveryDepth : public ::testing::TestWithParam<DepthCase> {};

// Two-colour data decoded into 1-, 4- and 8-bit rows, top-down or bottom-up:
// each depth has a way of its own to get there (8 bits in place; 1 and 4 bits
// whole then packed, or row by row past 65,536 pixels), and all must give
// the same indexes (their low bits), damage mark and zero filler.
TEST_P(SameAtEveryDepth, IndexesAgreeWhateverTheStoredDepth) {
    const DepthCase c = GetParam();
    const int w = c.width, h = c.height;
    const Bytes source = StoredRows(w, h, 1, 99u + static_cast<std::uint32_t>(w));
    const Bytes block = DataOf(source, w, h, 1, c.interlaced, c.cut);
    std::vector<unsigned> first;
    bool firstDamaged = false;
    for (int bits : {8, 4, 1}) {
        const int rowBytes = DibRowBytes(w, bits);
        Bytes pixels(static_cast<std::size_t>(rowBytes) * h, 0xA5);
        TMemoryStream s(block);
        TGifRows rows{w, h, bits};
        rows.TopDown = c.topDown;
        const bool damaged = DecodeImageData(s, rows, c.interlaced, {}, pixels.data(), 8, true);
        std::vector<unsigned> got;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) got.push_back(IndexAt(pixels, w, h, bits, c.topDown, x, y));
        const int used = (w * bits + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int i = used; i < rowBytes; ++i)
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * rowBytes + i], 0) << bits << "-bit row " << y;
        if (bits == 8) {
            first = got;
            firstDamaged = damaged;
            continue;
        }
        EXPECT_EQ(damaged, firstDamaged) << bits << "-bit";
        // Damaged codes can give indexes past two colours: each depth keeps their low bits.
        std::vector<unsigned> low = first;
        for (unsigned& v : low) v &= (1u << bits) - 1;
        EXPECT_TRUE(got == low) << bits << "-bit rows differ from the 8-bit ones";
    }
    if (c.cut == Cut::Whole) {
        EXPECT_FALSE(firstDamaged);
        std::vector<unsigned> want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) want.push_back(IndexAt(source, w, h, 1, false, x, y));
        EXPECT_TRUE(first == want);
    } else if (c.cut == Cut::Short) {
        EXPECT_TRUE(firstDamaged);
    }
}

std::vector<DepthCase> DepthCases() {
    std::vector<DepthCase> v;
    // Odd widths (row filler at every depth); 255 x 257 is the largest 1- and
    // 4-bit frame decoded whole, 301 x 233 is past it.
    for (auto [w, h] : {std::pair{3, 2}, {7, 5}, {255, 257}, {301, 233}})
        for (bool interlaced : {false, true})
            for (bool topDown : {false, true})
                for (Cut cut : {Cut::Whole, Cut::Short, Cut::Damaged}) v.push_back({w, h, interlaced, topDown, cut});
    return v;
}

std::string DepthCaseName(const ::testing::TestParamInfo<DepthCase>& i) {
    static const char* const cut[] = {"Whole", "Short", "Damaged"};
    const DepthCase& c = i.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.interlaced ? "Interlaced" : "") +
           (c.topDown ? "TopDown" : "BottomUp") + cut[static_cast<int>(c.cut)];
}

INSTANTIATE_TEST_SUITE_P(SizesOrdersAndDamage, SameAtEveryDepth, ::testing::ValuesIn(DepthCases()), DepthCaseName);

}  // namespace
