// Reading GIF files into the model and decoding their frames: hand-made
// files for the odd cases, the writer for round trips.
#include <gtest/gtest.h>

#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include "gif/GifImage.h"
#include "gif/GifImageData.h"
#include "gif/test_gif_read_util.h"
#include "palette/ColorReduce.h"
#include "platform/classic/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "TestRows.h"

using namespace gifr;

namespace {

// sig is the six-byte signature plus version placed in the header; version is only checked for
// rows that load.
struct VersionCase {
    const char* name;
    std::string sig;
    std::string error;  // empty: accepted
    TGIFFormatVersion version;
};

class GifReadHeaderVersion : public ::testing::TestWithParam<VersionCase> {};

}  // namespace

// LoadError gives the error text, empty when loading succeeds. Only accepted signatures are loaded
// a second time to check the version and the single frame.
TEST_P(GifReadHeaderVersion, IsReadLetterCaseIgnored) {
    const VersionCase& c = GetParam();
    TGIFImage img;
    Bytes file = Header(2, 2, 2, 0, c.sig) << Image(2, 2, Pixels0123()) << Bytes{0x3B};
    EXPECT_EQ(LoadError(file), c.error) << c.sig;
    if (c.error.empty()) {
        Load(img, file);
        EXPECT_EQ(img.Version, c.version) << c.sig;
        EXPECT_EQ(img.Count(), 1);
    }
}

// Letter case is ignored both in "GIF" and in the version letter. "88a" and a wrong first letter
// are refused with the same message.
INSTANTIATE_TEST_SUITE_P(Signatures, GifReadHeaderVersion,
                         ::testing::Values(VersionCase{"89a", "GIF89a", "", fv89a},
                                           VersionCase{"87a", "GIF87a", "", fv87a},
                                           VersionCase{"89a mixed case", "gif89A", "", fv89a},
                                           VersionCase{"87a mixed case", "GiF87A", "", fv87a},
                                           VersionCase{"88a", "GIF88a", "Unknown GIF version", fvUnknown},
                                           VersionCase{"not GIF", "JIF89a", "Unknown GIF version", fvUnknown}),
                         NamedRow());

// "GIF8" is four bytes, fewer than the six of signature and version, and is refused. Input with no
// bytes at all is not an error.
TEST(GifRead, HeaderTooShortOrAbsent) {
    // Too short for signature and version.
    EXPECT_EQ(LoadError(Str("GIF8")), "Unknown GIF version");
    // Nothing at all gives an image without frames.
    TGIFImage empty;
    Load(empty, {});
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.FrameIndex, -1);
}

// The 5x4 screen has a 2-bit global table (4 entries) and background index 3. The 2x2 frame sits
// at (3, 2). The bytes after the 0x3B trailer are never read.
TEST(GifRead, ScreenDataAndFrameDecoding) {
    TGIFImage img;
    int changes = 0;
    img.OnChange = [&](TGraphic&) { ++changes; };
    Load(img, Header(5, 4, 2, 3) << Image(2, 2, Pixels0123(), 0, false, 3, 2) << Bytes{0x3B, 'j', 'u', 'n', 'k'});
    EXPECT_EQ(img.ScreenWidth, 5);
    EXPECT_EQ(img.ScreenHeight, 4);
    EXPECT_EQ(img.BackgroundColor, Entry(3));
    EXPECT_EQ(img.Data->BitsPerPixel, 2);
    EXPECT_EQ(img.Data->ColorResolution, 8);
    EXPECT_EQ(img.Data->ColorTable.Count, 4);
    ASSERT_EQ(img.Count(), 1);
    EXPECT_EQ(img.FrameIndex, 0);
    EXPECT_GE(changes, 1);
    TGIFFrame* f = img.Frames(0);
    EXPECT_EQ(f->Origin, (TPoint{3, 2}));
    EXPECT_EQ(f->Item->FrameWidth, 2);
    EXPECT_EQ(f->Item->BitsPerPixel, 2);
    EXPECT_FALSE(f->LocalColors);
    EXPECT_FALSE(f->Corrupted);
    EXPECT_EQ(f->TransparentColor, clWhite);  // no graphic control block
    // Decoded at load: a 4-bit bitmap with the table's colours, grey filler entries.
    ASSERT_TRUE(f->Bitmap);
    TBitmap* bmp = f->Bitmap.get();
    EXPECT_EQ(bmp->BitsPerPixel(), 4);
    EXPECT_EQ(bmp->Pixel(0, 0), Entry(0));
    EXPECT_EQ(bmp->Pixel(1, 0), Entry(1));
    EXPECT_EQ(bmp->Pixel(0, 1), Entry(2));
    EXPECT_EQ(bmp->Pixel(1, 1), Entry(3));
    ASSERT_EQ(bmp->Palette().size(), 16u);
    EXPECT_EQ(bmp->Palette()[15], (TRGBQuad{128, 128, 128, 0}));
    // The encoded data is the image data block byte for byte.
    EXPECT_EQ(f->Item->EncodedData->Bytes(), Pixels0123());

    // Background index beyond the table keeps white; width 0 takes the screen's.
    TGIFImage img2;
    // Background index 9 lies past the 4-entry table, so the background stays white. A 0 x 0
    // descriptor takes the screen's 2 x 2.
    Load(img2, Header(2, 2, 2, 9) << Image(0, 0, Pixels0123()) << Bytes{0x3B});
    EXPECT_EQ(img2.BackgroundColor, clWhite);
    EXPECT_EQ(img2.Frames(0)->Item->FrameWidth, 2);
    EXPECT_EQ(img2.Frames(0)->Item->FrameHeight, 2);
}

