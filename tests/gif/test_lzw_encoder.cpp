// The LZW compressor on its own: golden byte tables for the small cases, the
// code-table overflow, sub-block packing, and giflib decoding every block.
#include <gtest/gtest.h>

#include "gif/GifConsts.h"
#include "gif/GifImageData.h"
#include "platform/Errors.h"
#include "test_gif_write_util.h"
#include "TestRows.h"

using gifw::Bytes;
using gifw::IndexImage;

namespace {

Bytes Encode(const IndexImage& img, const TGifProgress& progress = {}) {
    Bytes rows = gifw::StoredRows(img);
    TMemoryStream out;
    EncodeImageData(out, TGifRows{img.Width, img.Height, img.Bits}, false, progress, rows.data());
    return out.Bytes();
}

IndexImage Row(int bits, std::vector<std::uint8_t> pixels) {
    int w = static_cast<int>(pixels.size());
    return IndexImage{w, 1, bits, std::move(pixels)};
}

// 8-bit pixels in which no two neighbouring pairs repeat, so every pixel
// after the first assigns a new code and none is ever matched: blocks
// a, a+1, a, a+2, ..., a, 255 for a = 0, 1, ...
std::vector<std::uint8_t> DistinctPairs(std::size_t count) {
    std::vector<std::uint8_t> seq;
    for (int a = 0; a < 255 && seq.size() < count; ++a)
        for (int b = a + 1; b <= 255 && seq.size() < count; ++b) {
            seq.push_back(static_cast<std::uint8_t>(a));
            if (seq.size() < count) seq.push_back(static_cast<std::uint8_t>(b));
        }
    return seq;
}

// The code stream such a sequence must produce: clear; each pixel but the
// last as its own code when the next one arrives, at the width in force;
// on assigning 4094 the pixel itself and a clear at 12 bits; then end.
std::vector<std::pair<unsigned, int>> DistinctPairCodes(const std::vector<std::uint8_t>& px) {
    std::vector<std::pair<unsigned, int>> codes{{256, 9}};
    unsigned next = 257;
    int width = 9;
    bool pending = true;  // px[0] starts a string
    for (std::size_t n = 1; n < px.size(); ++n) {
        if (!pending) {
            pending = true;
            continue;
        }
        codes.push_back({px[n - 1], width});
        ++next;
        if (next >= (1u << width)) {
            ++width;
        } else if (next >= 4094) {
            codes.push_back({px[n], width});
            codes.push_back({256, width});
            next = 257;
            width = 9;
            pending = false;
        }
    }
    if (pending) codes.push_back({px.back(), width});
    codes.push_back({257, width});
    return codes;
}

}  // namespace

namespace {

struct LzwGoldenBlockCase {
    const char* name;
    IndexImage image;
    Bytes expected;
};

std::vector<LzwGoldenBlockCase> LzwGoldenBlockRows() {
    return {
        // clear 256, pixel 0, end 257 at 9 bits
        {"8-bit single pixel", Row(8, {0}), {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}},
        // minimum code size 2, clear 4, pixel 0, end 5 at 3 bits
        {"1-bit single pixel", Row(1, {0}), {0x02, 0x02, 0x44, 0x01, 0x00}},
        // 1-bit 1,1,1: clear 4; 1; then "1 1" (code 6) matched; end 5 -- 3 bits until code 8 is assigned
        {"1-bit run", Row(1, {1, 1, 1}), gifw::PackCodes(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}})},
        // 4-bit odd width: 1, 2, 3 -- the last pixel comes from the high nibble
        {"4-bit odd width", Row(4, {1, 2, 3}),
         gifw::PackCodes(4, {{16, 5}, {1, 5}, {2, 5}, {3, 5}, {17, 5}})},
        // 8-bit repeat: 7 7 7 7 -> 7, 258 ("7 7"), 7, end
        {"8-bit run of four", Row(8, {7, 7, 7, 7}),
         gifw::PackCodes(8, {{256, 9}, {7, 9}, {258, 9}, {7, 9}, {257, 9}})},
    };
}

class LzwGoldenBlock : public ::testing::TestWithParam<LzwGoldenBlockCase> {};

}  // namespace

