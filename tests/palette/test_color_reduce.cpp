// The conversion entry: stream layout, pass-through, captures at 1 and 4
// bits, the refused targets and in-place reduction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PaletteTestUtil.h"
#include "palette/ColorReduce.h"
#include "TestRows.h"

namespace {

// Records what the notice passed to a conversion is told.
struct MessageSpy {
    // Holds every message in the order the notice received it; the tests expect exactly one for a
    // refused target and none for a bitmap without an image.
    std::vector<std::string> shown;
    // The returned callback writes into this spy through `this`, so the spy must outlive the
    // conversion call it is passed to.
    TInformationNotice Notice() {
        return [this](const std::string& m) { shown.push_back(m); };
    }
};

// Each channel is `levels` steps spaced 256 / levels apart: with 4 levels a channel is 0, 64, 128
// or 192, with 2 levels 0 or 128. The same seed always gives the same picture.
TBitmap NoisyBitmap(int w, int h, std::uint32_t seed, int levels = 256) {
    TestRng rng(seed);
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RGBColor(rng.Below(levels) * (256 / levels), rng.Below(levels) * (256 / levels),
                                      rng.Below(levels) * (256 / levels)));
    return b;
}

}  // namespace

namespace {

// `size` is the whole stream: 1078 bytes of headers and a 256-entry palette, then `h` index rows
// padded to a multiple of 4. For 5 x 3 that is 1078 + 8 * 3 = 1102; for 7 x 1 it is 1078 + 8 =
// 1086, the same as 4 x 2 at 1078 + 4 * 2.
struct LayoutCase {
    int w, h;
    std::uint32_t size;
};

class ColorReduceLayout : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

// Reads each BMP header field at its fixed offset: file size, reserved, pixel offset, a 40-byte
// info header, width, positive height, one plane, 8 bits, no compression, image size, and zero for
// colours used and important.
TEST_P(ColorReduceLayout, EightBitStream) {
    const LayoutCase& c = GetParam();
    TBitmap b = NoisyBitmap(c.w, c.h, 7);
    auto s = BitmapToDibStream(&b, rf8Bit, rmFrequentColors);
    ASSERT_EQ(s->Size(), static_cast<std::int64_t>(c.size));
    EXPECT_EQ(s->Position(), 0);
    const std::uint8_t* p = s->Memory();
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(Le32(p + 2), c.size);
    EXPECT_EQ(Le32(p + 6), 0u);
    EXPECT_EQ(Le32(p + 10), 1078u);
    EXPECT_EQ(Le32(p + 14), 40u);
    EXPECT_EQ(Le32(p + 18), static_cast<std::uint32_t>(c.w));
    EXPECT_EQ(Le32(p + 22), static_cast<std::uint32_t>(c.h));
    EXPECT_EQ(p[26] | (p[27] << 8), 1);
    EXPECT_EQ(p[28] | (p[29] << 8), 8);
    EXPECT_EQ(Le32(p + 30), 0u);
    EXPECT_EQ(Le32(p + 34), c.size - 1078);
    EXPECT_EQ(Le32(p + 46), 0u);
    EXPECT_EQ(Le32(p + 50), 0u);
    // Filler bytes of the index rows are cleared, not left from the 24-bit rows.
    const int stride = DibRowBytes(c.w, 8);
    for (int y = 0; y < c.h; ++y)
        for (int x = c.w; x < stride; ++x) EXPECT_EQ(p[1078 + y * stride + x], 0) << y << "," << x;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ColorReduceLayout,
                         ::testing::Values(LayoutCase{5, 3, 1102}, LayoutCase{1, 1, 1082}, LayoutCase{4, 2, 1086},
                                           LayoutCase{7, 1, 1086}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

// When the target equals the bitmap's own format, the method plays no part and the bytes equal
// what the bitmap saves itself. A count of 257 colours selects 24 bits (see ColorReduceCount), so
// it passes through too.
TEST(ColorReduce, SameFormatComesBackAsTheBitmapsOwnImage) {
    TBitmap b8(6, 3, TPixelFormat::pf8bit);
    for (int x = 0; x < 6; ++x) b8.ScanLine(1)[x] = static_cast<std::uint8_t>(16 + x);
    TMemoryStream own8;
    b8.SaveToStream(own8);
    EXPECT_EQ(BitmapToDibStream(&b8, rf8Bit, rmFrequentColors)->Bytes(), own8.Bytes());
    EXPECT_EQ(BitmapToDibStream(&b8, rf8Bit, rmMedianCut)->Bytes(), own8.Bytes());

    TBitmap b24 = NoisyBitmap(5, 2, 3);
    TMemoryStream own24;
    b24.SaveToStream(own24);
    auto s = BitmapToDibStream(&b24, rf24Bit, rmLevels666);
    EXPECT_EQ(s->Bytes(), own24.Bytes());
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(BitmapToDibStreamForColors(&b24, 257)->Bytes(), own24.Bytes());
}

// Unlike the pass-through above, the gray ramp converts an 8-bit source to 8 bits. Palette entry i
// is the gray (i, i, i), so each index is the pixel's gray level: black gives 0, and the untouched
// pixel (1, 1) gives 255.
TEST(ColorReduce, GrayRampConvertsEvenAnEightBitBitmap) {
    TBitmap b8(3, 2, TPixelFormat::pf8bit);
    b8.SetPixel(0, 0, RGBColor(255, 0, 0));      // in the default 8-bit palette
    b8.SetPixel(1, 0, RGBColor(0, 255, 0));
    b8.SetPixel(2, 0, RGBColor(0, 0, 255));
    b8.SetPixel(0, 1, clBlack);
    Dib8 d = Reduce(b8, rmGrayRamp);
    EXPECT_EQ(d.Index(0, 0), 76);
    EXPECT_EQ(d.Index(1, 0), 149);
    EXPECT_EQ(d.Index(2, 0), 28);
    EXPECT_EQ(d.Index(0, 1), 0);
    EXPECT_EQ(d.Index(1, 1), 255);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(d.Palette[i], Quad(i, i, i)) << i;
}

namespace {

// One row of the refused-target table; `indexed` makes the source the 8-bit bitmap instead of the
// noisy 24-bit one.
struct UnsupportedCase {
    const char* name;
    bool indexed;  // an 8-bit bitmap rather than a true-colour one
    TRasterFormat target;
    TReductionMethod method;
};

class ColorReduceUnsupported : public ::testing::TestWithParam<UnsupportedCase> {};

}  // namespace

// The throw happens before the assignment, so `s` stays null. The notice must show exactly one
// message before EAbort.
TEST_P(ColorReduceUnsupported, TargetsShowTheMessageAndAbort) {
    const UnsupportedCase& c = GetParam();
    TBitmap b = NoisyBitmap(4, 4, 1);
    TBitmap b8(4, 4, TPixelFormat::pf8bit);
    MessageSpy spy;
    std::unique_ptr<TMemoryStream> s;
    EXPECT_THROW(s = BitmapToDibStream(c.indexed ? &b8 : &b, c.target, c.method, spy.Notice()), EAbort);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(spy.shown, std::vector<std::string>{"Function not yet implemented"});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ColorReduceUnsupported,
    ::testing::Values(UnsupportedCase{"device", false, rfDevice, rmFrequentColors},
                      UnsupportedCase{"15 bits", false, rf15Bit, rmFrequentColors},
                      UnsupportedCase{"16 bits", false, rf16Bit, rmMedianCut},
                      UnsupportedCase{"32 bits", false, rf32Bit, rmFrequentColors},
                      UnsupportedCase{"custom", false, rfCustom, rmGrayRamp},
                      UnsupportedCase{"24 bits of an indexed bitmap", true, rf24Bit, rmGrayRamp},
                      UnsupportedCase{"unknown method", false, rf8Bit, static_cast<TReductionMethod>(6)}),
    NamedRow());

namespace {

// One way of building a bitmap that has no image to convert.
struct NoImageCase {
    const char* name;
    std::unique_ptr<TBitmap> (*bitmap)();  // null for no bitmap at all
};

class ColorReduceNoImage : public ::testing::TestWithParam<NoImageCase> {};

}  // namespace

// Covers a null pointer, a default-constructed bitmap and one with zero rows. The error comes
// before the target is looked at: rf15Bit, which is otherwise refused through the notice, here
// throws EInvalidGraphic and leaves the spy empty. Asking such a bitmap for its format gives
// rfDevice.
TEST_P(ColorReduceNoImage, BitmapWithoutImageIsInvalid) {
    const std::unique_ptr<TBitmap> bitmap = GetParam().bitmap();
    TBitmap* b = bitmap.get();
    MessageSpy spy;
    try {
        BitmapToDibStream(b, rf8Bit, rmFrequentColors, spy.Notice());
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_THROW(BitmapToDibStream(b, rf15Bit, rmFrequentColors, spy.Notice()), EInvalidGraphic);
    EXPECT_THROW(DescribeDib(b, rf8Bit), EInvalidGraphic);
    EXPECT_TRUE(spy.shown.empty());
    EXPECT_EQ(QueryRasterFormat(b), rfDevice);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, ColorReduceNoImage,
    ::testing::Values(NoImageCase{"none", [] { return std::unique_ptr<TBitmap>(); }},
                      NoImageCase{"empty", [] { return std::make_unique<TBitmap>(); }},
                      NoImageCase{"no rows", [] { return std::make_unique<TBitmap>(5, 0); }}),
    NamedRow());

// Only the 1-, 4- and 8-bit formats carry a palette, of 2, 16 and 256 entries. The 24-bit format
// and every other format report 0.
TEST(ColorReduce, FormatCodes) {
    EXPECT_EQ(DefaultReductionMethod, rmFrequentColors);
    struct Case { TPixelFormat pf; TRasterFormat rf; int paletteSize; };
    for (Case c : {Case{TPixelFormat::pf1bit, rf1Bit, 2}, Case{TPixelFormat::pf4bit, rf4Bit, 16},
                   Case{TPixelFormat::pf8bit, rf8Bit, 256}, Case{TPixelFormat::pf24bit, rf24Bit, 0}}) {
        TBitmap b(3, 3, c.pf);
        EXPECT_EQ(QueryRasterFormat(&b), c.rf);
        EXPECT_EQ(PaletteSizeOfFormat(c.rf), c.paletteSize);
    }
    for (TRasterFormat f : {rfDevice, rf15Bit, rf16Bit, rf32Bit, rfCustom}) EXPECT_EQ(PaletteSizeOfFormat(f), 0);
}

namespace {

// A requested colour count and the bit depth the stream should get for it.
struct CountCase {
    int colors, bits;
};

class ColorReduceCount : public ::testing::TestWithParam<CountCase> {};

}  // namespace

// Byte 28 is the low byte of the bit count. By the table: 2 colours give 1 bit, 3 to 16 give 4
// bits, 17 to 256 give 8 bits, and 257 gives 24 bits.
TEST_P(ColorReduceCount, ChoosesTheTarget) {
    const CountCase& c = GetParam();
    TBitmap b = NoisyBitmap(9, 2, 5);
    auto s = BitmapToDibStreamForColors(&b, c.colors);
    EXPECT_EQ(s->Memory()[28], c.bits) << c.colors;
    EXPECT_EQ(s->Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColorReduceCount,
                         ::testing::Values(CountCase{2, 1}, CountCase{3, 4}, CountCase{16, 4}, CountCase{17, 8},
                                           CountCase{256, 8}, CountCase{257, 24}),
                         [](const auto& info) {
                             return std::to_string(info.param.colors) + "ColoursTo" + std::to_string(info.param.bits) +
                                    "Bits";
                         });

namespace {

// `tableSize` entries of 4 bytes follow the 54 header bytes, so pixels start at 62 for 1 bit and
// at 118 for 4 bits.
struct CaptureCase {
    TRasterFormat target;
    int bits;
    int tableSize;
};

// The stored colours are compared rather than the indices, so the test holds whatever order the
// stream's table uses.
class ColorReduceCapture : public ::testing::TestWithParam<CaptureCase> {};

}  // namespace

TEST_P(ColorReduceCapture, CarriesItsColourTable) {
    const CaptureCase& c = GetParam();
    const std::vector<TRGBQuad> std16 = DefaultPalette(TPixelFormat::pf4bit);
    const std::vector<TRGBQuad> table = c.bits == 1 ? DefaultPalette(TPixelFormat::pf1bit) : std16;
    const int w = 11, h = 3;
    TBitmap b(w, h);
    std::vector<int> want(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stepping by 7 along a row and by 3 between rows reaches every table entry in an 11 x
            // 3 picture. For example, at 16 entries the pixel (3, 2) takes (21 + 6) % 16 = 11.
            int i = (x * 7 + y * 3) % c.tableSize;
            want[y * w + x] = i;
            b.SetPixel(x, y, RGBColor(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
        }
    auto s = BitmapToDibStream(&b, c.target, rmFrequentColors);
    const std::uint8_t* p = s->Memory();
    const std::uint32_t offset = 14 + 40 + 4 * c.tableSize;
    const int stride = DibRowBytes(w, c.bits);
    ASSERT_EQ(s->Size(), static_cast<std::int64_t>(offset + stride * h));
    EXPECT_EQ(Le32(p + 2), offset + stride * h);
    EXPECT_EQ(Le32(p + 10), offset);
    EXPECT_EQ(p[28], c.bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* row = p + offset + (h - 1 - y) * stride;  // bottom-up
            // At 1 bit the leftmost pixel is the highest bit, so x = 9 is byte 1, shifted right by
            // 6. At 4 bits an even x is the high nibble.
            int index = c.bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
            const std::uint8_t* q = p + 54 + 4 * index;
            EXPECT_EQ(RGBColor(q[2], q[1], q[0]),
                      RGBColor(table[want[y * w + x]].rgbRed, table[want[y * w + x]].rgbGreen,
                               table[want[y * w + x]].rgbBlue))
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(OneAndFourBits, ColorReduceCapture,
                         ::testing::Values(CaptureCase{rf1Bit, 1, 2}, CaptureCase{rf4Bit, 4, 16}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "Bits"; });

// An indexed bitmap asked for 24 bits comes back as a true-colour capture with no colour table.
// Each row is 5 * 3 = 15 bytes padded to 16, so the stream is 54 + 32 bytes.
TEST(ColorReduce, TwentyFourBitTargetOfAnIndexedBitmapIsItsCapture) {
    TBitmap b4(5, 2, TPixelFormat::pf4bit);
    b4.SetPixel(1, 0, clRed);
    b4.SetPixel(4, 1, clBlue);
    auto s = BitmapToDibStream(&b4, rf24Bit, rmFrequentColors);
    const std::uint8_t* p = s->Memory();
    ASSERT_EQ(s->Size(), 54 + 16 * 2);
    EXPECT_EQ(Le32(p + 10), 54u);
    EXPECT_EQ(p[28], 24);
    // Rows are stored bottom-up, so y = 0 reads the second stored row at 54 + 16, with blue,
    // green, red in byte order.
    auto at = [&](int x, int y) {
        const std::uint8_t* q = p + 54 + (1 - y) * 16 + 3 * x;
        return RGBColor(q[2], q[1], q[0]);
    };
    EXPECT_EQ(at(1, 0), clRed);
    EXPECT_EQ(at(4, 1), clBlue);
    // A pixel never set reads back white.
    EXPECT_EQ(at(0, 0), clWhite);
}

// Every method run in place over the capture must give what it gives with
// separate input and output rows.
// Width, height and levels of a channel.
using SizeAndLevels = std::tuple<int, int, int>;

// Parameters are picture size, channel levels and method; levels of 2 and 4 give few distinct
// colours, and widths 1 to 3 leave padding in both row kinds.
class ColorReduceInPlace : public ::testing::TestWithParam<std::tuple<SizeAndLevels, TReductionMethod>> {};

// Builds the expected result by calling each reduction directly from the 24-bit capture into a
// separate zeroed buffer, then compares palette and rows with the stream from Reduce. Rows are
// compared in stored (bottom-up) order on both sides.
TEST_P(ColorReduceInPlace, MatchesSeparateBuffers) {
    const auto [size, method] = GetParam();
    const auto [w, h, levels] = size;
    // Held as an int so the switch can match the enumerators. A method matching no case would
    // leave the expected palette all zero.
    const int m = method;
    TBitmap b = NoisyBitmap(w, h, 11 + w, levels);
    std::vector<std::uint8_t> capture = CaptureDib(&b, rf24Bit);
    const TBitmapInfoHeader header = TBitmapInfoHeader::ReadFrom(capture.data() + 14);
    const std::uint8_t* rows24 = capture.data() + 54;
    TDibPalette pal{};
    std::vector<std::uint8_t> rows8(std::size_t(DibRowBytes(w, 8)) * h, 0);
    int colors = 256;
    switch (m) {
        case rmFrequentColors: ReduceToFrequentColors(header, pal, rows24, 255, 255, 255, 256, rows8.data()); break;
        case rmMedianCut: ReduceByMedianCut(header, rows24, rows8.data(), pal, colors); break;
        case rmLevels784: FillLevels784Palette(pal); ReduceToLevels784(header, rows24, rows8.data()); break;
        case rmLevels666: FillLevels666Palette(pal); ReduceToLevels666(header, rows24, rows8.data()); break;
        case rmChannelMosaic: FillMosaicPalette(pal); ReduceToMosaic(header, rows24, rows8.data()); break;
        case rmGrayRamp: FillGrayPalette(pal); ReduceToGray(header, rows24, rows8.data()); break;
    }
    Dib8 d = Reduce(b, static_cast<TReductionMethod>(m));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d.Palette[i], pal[i]) << i;
    const int stride = DibRowBytes(w, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(d.Bytes[1078 + y * stride + x], rows8[y * stride + x]);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndMethods, ColorReduceInPlace,
    ::testing::Combine(::testing::Values(SizeAndLevels{61, 47, 256}, SizeAndLevels{13, 9, 4}, SizeAndLevels{1, 5, 256},
                                         SizeAndLevels{2, 7, 256}, SizeAndLevels{3, 3, 256}, SizeAndLevels{4, 6, 2}),
                       ::testing::Values(rmFrequentColors, rmMedianCut, rmLevels784, rmLevels666, rmChannelMosaic,
                                         rmGrayRamp)),
    [](const auto& info) {
        // Gives names such as 61x47_256Levels_Method followed by the method's integer value.
        const SizeAndLevels& size = std::get<0>(info.param);
        return std::to_string(std::get<0>(size)) + "x" + std::to_string(std::get<1>(size)) + "_" +
               std::to_string(std::get<2>(size)) + "Levels_Method" +
               std::to_string(static_cast<int>(std::get<1>(info.param)));
    });