// With a 3-bit minimum code size, the GIF clear code is 8, the end code is 9, and codes start 4
// bits wide. The data clears, gives indexes 0 to 4, then ends.
TEST(GifRead, LocalTableInterlacingAndLazyFrames) {
    // Frame 1: local 8-entry table (3 bits: stored as 4-bit), interlaced 1x5 picture.
    Bytes interlacedData = DataBlock(3, {{8, 4}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {9, 4}});
    Bytes file = Header(4, 5) << Image(2, 2, Pixels0123()) << Image(1, 5, interlacedData, 3, true) << Bytes{0x3B};
    TGIFImage img;
    Load(img, file);
    ASSERT_EQ(img.Count(), 2);
    TGIFFrame* f = img.Frames(1);
    EXPECT_FALSE(f->Bitmap) << "only frame 0 is decoded by a load";
    EXPECT_TRUE(f->LocalColors);
    EXPECT_TRUE(f->Interlaced);
    EXPECT_EQ(f->Item->BitsPerPixel, 3);
    EXPECT_EQ(f->Item->ColorTable->Count, 8);
    // 0xC2 = 0x80 (local table) + 0x40 (interlaced) + size field 2, which means 2^(2+1) = 8
    // entries.
    EXPECT_EQ(f->Item->DescriptorFlags, 0xC2);
    // A load decodes only frame 0, so this call is what decodes frame 1.
    TBitmap* bmp = f->GetBitmap();
    ASSERT_EQ(bmp->BitsPerPixel(), 4);
    ASSERT_EQ(bmp->Palette().size(), 16u);
    EXPECT_EQ(bmp->Palette()[8], (TRGBQuad{128, 128, 128, 0}));
    // Rows receive pixels in the order 0, 4, 2, 1, 3.
    int expected[5] = {0, 3, 2, 4, 1};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(bmp->Pixel(0, y), Entry(expected[y])) << "row " << y;
}

namespace {

struct GceCase {
    const char* name;
    Bytes (*gces)();
    TColor transparent;
    int delayMs;
    int disposal;
};

class GifReadGraphicControl : public ::testing::TestWithParam<GceCase> {};

}  // namespace

// Graphic control blocks come before the image. Every case leaves one kept in the frame's
// extensions, with block size 4.
TEST_P(GifReadGraphicControl, SetsTransparencyDelayAndDisposal) {
    const GceCase& c = GetParam();
    TGIFImage img;
    Load(img, Header(2, 2) << c.gces() << Image(2, 2, Pixels0123()) << Bytes{0x3B});
    ASSERT_EQ(img.Count(), 1);
    TGIFFrame* f = img.Frames(0);
    EXPECT_EQ(f->TransparentColor, c.transparent);
    EXPECT_EQ(f->DelayMs, c.delayMs);
    EXPECT_EQ(f->Disposal, c.disposal);
    ASSERT_TRUE(f->Extensions);
    EXPECT_EQ(FindExtension(f->Extensions.get(), ekGraphicControl)->BlockBytes[0], 4);
}