TEST_P(LzwGoldenBlock, EncodesToTheKnownBytes) {
    const LzwGoldenBlockCase& c = GetParam();
    EXPECT_EQ(Encode(c.image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LzwGoldenBlock, ::testing::ValuesIn(LzwGoldenBlockRows()),
                         [](const auto& info) { return TestCaseName(info.param.name); });

TEST(LzwEncoder, WidthGrowsWhenTheCodeJustAssignedReachesTwoToTheWidth) {
    // 1-bit: codes from 6; code 8 needs a fourth bit for everything after it.
    // 0 1 0 0 1 1: emits 0 (assign 6 "01"), 1 (7 "10"), 0 (8 "00", width 4),
    // "01"=6 (assign 9 "011"), 1, end.
    IndexImage img = Row(1, {0, 1, 0, 0, 1, 1});
    EXPECT_EQ(Encode(img), gifw::PackCodes(2, {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {6, 4}, {1, 4}, {5, 4}}));
}

namespace {

struct LzwClearAfter4094Case {
    const char* name;
    std::size_t pixels;
};

std::vector<LzwClearAfter4094Case> LzwClearAfter4094Rows() {
    return {{"on the very last pixel", 3838}, {"with pixels after", 3841}, {"just before", 3837}};
}

class LzwClearAfter4094 : public ::testing::TestWithParam<LzwClearAfter4094Case> {};

}  // namespace

TEST_P(LzwClearAfter4094, ClearsAfterCode4094) {
    const LzwClearAfter4094Case& c = GetParam();
    // 3838 pixels: the last one assigns 4094, so the block ends with the
    // pixel, a clear and the end code, nothing repeated.
    std::vector<std::uint8_t> px = DistinctPairs(c.pixels);
    IndexImage img = Row(8, px);
    auto codes = DistinctPairCodes(px);
    EXPECT_EQ(gifw::FirstDifference(Encode(img), gifw::PackCodes(8, codes)), "");
}

INSTANTIATE_TEST_SUITE_P(Places, LzwClearAfter4094, ::testing::ValuesIn(LzwClearAfter4094Rows()),
                         [](const auto& info) { return TestCaseName(info.param.name); });

TEST(LzwEncoder, TheLastPixelCaseSpelledOut) {
    // The shape of the last-pixel case, spelled out.
    auto codes = DistinctPairCodes(DistinctPairs(3838));
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[codes.size() - 2], (std::pair<unsigned, int>{256, 12}));
    EXPECT_EQ(codes.back(), (std::pair<unsigned, int>{257, 9}));
}

TEST(LzwEncoder, ClearIsSharedAcrossRows) {
    // Strings run on from one row into the next; the overflow lands mid-image.
    std::vector<std::uint8_t> px = DistinctPairs(3900);
    IndexImage img{100, 39, 8, px};
    EXPECT_EQ(gifw::FirstDifference(Encode(img), gifw::PackCodes(8, DistinctPairCodes(px))), "");
}

TEST(LzwEncoder, SubBlocksAreFullExceptTheLast) {
    for (int seed = 0; seed < 6; ++seed) {
        IndexImage img = gifw::RandomImage(97 + seed * 31, 41 + seed, 8, 3 + seed * 40, static_cast<std::uint32_t>(seed));
        Bytes block = Encode(img);
        gifw::BlockShape s = gifw::ParseBlock(block);
        ASSERT_TRUE(s.Terminated);
        EXPECT_EQ(s.Length, block.size());
        ASSERT_FALSE(s.SubBlockSizes.empty());
        for (std::size_t i = 0; i + 1 < s.SubBlockSizes.size(); ++i) ASSERT_EQ(s.SubBlockSizes[i], 255) << i;
    }
}

TEST(LzwEncoder, CodesEndingOnASubBlockBoundaryEndWithTheTerminatorAlone) {
    // Find a length whose code stream fills whole sub-blocks exactly.
    std::size_t found = 0;
    for (std::size_t n = 2; n < 20000 && !found; ++n) {
        auto codes = DistinctPairCodes(DistinctPairs(n));
        long bits = 0;
        for (auto& c : codes) bits += c.second;
        if (bits % 2040 == 0) found = n;
    }
    ASSERT_NE(found, 0u);
    std::vector<std::uint8_t> px = DistinctPairs(found);
    Bytes block = Encode(Row(8, px));
    gifw::BlockShape s = gifw::ParseBlock(block);
    ASSERT_TRUE(s.Terminated);
    ASSERT_FALSE(s.SubBlockSizes.empty());
    for (int n : s.SubBlockSizes) EXPECT_EQ(n, 255);
    EXPECT_EQ(block[block.size() - 1], 0);
    EXPECT_EQ(gifw::FirstDifference(block, gifw::PackCodes(8, DistinctPairCodes(px))), "");
}

class LzwEncoderBitCount : public ::testing::TestWithParam<int> {};

TEST_P(LzwEncoderBitCount, OtherThanOneFourOrEightIsRejected) {
    Bytes rows(16, 0);
    TMemoryStream out;
    try {
        EncodeImageData(out, TGifRows{2, 2, GetParam()}, false, {}, rows.data());
        ADD_FAILURE() << GetParam();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), GifMsg::GIFEncodeError);
    }
}

