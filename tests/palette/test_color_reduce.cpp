// The conversion entry: stream layout, pass-through, captures at 1 and 4
// bits, the refused targets and in-place reduction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteTestUtil.h"
#include "palette/ColorReduce.h"

namespace {

// Records what the notice passed to a conversion is told.
struct MessageSpy {
    std::vector<std::string> shown;
    TInformationNotice Notice() {
        return [this](const std::string& m) { shown.push_back(m); };
    }
};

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

TEST(ColorReduce, EightBitStreamLayout) {
    struct Case { int w, h; std::uint32_t size; };
    for (Case c : {Case{5, 3, 1102}, Case{1, 1, 1082}, Case{4, 2, 1086}, Case{7, 1, 1086}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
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
}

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

TEST(ColorReduce, UnsupportedTargetsShowTheMessageAndAbort) {
    TBitmap b = NoisyBitmap(4, 4, 1);
    TBitmap b8(4, 4, TPixelFormat::pf8bit);
    struct Case { TBitmap* bitmap; TRasterFormat target; TReductionMethod method; };
    for (Case c : {Case{&b, rfDevice, rmFrequentColors}, Case{&b, rf15Bit, rmFrequentColors},
                   Case{&b, rf16Bit, rmMedianCut}, Case{&b, rf32Bit, rmFrequentColors},
                   Case{&b, rfCustom, rmGrayRamp}, Case{&b8, rf24Bit, rmGrayRamp},
                   Case{&b, rf8Bit, static_cast<TReductionMethod>(6)}}) {
        SCOPED_TRACE(std::to_string(c.target) + "/" + std::to_string(c.method));
        MessageSpy spy;
        std::unique_ptr<TMemoryStream> s;
        EXPECT_THROW(s = BitmapToDibStream(c.bitmap, c.target, c.method, spy.Notice()), EAbort);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(spy.shown, std::vector<std::string>{"Function not yet implemented"});
    }
}

TEST(ColorReduce, BitmapWithoutImageIsInvalid) {
    TBitmap empty;
    TBitmap noRows(5, 0);
    for (TBitmap* b : {static_cast<TBitmap*>(nullptr), &empty, &noRows}) {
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
}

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

TEST(ColorReduce, ColorCountChoosesTheTarget) {
    TBitmap b = NoisyBitmap(9, 2, 5);
    struct Case { int colors, bits; };
    for (Case c : {Case{2, 1}, Case{3, 4}, Case{16, 4}, Case{17, 8}, Case{256, 8}, Case{257, 24}}) {
        auto s = BitmapToDibStreamForColors(&b, c.colors);
        EXPECT_EQ(s->Memory()[28], c.bits) << c.colors;
        EXPECT_EQ(s->Position(), 0);
    }
}

TEST(ColorReduce, OneAndFourBitCapturesCarryTheirColourTable) {
    const std::vector<TRGBQuad> std16 = DefaultPalette(TPixelFormat::pf4bit);
    struct Case { TRasterFormat target; int bits; int tableSize; };
    for (Case c : {Case{rf1Bit, 1, 2}, Case{rf4Bit, 4, 16}}) {
        SCOPED_TRACE(c.bits);
        const std::vector<TRGBQuad> table = c.bits == 1 ? DefaultPalette(TPixelFormat::pf1bit) : std16;
        const int w = 11, h = 3;
        TBitmap b(w, h);
        std::vector<int> want(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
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
                int index = c.bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
                const std::uint8_t* q = p + 54 + 4 * index;
                EXPECT_EQ(RGBColor(q[2], q[1], q[0]),
                          RGBColor(table[want[y * w + x]].rgbRed, table[want[y * w + x]].rgbGreen,
                                   table[want[y * w + x]].rgbBlue))
                    << x << "," << y;
            }
    }
}

TEST(ColorReduce, TwentyFourBitTargetOfAnIndexedBitmapIsItsCapture) {
    TBitmap b4(5, 2, TPixelFormat::pf4bit);
    b4.SetPixel(1, 0, clRed);
    b4.SetPixel(4, 1, clBlue);
    auto s = BitmapToDibStream(&b4, rf24Bit, rmFrequentColors);
    const std::uint8_t* p = s->Memory();
    ASSERT_EQ(s->Size(), 54 + 16 * 2);
    EXPECT_EQ(Le32(p + 10), 54u);
    EXPECT_EQ(p[28], 24);
    auto at = [&](int x, int y) {
        const std::uint8_t* q = p + 54 + (1 - y) * 16 + 3 * x;
        return RGBColor(q[2], q[1], q[0]);
    };
    EXPECT_EQ(at(1, 0), clRed);
    EXPECT_EQ(at(4, 1), clBlue);
    EXPECT_EQ(at(0, 0), clWhite);
}

// Every method run in place over the capture must give what it gives with
// separate input and output rows.
TEST(ColorReduce, InPlaceMatchesSeparateBuffers) {
    for (auto [w, h, levels] : {std::tuple{61, 47, 256}, std::tuple{13, 9, 4}, std::tuple{1, 5, 256},
                                     std::tuple{2, 7, 256}, std::tuple{3, 3, 256}, std::tuple{4, 6, 2}}) {
        TBitmap b = NoisyBitmap(w, h, 11 + w, levels);
        std::vector<std::uint8_t> capture = CaptureDib(&b, rf24Bit);
        const TBitmapInfoHeader header = TBitmapInfoHeader::ReadFrom(capture.data() + 14);
        const std::uint8_t* rows24 = capture.data() + 54;
        for (int m = rmFrequentColors; m <= rmGrayRamp; ++m) {
            SCOPED_TRACE(std::to_string(w) + " method " + std::to_string(m));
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
    }
}