// Delays are in hundredths, so 7 gives 70 ms. Disposal sits at bit 2 and up, and flag bit 1 marks
// transparency. Without that flag the colour is clNone, while a file without a block keeps white.
// Index 5 lies past a 4-entry table, so white stays. With two blocks the larger delay wins (30
// gives 300 ms), while disposal and transparency come from the last. 65535 hundredths is held at
// 65535 ms.
INSTANTIATE_TEST_SUITE_P(
    Blocks, GifReadGraphicControl,
    ::testing::Values(
        GceCase{"delay 7, no transparency, disposal 2", [] { return Gce(2 << 2, 7, 0); }, clNone, 70, 2},
        GceCase{"transparent index 1", [] { return Gce(1, 0, 1); }, Entry(1), 0, 0},
        GceCase{"transparent index 5 in a 4-entry table keeps white", [] { return Gce(1, 0, 5); }, clWhite, 0, 0},
        GceCase{"two blocks: larger delay, last disposal and transparency",
                [] { return Gce(1 | (1 << 2), 30, 2) << Gce(3 << 2, 5, 0); }, clNone, 300, 3},
        GceCase{"delay 65535 hundredths is held at 65535 ms", [] { return Gce(0, 65535, 0); }, clNone, 65535, 0}),
    NamedRow());

namespace {

struct LoopCase {
    const char* name;
    Bytes (*block)();
    bool looping;
    int repeat;
};

class GifReadLoopBlock : public ::testing::TestWithParam<LoopCase> {};

}  // namespace

// A loop block sets Looping and RepeatCount on the image, and the frame keeps no extension for it.
TEST_P(GifReadLoopBlock, SetsTheLoopAndIsNotKept) {
    const LoopCase& c = GetParam();
    TGIFImage img;
    Load(img, Header(2, 2) << c.block() << Image(2, 2, Pixels0123()) << Bytes{0x3B});
    EXPECT_EQ(img.Looping, c.looping);
    EXPECT_EQ(img.RepeatCount, c.repeat);
    EXPECT_EQ(img.Count(), 1);
    EXPECT_FALSE(img.Frames(0)->Extensions) << "application blocks are not kept";
}

// A count of 0 means looping forever with repeat 0; 40000 is held at 30000. An unknown identifier
// leaves the defaults: not looping, repeat 1.
INSTANTIATE_TEST_SUITE_P(Blocks, GifReadLoopBlock,
                         ::testing::Values(LoopCase{"forever", [] { return Loop(0); }, true, 0},
                                           LoopCase{"held at 30000", [] { return Loop(40000); }, true, 30000},
                                           LoopCase{"animexts", [] { return Loop(3, "ANIMEXTS1.0"); }, true, 3},
                                           LoopCase{"other id", [] { return Loop(3, "XNIMEXTS1.0"); }, false, 1}),
                         NamedRow());

// Comments before an image belong to that frame. Comment blocks after the last image go to the
// image's Comment, with a "\r\n\r\n" entry between blocks.
TEST(GifRead, Comments) {
    TGIFImage img;
    Load(img, Header(2, 2) << Comment({"frame", "note"}) << Image(2, 2, Pixels0123()) << Comment({"first"})
                           << Comment({"second"}) << Bytes{0x3B});
    EXPECT_EQ(img.Frames(0)->Comment(), (TStringList{"frame", "note"}));
    EXPECT_EQ(img.Data->Comment, (TStringList{"first", "\r\n\r\n", "second"}));

    // A plain-text block drops the extensions gathered before it.
    Bytes plain{0x21, 0x01, 12};
    // Extension label 0x01, block size 12 with 12 zero bytes, then the text sub-blocks. The
    // comment before it is dropped; the graphic control block after it is kept (4 gives 40 ms).
    plain = plain << Bytes(12, 0) << SubBlocks({"text"});
    TGIFImage img2;
    Load(img2, Header(2, 2) << Comment({"gone"}) << plain << Gce(0, 4, 0) << Image(2, 2, Pixels0123()) << Bytes{0x3B});
    ASSERT_TRUE(img2.Frames(0)->Extensions);
    EXPECT_EQ(img2.Frames(0)->Extensions->size(), 1u);
    EXPECT_EQ(img2.Frames(0)->DelayMs, 40);
}

namespace {

struct InputCase {
    const char* name;
    Bytes (*file)();
    std::string error;  // empty: loads
    int frames;
};

// Cut inside the first sub-block.
Bytes CutInFirstSubBlock() {
    // The first three image data bytes: the code size byte, the first sub-block's length and one
    // data byte, so the sub-block is cut short.
    Bytes pix = Pixels0123();
    return Header(2, 2) << Image(2, 2, Bytes(pix.begin(), pix.begin() + 3));
}

class GifReadInput : public ::testing::TestWithParam<InputCase> {};

}  // namespace