INSTANTIATE_TEST_SUITE_P(Rejected, LzwEncoderBitCount, ::testing::Values(2, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

TEST(LzwEncoder, ReportsProgressRowByRow) {
    IndexImage img = gifw::RandomImage(5, 4, 8, 7, 1);
    std::vector<std::pair<TProgressStage, int>> seen;
    Encode(img, [&](TProgressStage s, int pct, const std::string& msg) {
        EXPECT_TRUE(msg.empty());
        seen.push_back({s, pct});
    });
    std::vector<std::pair<TProgressStage, int>> expected = {
        {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 25}, {TProgressStage::psRunning, 50},
        {TProgressStage::psRunning, 75}, {TProgressStage::psRunning, 100}, {TProgressStage::psEnding, 100}};
    EXPECT_EQ(seen, expected);
}

TEST(LzwEncoder, ACancelReportsTheEndWithItsMessageAndPassesOn) {
    IndexImage img = gifw::RandomImage(5, 4, 8, 7, 1);
    std::vector<std::pair<TProgressStage, std::string>> seen;
    EXPECT_THROW(Encode(img,
                        [&](TProgressStage s, int pct, const std::string& msg) {
                            seen.push_back({s, msg});
                            if (s == TProgressStage::psRunning && pct == 50) throw EAbort();
                        }),
                 EAbort);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, TProgressStage::psEnding);
    EXPECT_EQ(seen.back().second, "Operation aborted");
}

#ifdef SIGIL_HAVE_GIFLIB
namespace {

struct GiflibCase {
    int w, h, bits, distinct;
    std::uint32_t seed;
};

class LzwEncoderGiflib : public ::testing::TestWithParam<GiflibCase> {};
class LzwEncoderGiflibSealLike : public ::testing::TestWithParam<int> {};
class LzwEncoderGiflibInterlaced : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(LzwEncoderGiflib, DecodesTheBlockToTheInputIndexes) {
    const GiflibCase& c = GetParam();
    IndexImage img = gifw::RandomImage(c.w, c.h, c.bits, c.distinct, c.seed);
    gifw::Decoded d = gifw::DecodeWithGiflib(gifw::WrapBlock(Encode(img), c.w, c.h, c.bits));
    ASSERT_TRUE(d.Ok) << d.Error;
    ASSERT_EQ(d.Frames.size(), 1u);
    EXPECT_EQ(d.Frames[0].Pixels, img.Pixels);
}

INSTANTIATE_TEST_SUITE_P(
    RandomImages, LzwEncoderGiflib,
    ::testing::Values(GiflibCase{1, 1, 1, 2, 7}, GiflibCase{7, 3, 1, 2, 8}, GiflibCase{33, 17, 1, 2, 9},
                      GiflibCase{640, 480, 1, 2, 10}, GiflibCase{1, 1, 4, 16, 11}, GiflibCase{5, 9, 4, 16, 12},
                      GiflibCase{31, 31, 4, 3, 13}, GiflibCase{301, 203, 4, 16, 14}, GiflibCase{1, 1, 8, 256, 15},
                      GiflibCase{3, 5, 8, 256, 16}, GiflibCase{255, 3, 8, 256, 17}, GiflibCase{257, 129, 8, 4, 18},
                      GiflibCase{1001, 701, 8, 256, 19}, GiflibCase{999, 333, 8, 2, 20},
                      GiflibCase{2048, 3, 8, 64, 21}),
    [](const auto& info) {
        const GiflibCase& c = info.param;
        return std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + std::to_string(c.bits) + "bits_" +
               std::to_string(c.distinct) + "colours";
    });

TEST_P(LzwEncoderGiflibSealLike, DecodesTheBlockToTheInputIndexes) {
    const int side = GetParam();
    IndexImage img = gifw::SealLikeImage(side);
    gifw::Decoded d = gifw::DecodeWithGiflib(gifw::WrapBlock(Encode(img), side, side, 8));
    ASSERT_TRUE(d.Ok) << d.Error;
    EXPECT_EQ(d.Frames[0].Pixels, img.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Sides, LzwEncoderGiflibSealLike, ::testing::Values(37, 300, 1023),
                         [](const auto& info) { return "Side" + std::to_string(info.param); });

// Rows in interlaced order, for every height that ends a pass differently.
TEST_P(LzwEncoderGiflibInterlaced, DecodesTheBlockToTheInputIndexes) {
    const int h = GetParam();
    IndexImage img = gifw::RandomImage(7, h, 8, 5, static_cast<std::uint32_t>(h));
    Bytes rows = gifw::StoredRows(img);
    TMemoryStream out;
    EncodeImageData(out, TGifRows{7, h, 8}, true, {}, rows.data());
    gifw::Decoded d = gifw::DecodeWithGiflib(gifw::WrapBlock(out.Bytes(), 7, h, 8, true));
    ASSERT_TRUE(d.Ok) << d.Error;
    EXPECT_EQ(d.Frames[0].Pixels, img.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Heights, LzwEncoderGiflibInterlaced, ::testing::Values(1, 2, 3, 4, 5, 8, 9, 13, 30),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

TEST(LzwEncoder, GiflibDecodesASingleColourBlock) {
    // A single colour: the longest strings, many clears.
    IndexImage flat{1500, 1500, 8, std::vector<std::uint8_t>(1500 * 1500, 200)};
    gifw::Decoded d = gifw::DecodeWithGiflib(gifw::WrapBlock(Encode(flat), 1500, 1500, 8));
    ASSERT_TRUE(d.Ok) << d.Error;
    EXPECT_EQ(d.Frames[0].Pixels, flat.Pixels);
}
#endif
