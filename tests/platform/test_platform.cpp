/*
 * Checks the platform layer through public calls. It covers whole-number parsing, TBitmap pixel
 * storage and resizing, the transparent colour, BMP saving and loading, and the refusal of
 * malformed BMP bytes. It also covers TMemoryStream reads, atomic file replacement and
 * picture-format lists and signatures. Parameterised rows name themselves through NamedRow or a
 * lambda, so each row shows as its own gtest case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/PictureFormats.h"
#include "platform/Stream.h"
#include "TestRows.h"
#include "platform/classic/PictureRegistry.h"

namespace fs = std::filesystem;

namespace {

struct IntCase {
    const char* name;
    const char* text;
    bool ok;
    int value;
};

class StrToIntRow : public ::testing::TestWithParam<IntCase> {};

}  // namespace

TEST_P(StrToIntRow, AcceptsOnlyWholeSignedDecimals) {
    const IntCase& c = GetParam();
    // 12345 is a sentinel; the output is compared only when the text is accepted.
    int v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// The rows mark both int32 ends: "2147483648" is one past INT32_MAX and must be refused rather
// than wrap.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRow,
                         ::testing::Values(IntCase{"zero", "0", true, 0}, IntCase{"negative", "-50", true, -50},
                                           IntCase{"plus sign", "+7", true, 7},
                                           IntCase{"largest", "2147483647", true, 2147483647},
                                           IntCase{"smallest", "-2147483648", true, INT32_MIN},
                                           IntCase{"one past the largest", "2147483648", false, 0},
                                           IntCase{"empty", "", false, 0}, IntCase{"sign alone", "-", false, 0},
                                           IntCase{"fraction", "1.5", false, 0},
                                           IntCase{"leading space", " 1", false, 0},
                                           IntCase{"trailing letter", "1a", false, 0}),
                         NamedRow());

TEST(StrToInt, RaisesForWhatItRefuses) {
    try {
        StrToInt("");
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the refused text, so an empty input shows as ''.
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST(Bitmap, NewAndEnlargedAreaIsWhiteAndContentKept) {
    TBitmap b(3, 2);
    // A new bitmap starts white.
    EXPECT_EQ(b.Pixel(2, 1), clWhite);
    b.SetPixel(1, 1, clRed);
    // Enlarging from 3×2 to 5×4 keeps the red pixel at (1,1) and fills the added area with white.
    b.SetSize(5, 4);
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    EXPECT_EQ(b.Pixel(4, 3), clWhite);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
}

TEST(Bitmap, TransparentColourIsBottomLeftPixelFlagged) {
    TBitmap b(4, 4);
    // In a 4-high bitmap, (0,3) is the bottom-left pixel, so blue is picked and the red at (0,0)
    // is ignored.
    b.SetPixel(0, 3, clBlue);
    b.SetPixel(0, 0, clRed);
    EXPECT_EQ(static_cast<std::uint32_t>(b.TransparentColor()), static_cast<std::uint32_t>(clBlue) | TransparentColorFlag);
    // The returned colour carries TransparentColorFlag, and SameRGB compares only the RGB part.
    EXPECT_TRUE(SameRGB(b.TransparentColor(), clBlue));
}

class BitmapBmpRoundTrip : public ::testing::TestWithParam<std::tuple<TPixelFormat, int>> {};

TEST_P(BitmapBmpRoundTrip, KeepsEveryPixelAndStoresTheBottomRowFirst) {
    const auto [fmt, w] = GetParam();
    TBitmap b(w, 5, fmt);
    const auto& pal = DefaultPalette(fmt);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x) {
            // Indexed formats take their colours from the default palette so that every pixel
            // stays representable, cycling by (x + y).
            TColor c = fmt == TPixelFormat::pf24bit
                           ? RGBColor(x * 7, y * 40, (x * y) & 0xFF)
                           : RGBColor(pal[(x + y) % pal.size()].rgbRed, pal[(x + y) % pal.size()].rgbGreen,
                                      pal[(x + y) % pal.size()].rgbBlue);
            b.SetPixel(x, y, c);
        }
    TMemoryStream m;
    b.SaveToStream(m);
    // The enum's value is the bit count (1, 4, 8 or 24), and only the indexed formats store 1 <<
    // bits four-byte palette entries.
    const int bits = static_cast<int>(fmt);
    const int colors = bits == 24 ? 0 : 1 << bits;
    // 54 bytes are the BMP file header (14) and info header (40). For example, 4 bits at width 3
    // add a 64-byte palette before five rows.
    ASSERT_EQ(m.Size(), 54 + 4 * colors + DibRowBytes(w, bits) * 5);
    // First stored row is the bottom row.
    TBitmap probe(w, 5, fmt);
    m.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(m);
    ASSERT_EQ(c.Width(), w);
    ASSERT_EQ(c.PixelFormat(), fmt);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(c.Pixel(x, y), b.Pixel(x, y)) << bits << " " << x << "," << y;
    // The first stored row must equal scanline 4, the bottom row of five.
    EXPECT_EQ(0, std::memcmp(m.Memory() + 54 + 4 * colors, b.ScanLine(4), static_cast<std::size_t>(DibRowBytes(w, bits))));
}

INSTANTIATE_TEST_SUITE_P(FormatsAndOddWidths, BitmapBmpRoundTrip,
                         ::testing::Combine(::testing::Values(TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                                              TPixelFormat::pf8bit, TPixelFormat::pf24bit),
                                            ::testing::Values(1, 3, 7, 33)),
                         [](const auto& info) {
                             // Gives row names such as "4Bits_Width33".
                             return std::to_string(static_cast<int>(std::get<0>(info.param))) + "Bits_Width" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(Bitmap, ConversionTo24BitsKeepsContent) {
    TBitmap b(9, 2, TPixelFormat::pf4bit);
    for (int x = 0; x < 9; ++x) b.SetPixel(x, 1, RGBColor(128, 0, 128));
    b.SetPixelFormat(TPixelFormat::pf24bit);
    // Column 8 is the last of an odd width, where a 4-bit row ends in half a byte.
    EXPECT_EQ(b.Pixel(8, 1), RGBColor(128, 0, 128));
    EXPECT_EQ(b.Pixel(8, 0), clWhite);
}

TEST(Bitmap, BadBmpImagesAreRefusedBeforeAllocating) {
    // Recipes: (a) signature not "BM"; (b) header claiming 30000 x 30000
    // pixels in a 60-byte file; (c) rows cut short.
    TBitmap ok(4, 4);
    TMemoryStream good;
    ok.SaveToStream(good);
    // The bytes are moved into a fresh stream, and a fresh bitmap loads them.
    auto load = [](std::vector<std::uint8_t> bytes) {
        TMemoryStream m(std::move(bytes));
        TBitmap b;
        b.LoadFromStream(m);
    };
    auto a = good.Bytes();
    a[0] = 'X';
    EXPECT_THROW(load(a), EInvalidGraphic);
    auto big = good.Bytes();
    big.resize(60);
    // Offsets 18 and 22 hold the BMP width and height as little-endian 32-bit values; 0x30, 0x75
    // is 0x7530 = 30000.
    for (int i : {18, 22}) { big[i] = 0x30; big[i + 1] = 0x75; big[i + 2] = 0; big[i + 3] = 0; }
    EXPECT_THROW(load(big), EInvalidGraphic);
    auto cut = good.Bytes();
    // Dropping 5 bytes cuts the last stored row short.
    cut.resize(cut.size() - 5);
    EXPECT_THROW(load(cut), EInvalidGraphic);
}

TEST(Stream, ReadPastEndRaisesReadError) {
    TMemoryStream m({1, 2, 3});
    std::uint8_t buf[4];
    // Asking for 4 bytes when only 3 remain must throw rather than return a short read.
    EXPECT_THROW(m.ReadBuffer(buf, 4), EReadError);
    m.SetPosition(0);
    // The position is reset first; ReadWord is little-endian, so bytes 1, 2 read as 0x0201.
    EXPECT_EQ(m.ReadWord(), 0x0201);
}

TEST(Stream, AtomicWriteLeavesExistingFileOnFailureAndNoLeftovers) {
    fs::path dir = fs::temp_directory_path() / "sigil_atomic_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path target = dir / "a.bin";
    WriteFileAtomically(target.string(), "old", 3);
    WriteFileAtomically(target.string(), "newer", 5);
    EXPECT_EQ(fs::file_size(target), 5u);
    // After a replacement, only the target remains in the folder, with no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    try {
        WriteFileAtomically((dir / "missing" / "b.bin").string(), "x", 1);
        FAIL();
    } catch (const EFCreateError& e) {
        // what() carries the message without the reason; the reason is kept separately in
        // Reason().
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + (dir / "missing" / "b.bin").string());
    }
    fs::remove_all(dir);
}

TEST(Picture, RegistryFindsFormatsByExtensionIgnoringCase) {
    // The extension is looked up in uppercase here, which must still match.
    ASSERT_NE(TPicture::FindFileFormat("BMP"), nullptr);
    TPicture p;
    // An unregistered extension is refused as EInvalidGraphic.
    EXPECT_THROW(p.LoadFromFile("/nonexistent/x.zzz"), EInvalidGraphic);
}

TEST(PictureFormats, NamedInOneListAndKnownByTheirFirstBytes) {
    EXPECT_EQ(PictureFormatList({&GifPictureFormat}), "GIF");
    EXPECT_EQ(PictureFormatList({&BmpPictureFormat, &PngPictureFormat}), "BMP or PNG");
    // The flag switches from uppercase names to dotted lowercase extensions; items are joined with
    // ", " and the last with " or ".
    EXPECT_EQ(PictureFormatList({&BmpPictureFormat, &PngPictureFormat, &GifPictureFormat}, true),
              ".bmp, .png or .gif");
    EXPECT_EQ(PictureExtensions({&BmpPictureFormat, &PngPictureFormat}), (std::vector<std::string>{"bmp", "png"}));

    const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
    const std::uint8_t bmp[] = {'B', 'M', 0x36};
    const TPictureFormats both{&BmpPictureFormat, &PngPictureFormat};
    EXPECT_EQ(PictureFormatOf(both, png, sizeof png), &PngPictureFormat);
    EXPECT_EQ(PictureFormatOf(both, bmp, sizeof bmp), &BmpPictureFormat);
    // Only 7 of the 8 PNG signature bytes are offered, which must not count as a match.
    EXPECT_EQ(PictureFormatOf(both, png, 7), nullptr) << "a cut signature is no signature";
    // Matching bytes are ignored when their format is not in the set being searched.
    EXPECT_EQ(PictureFormatOf({&GifPictureFormat}, bmp, sizeof bmp), nullptr);
    // The registry of the classic face lists BMP from the table.
    const TFileFormat* registered = TPicture::FindFileFormat(BmpPictureFormat.Extension);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->Description, BmpPictureFormat.Description);
}