// The error text is checked first. The input is then loaded again with any error swallowed, so the
// frames read before a failure can be counted.
TEST_P(GifReadInput, LoadsOrFailsKeepingTheFramesRead) {
    const InputCase& c = GetParam();
    const Bytes file = c.file();
    EXPECT_EQ(LoadError(file), c.error);
    TGIFImage img;
    try {
        Load(img, file);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(img.Count(), c.frames);
}

// Reading stops quietly at the end of input, at a missing trailer, and at a stray byte after an
// image. Zero bytes between blocks are skipped. A stray byte after extensions fails unless it is
// the last byte. A truncated descriptor, screen or table fails. An image without any colour table
// still loads.
INSTANTIATE_TEST_SUITE_P(
    ForgivingAndFailing, GifReadInput,
    ::testing::Values(
        InputCase{"ends right after the global table", [] { return Header(2, 2); }, "", 0},
        InputCase{"extension label 0x2C", [] { return Header(2, 2) << Bytes{0x21, 0x2C, 0x00}; },
                  "Unrecognized extension block: 2C", 0},
        InputCase{"stray byte after an image ends reading quietly",
                  [] { return Header(2, 2) << Image(2, 2, Pixels0123()) << Bytes{'x'} << Image(2, 2, Pixels0123()); },
                  "", 1},
        InputCase{"zero bytes between blocks are skipped",
                  [] { return Header(2, 2) << Image(2, 2, Pixels0123()) << Bytes{0, 0} << Image(2, 2, Pixels0123()); },
                  "", 2},
        InputCase{"stray byte after extensions", [] { return Header(2, 2) << Gce(0, 0, 0) << Bytes{'x', 0x3B}; },
                  "Stream read error", 0},
        InputCase{"stray last byte after extensions: the input is used up",
                  [] { return Header(2, 2) << Gce(0, 0, 0) << Bytes{'x'}; }, "", 0},
        InputCase{"stray byte where the first block should be", [] { return Header(2, 2) << Bytes{'x', 0x3B}; },
                  "Stream read error", 0},
        InputCase{"file ends inside the image descriptor", [] { return Header(2, 2) << Bytes{0x2C, 0, 0, 0}; },
                  "Stream read error", 0},
        InputCase{"file ends inside the local table",
                  [] { return Header(2, 2) << Bytes{0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x81, 1, 2}; }, "Stream read error",
                  0},
        InputCase{"no colour table at all: decoded over greys",
                  [] { return Header(2, 2, 0) << Image(2, 2, Pixels0123()) << Bytes{0x3B}; }, "", 1},
        InputCase{"file ends inside the screen descriptor", [] { return Str("GIF89a") << Bytes{2, 0, 2}; },
                  "Stream read error", 0},
        InputCase{"cut inside a sub-block: frame kept, damaged", CutInFirstSubBlock, "", 1},
        InputCase{"ends without the trailer", [] { return Header(2, 2) << Image(2, 2, Pixels0123()); }, "", 1}),
    NamedRow());

TEST(GifRead, CutFramesKeepTheirWholeSubBlocks) {
    Bytes pix = Pixels0123();
    Bytes cut = CutInFirstSubBlock();
    // The cut frame holds its whole sub-blocks only (here: just the code size byte) and is marked.
    TGIFImage img;
    Load(img, cut);
    EXPECT_TRUE(img.Frames(0)->Corrupted);
    EXPECT_EQ(img.Frames(0)->Item->EncodedData->Bytes(), Bytes{2});

    // Two sub-blocks, the second cut: the first survives, without a terminator.
    Bytes two{2, 1, pix[2], 2, pix[3]};
    TGIFImage img2;
    Load(img2, Header(2, 2) << Image(2, 2, two));
    EXPECT_TRUE(img2.Frames(0)->Corrupted);
    EXPECT_EQ(img2.Frames(0)->Item->EncodedData->Bytes(), (Bytes{2, 1, pix[2]}));
}

namespace {

struct SizeCase {
    int w, h;
    bool refused;
};

class GifReadFiveDataBytes : public ::testing::TestWithParam<SizeCase> {};

}  // namespace

// Within the bitmap's limits but far beyond what 5 bytes of LZW data can fill
// (65,536 pixels free, then 4,096 a byte of data).
TEST_P(GifReadFiveDataBytes, FillNoMoreThanTheyCan) {
    // A 1-bit table gives a 2-bit minimum code size: clear 4, index 0, end 5, all 3 bits wide, in
    // five bytes. The allowance is 65,536 + 5 x 4,096 = 86,016 pixels. 256 x 256 = 65,536 and 292
    // x 294 = 85,848 pass; 300 x 300 = 90,000 and 8000 x 8000 are refused.
    const auto [w, h, refused] = GetParam();
    Bytes fiveBytes = DataBlock(2, {{4, 3}, {0, 3}, {5, 3}});
    ASSERT_EQ(fiveBytes.size(), 5u);
    Bytes file = Header(w, h, 1) << Image(w, h, fiveBytes) << Bytes{0x3B};
    std::string expected =
        refused ? "GIF frame too large to decode (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)" : "";
    EXPECT_EQ(LoadError(file), expected) << w << " x " << h;
}

INSTANTIATE_TEST_SUITE_P(Frames, GifReadFiveDataBytes,
                         ::testing::Values(SizeCase{8000, 8000, true}, SizeCase{300, 300, true},
                                           SizeCase{256, 256, false}, SizeCase{292, 294, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(GifRead, OversizedFramesAreRefusedBeforeDecoding) {
    // 65535 x 65535 frame and a handful of data bytes: the classic bomb, 35 bytes.
    Bytes bomb = Header(65535, 65535, 1) << Image(65535, 65535, DataBlock(2, {{4, 3}, {0, 3}, {5, 3}})) << Bytes{0x3B};
    // 65535 x 65535 is about 4.3 billion pixels, far past the allowance that five data bytes give,
    // so the frame is refused without being decoded.
    EXPECT_EQ(LoadError(bomb), "GIF frame too large to decode (65535 x 65535 pixels)");
    // A large frame whose data does cover it is decoded.
    TBitmap flat(3000, 2000, TPixelFormat::pf24bit);
    flat.Fill(clRed);
    TGIFImage out;
    out.Assign(&flat);
    TMemoryStream file;
    out.SaveToStream(file);
    file.SetPosition(0);
    TGIFImage in;
    in.LoadFromStream(file);
    // 3000 x 2000 = 6,000,000 pixels, and 6000000 / 4096 * 4 = 5,856 bytes as an upper bound.
    // Meanwhile the data must still exceed (6,000,000 - 65,536) / 4,096, about 1,449 bytes, to
    // pass the size check.
    EXPECT_LT(file.Size(), 6000000 / 4096 * 4) << "a flat picture compresses far";
    EXPECT_EQ(in.Frames(0)->Bitmap->Width(), 3000);
    EXPECT_EQ(in.Frames(0)->Bitmap->Pixel(2999, 1999), clRed);
}

TEST(GifRead, LengthPrefixedFormAndFiles) {
    Bytes gif = Header(2, 2) << Image(2, 2, Pixels0123()) << Bytes{0x3B};
    // The length is written little-endian in four bytes; only the low byte is set, which is enough
    // while the GIF is under 256 bytes. The trailing 0xEE must stay unread.
    Bytes prefixed{static_cast<std::uint8_t>(gif.size()), 0, 0, 0};
    prefixed = prefixed << gif << Bytes{0xEE};
    TMemoryStream s(prefixed);
    TGIFImage img;
    img.ReadData(s);
    EXPECT_EQ(img.Count(), 1);
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(gif.size() + 4)) << "reads exactly the announced bytes";

    // A size beyond what the stream holds, small or absurd.
    for (std::uint32_t size : {static_cast<std::uint32_t>(gif.size() + 1), 0xFFFFFFF0u}) {
        Bytes bad{static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                  static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
        bad = bad << gif;
        TMemoryStream bs(bad);
        TGIFImage i2;
        try {
            i2.ReadData(bs);
            ADD_FAILURE() << "no error for size " << size;
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }

    TGIFImage missing;
    try {
        missing.LoadFromFile("/nonexistent/x.gif");
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/x.gif");
    }
}

namespace {

struct MethodCase {
    const char* name;
    TReductionMethod method;
};

class GifReadRoundTrip : public ::testing::TestWithParam<MethodCase> {};

}  // namespace

// A 37x23 gradient (channels x*7 <= 252, y*11 <= 242 and (x*y)%256) is reduced to 8 bits by the
// method and encoded. Interlacing alternates with the method's numeric value. The reloaded encoded
// bytes and every pixel must equal a separate reduction through BitmapToDibStream with the same
// method.
TEST_P(GifReadRoundTrip, ThroughTheWriterForTheReductionMethod) {
    const TReductionMethod m = GetParam().method;
    TBitmap src(37, 23, TPixelFormat::pf24bit);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) src.SetPixel(x, y, RGBColor(x * 7, y * 11, (x * y) % 256));
    TGIFImage out;
    out.Assign(&src);
    out.Frames(0)->DelayMs = 120;
    out.Frames(0)->Disposal = 1;
    out.Frames(0)->Interlaced = (m % 2) == 1;
    out.Frames(0)->SetComment({"a frame"});
    out.Data->Comment = {"hello", "world"};
    // The frame encoded from the method's reduction; the writer keeps it.
    out.Frames(0)->EncodeIndexed(ReduceToIndexed(src, rf8Bit, m));
    TMemoryStream file;
    out.SaveToStream(file);
    // What the encoder saw: the 8-bit reduction of the bitmap.
    auto dib = BitmapToDibStream(&src, rf8Bit, m);
    TBitmap reduced;
    dib->SetPosition(0);
    reduced.LoadFromStream(*dib);

    file.SetPosition(0);
    TGIFImage in;
    in.LoadFromStream(file);
    ASSERT_EQ(in.Count(), 1);
    EXPECT_EQ(in.ScreenWidth, 37);
    EXPECT_EQ(in.ScreenHeight, 23);
    EXPECT_EQ(in.Data->Comment, (TStringList{"hello", "world"}));
    TGIFFrame* f = in.Frames(0);
    EXPECT_EQ(f->DelayMs, 120);
    EXPECT_EQ(f->Disposal, 1);
    EXPECT_EQ(f->Interlaced, out.Frames(0)->Interlaced);
    EXPECT_EQ(f->Comment(), (TStringList{"a frame"}));
    EXPECT_FALSE(f->Corrupted);
    EXPECT_EQ(f->Item->EncodedData->Bytes(), out.Frames(0)->Item->EncodedData->Bytes());
    TBitmap* bmp = f->GetBitmap();
    ASSERT_EQ(bmp->Width(), 37);
    ASSERT_EQ(bmp->Height(), 23);
    int mismatches = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) mismatches += bmp->Pixel(x, y) != reduced.Pixel(x, y);
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, GifReadRoundTrip,
                         ::testing::Values(MethodCase{"frequent colours", rmFrequentColors},
                                           MethodCase{"median cut", rmMedianCut},
                                           MethodCase{"levels 784", rmLevels784}, MethodCase{"levels 666", rmLevels666},
                                           MethodCase{"channel mosaic", rmChannelMosaic},
                                           MethodCase{"grey ramp", rmGrayRamp}),
                         NamedRow());

TEST(GifRead, ClipboardExchange) {
    TBitmap src(9, 4, TPixelFormat::pf24bit);
    src.Fill(clRed);
    src.SetPixel(2, 1, clBlue);
    TGIFImage out;
    out.Assign(&src);
    TMemoryStream ignored;
    out.SaveToStream(ignored);  // encodes the frame, so the GIF form goes on the clipboard too
    TMemoryClipboard clip;
    std::uint32_t bitmapFormat = RegisterClipboardFormat("Bitmap");
    // Because the frame is already encoded, the GIF form is put on the clipboard next to the
    // bitmap.
    out.SaveToClipboardFormat(bitmapFormat, clip);
    ASSERT_TRUE(clip.HasFormat(GifClipboardFormat()));

    TGIFImage in;
    in.LoadFromClipboardFormat(bitmapFormat, clip);
    ASSERT_EQ(in.Count(), 1);
    EXPECT_EQ(in.FrameIndex, 0);
    EXPECT_EQ(in.CurrentBitmap()->Pixel(2, 1), clBlue);
    EXPECT_EQ(in.CurrentBitmap()->Pixel(0, 0), clRed);

    // Only a bitmap on the clipboard: it becomes a one-frame image.
    TMemoryClipboard onlyBitmap;
    TMemoryStream bmp;
    src.SaveToStream(bmp);
    onlyBitmap.SetData(bitmapFormat, bmp.Bytes());
    TGIFImage fromBitmap;
    fromBitmap.LoadFromClipboardFormat(bitmapFormat, onlyBitmap);
    ASSERT_EQ(fromBitmap.Count(), 1);
    EXPECT_EQ(fromBitmap.CurrentBitmap()->Pixel(2, 1), clBlue);

    // GIF data whose length prefix promises more than it holds.
    TMemoryClipboard bad;
    // The prefix announces 0xFFFF = 65,535 bytes, but only 3 follow. The GIF form is read when
    // present, even with the bitmap format asked for, so this fails with EReadError.
    bad.SetData(GifClipboardFormat(), Bytes{0xFF, 0xFF, 0, 0, 'G', 'I', 'F'});
    TGIFImage none;
    EXPECT_THROW(none.LoadFromClipboardFormat(bitmapFormat, bad), EReadError);
}

TEST(GifRead, DrawAndAssignDecodedFrame) {
    TGIFImage img;
    // Transparent index 3 is the bottom-right pixel of the 2x2 frame, so Draw leaves the black
    // canvas showing there.
    Load(img, Header(2, 2) << Gce(1, 0, 3) << Image(2, 2, Pixels0123()) << Bytes{0x3B});
    TBitmap canvas(2, 2, TPixelFormat::pf24bit);
    canvas.Fill(clBlack);
    img.Draw(canvas, TRect{0, 0, 2, 2});
    EXPECT_EQ(canvas.Pixel(0, 0), Entry(0));
    EXPECT_EQ(canvas.Pixel(1, 1), clBlack) << "the transparent colour is left out";

    TBitmap copy;
    copy.Assign(&img);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.Pixel(1, 0), Entry(1));
    EXPECT_TRUE(copy.Transparent());
    EXPECT_TRUE(SameRGB(copy.TransparentColor(), Entry(3))) << "the frame's transparent colour, not the bottom-left pixel";
    EXPECT_TRUE(SameRGB(copy.Pixel(0, 1), Entry(2)));
}

namespace {

// Whole keeps the encoded data as it is, Short swaps in one 12-byte sub-block and a terminator,
// and Damaged flips bits in the middle byte.
enum class Cut { Whole, Short, Damaged };

struct FrameCase {
    int colorBits;  // 1 gives 1-bit rows, 3 gives 4-bit rows with grey entries, 5 gives 8-bit rows
    bool interlaced;
    Cut cut;
};

class DecodedFrameBytes : public ::testing::TestWithParam<FrameCase> {};

// A 13 x 9 frame (filler in every row at every depth) decoded by the frame
// has the bytes of a decode into cleared rows: pixels, zero where the data
// stops, zero filler; its BMP file image is those rows under the header and
// the table (entries past the frame's, four bytes of 128).
TEST_P(DecodedFrameBytes, AsDecodedIntoClearedRows) {
    const FrameCase c = GetParam();
    const int w = 13, h = 9;
    // Depths map to bitmap widths: 1 to 1, 3 to 4, 5 to 8 bits per pixel.
    const int bits = c.colorBits == 1 ? 1 : c.colorBits <= 4 ? 4 : 8;
    // Rows are padded to four bytes. With 13 pixels that gives 4 bytes at 1 bit, 8 at 4 bits (6.5
    // rounded up) and 16 at 8 bits, so every row has filler.
    const int rowBytes = DibRowBytes(w, bits);

    // Top-down rows of indexes in the table, encoded as the writer would.
    Bytes rows(static_cast<std::size_t>(rowBytes) * h, 0);
    std::uint32_t seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed seed makes the indexes the same on every run. The mask keeps each index
            // below 1 << colorBits, inside the local table.
            seed = seed * 1103515245u + 12345u;
            const unsigned v = (seed >> 16) & ((1u << c.colorBits) - 1);
            // Pixels are packed from the high bits down. At 4 bits, x = 3 goes into byte 1 with
            // shift 8-4-4 = 0, the low nibble; at 1 bit, x = 9 goes into byte 1 with shift 6.
            rows[static_cast<std::size_t>(y * rowBytes + x * bits / 8)] |=
                static_cast<std::uint8_t>(v << (8 - bits - (x * bits) % 8));
        }
    TGifRows info{w, h, bits};
    info.TopDown = true;
    TMemoryStream encoded;
    EncodeImageData(encoded, info, c.interlaced, {}, rows.data());
    Bytes data = encoded.Bytes();
    // Keeps the code size byte and puts data bytes 2 to 13 into a single sub-block of 12, then a
    // terminator. This assumes the first encoded sub-block holds at least 12 bytes.
    if (c.cut == Cut::Short) data = Bytes{data[0], 12} << Bytes(data.begin() + 2, data.begin() + 14) << Bytes{0};
    if (c.cut == Cut::Damaged) data[data.size() / 2] ^= 0x5A;

    // What a decode into cleared rows gives.
    Bytes expected(rows.size(), 0);
    TMemoryStream source(data);
    // The reference decode goes into zeroed rows. Its result says whether the data counts as
    // damaged, and the frame's Corrupted flag must agree.
    const bool damaged = DecodeImageData(source, info, c.interlaced, {}, expected.data(), c.colorBits, true);

    // Header(w, h, 0) gives no global table, so the frame carries a local table of colorBits bits.
    const Bytes file = Header(w, h, 0) << Image(w, h, data, c.colorBits, c.interlaced) << Bytes{0x3B};
    TGIFImage img;
    TMemoryStream in(file);
    img.ParseGifData(in, in.Size(), false);
    ASSERT_EQ(img.Count(), 1);
    TGIFFrame* f = img.Frames(0);
    {
        // What a block just freed held, in case the rows get it back.
        std::vector<std::uint8_t> junk(rows.size(), 0xA5);
        EXPECT_EQ(junk.back(), 0xA5);
    }
    TBitmap* bmp = f->GetBitmap();
    ASSERT_EQ(bmp->BitsPerPixel(), bits);
    ASSERT_EQ(bmp->Width(), w);
    ASSERT_EQ(bmp->Height(), h);
    ASSERT_EQ(bmp->RowBytes(), rowBytes);
    // Only rows.size() bytes are compared, which is exactly the h padded rows.
    EXPECT_EQ(Bytes(bmp->Bits(), bmp->Bits() + rows.size()), expected);
    EXPECT_EQ(f->Corrupted, damaged);
    if (c.cut == Cut::Whole) {
        EXPECT_EQ(expected, rows);
    }
    if (c.cut == Cut::Short) {
        EXPECT_TRUE(damaged);
    }

    Bytes head = Str("BM");
    // Writes each value little-endian as two 16-bit words, low word first.
    auto put32 = [&](std::uint32_t v) { head = head << W(v & 0xFFFF) << W(v >> 16); };
    // File header 14 + info header 40 + four bytes per palette entry. At 4 bits that is 14 + 40 +
    // 64 = 118.
    const std::uint32_t offset = 14 + 40 + 4 * (1u << bits);
    put32(offset + static_cast<std::uint32_t>(rows.size()));
    put32(0);
    put32(offset);
    // Info header: size 40, width, a positive height (rows bottom-up), 1 plane in the low half and
    // the bit count in the high half, no compression, image size, then zero resolution and colour
    // counts.
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h), 1u | (std::uint32_t(bits) << 16), 0u,
                            static_cast<std::uint32_t>(rows.size()), 0u, 0u, 0u, 0u})
        put32(v);
    std::vector<TRGBQuad> palette;
    for (int i = 0; i < (1 << bits); ++i) {
        if (i < (1 << c.colorBits)) {
            head = head << Bytes{B(i), G(i), R(i), 0};
            palette.push_back(TRGBQuad{B(i), G(i), R(i), 0});
        } else {
            // Filler entries carry 128 in the reserved fourth byte of the file, while the bitmap's
            // own palette holds 0 there.
            head = head << Bytes{128, 128, 128, 128};
            palette.push_back(TRGBQuad{128, 128, 128, 0});
        }
    }
    EXPECT_EQ(bmp->Palette(), palette);
    Bytes bmpFile = head;
    // A positive height means bottom-up order, so the last row is written first.
    for (int y = h - 1; y >= 0; --y)
        bmpFile = bmpFile << Bytes(expected.begin() + y * rowBytes, expected.begin() + (y + 1) * rowBytes);
    TMemoryStream out;
    f->DecodeToBmpStream(out);
    // The stream must be rewound to 0 after writing, ready to be read.
    EXPECT_EQ(out.Position(), 0);
    EXPECT_EQ(out.Bytes(), bmpFile);
}

// 3 depths x 2 orders x 3 cuts = 18 rows.
std::vector<FrameCase> FrameCases() {
    std::vector<FrameCase> v;
    for (int colorBits : {1, 3, 5})
        for (bool interlaced : {false, true})
            for (Cut cut : {Cut::Whole, Cut::Short, Cut::Damaged}) v.push_back({colorBits, interlaced, cut});
    return v;
}

std::string CaseName(const ::testing::TestParamInfo<FrameCase>& i) {
    static const char* const cut[] = {"Whole", "Short", "Damaged"};
    // For example colorBits 3, interlaced, Short gives "Table8InterlacedShort".
    return "Table" + std::to_string(1 << i.param.colorBits) +
           (i.param.interlaced ? "Interlaced" : "") + cut[static_cast<int>(i.param.cut)];
}

INSTANTIATE_TEST_SUITE_P(DepthsOrdersAndDamage, DecodedFrameBytes, ::testing::ValuesIn(FrameCases()),
                         CaseName);

}  // namespace
