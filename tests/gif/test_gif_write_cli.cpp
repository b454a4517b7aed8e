// The command-line roads into the GIF writer: render -o x.gif and convert,
// run as a user would, the results read back with giflib.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CliRunner.h"
#include "TestData.h"
#include "gif/GifImage.h"
#include "TestRows.h"
#include "test_gif_write_util.h"

namespace fs = std::filesystem;
using gifw::Bytes;

namespace {

// Fixture for the command-line tests; Run's result is compared with the program's exit status, and
// err_ is printed when an assertion fails.
class CliGif : public CliTest {
protected:
    static Bytes Read(const std::string& path) { return ReadBytes(path); }
};

// Packs a TColor as 0xRRGGBB, the layout DecodeWithGiflib uses for Colors, so a palette entry
// compares directly with a bitmap pixel; red 0x12, green 0x34, blue 0x56 gives 0x123456.
std::uint32_t Rgb(TColor c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

}  // namespace

#ifdef SIGIL_HAVE_GIFLIB
// The BMP render is the reference: each pixel of the decoded GIF, looked up in its palette, must
// equal the same pixel of the BMP.
TEST_F(CliGif, SavedDefaultSealDecodesToThePreviewPixels) {
    ASSERT_EQ(Run("render -o '" + Path("seal.bmp") + "'"), 0) << err_;
    ASSERT_EQ(Run("render -o '" + Path("seal.gif") + "'"), 0) << err_;
    TBitmap preview;
    preview.LoadFromFile(Path("seal.bmp"));
    ASSERT_FALSE(preview.Empty());
    Bytes file = Read(Path("seal.gif"));
    // The six signature bytes are read below, so a shorter file must stop the test here rather
    // than read past its end.
    ASSERT_GE(file.size(), 6u);
    // This transparent default save is expected to carry the 89a signature, while the opaque
    // convert further down expects 87a.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    gifw::Decoded d = gifw::DecodeWithGiflib(file);
    ASSERT_TRUE(d.Ok) << d.Error;
    ASSERT_EQ(d.Frames.size(), 1u);
    const gifw::DecodedFrame& f = d.Frames[0];
    ASSERT_EQ(f.Width, preview.Width());
    ASSERT_EQ(f.Height, preview.Height());
    // Counting mismatches keeps a bad file to one failure message instead of one for every pixel.
    long mismatched = 0;
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x)
            if (f.Colors[f.Pixels[static_cast<std::size_t>(y) * f.Width + x]] != Rgb(preview.Pixel(x, y))) ++mismatched;
    EXPECT_EQ(mismatched, 0);
    // White, the bottom-left colour, is the transparent entry.
    ASSERT_GE(f.TransparentIndex, 0);
    EXPECT_EQ(f.Colors[static_cast<std::size_t>(f.TransparentIndex)], 0xFFFFFFu);
}

// A palettised input keeps its palette and indexes unchanged, even with --method gray.
TEST_F(CliGif, ConvertKeepsAPalettisedPictureAsItIs) {
    // The width of 11 is odd, so each row's last byte holds only one pixel, in its high nibble.
    TBitmap bmp(11, 5, TPixelFormat::pf4bit);
    for (int i = 0; i < 16; ++i)
        bmp.Palette()[static_cast<std::size_t>(i)] =
            TRGBQuad{static_cast<std::uint8_t>(i * 16), 7, static_cast<std::uint8_t>(255 - i), 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x) {
            // v = (x + 3y) mod 16; x=5, y=2 gives 11.
            std::uint8_t v = static_cast<std::uint8_t>((x + y * 3) % 16);
            std::uint8_t& b = bmp.ScanLine(y)[x / 2];
            // Even x goes in the high nibble and odd x in the low nibble, each write keeping the
            // other half; x=10 lands in byte 5, high nibble.
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | v) : static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
        }
    TMemoryStream m;
    bmp.SaveToStream(m);
    m.SaveToFile(Path("in.bmp"));
    ASSERT_EQ(Run("convert '" + Path("in.bmp") + "' -o '" + Path("out.gif") + "' --method gray"), 0) << err_;
    Bytes file = Read(Path("out.gif"));
    // The 13 bytes are the header and the logical screen descriptor, and the 48 bytes are 16 table
    // entries of 3 bytes each.
    ASSERT_GT(file.size(), 13u + 48u);
    // In the screen descriptor's packed byte 0xB3, bit 7 marks a global table and the low three
    // bits, 3, give 2^(3+1) = 16 entries.
    EXPECT_EQ(file[10], 0xB3);  // 16-entry global table
    gifw::Decoded d = gifw::DecodeWithGiflib(file);
    ASSERT_TRUE(d.Ok) << d.Error;
    const gifw::DecodedFrame& f = d.Frames[0];
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(f.Colors[static_cast<std::size_t>(i)],
                  static_cast<std::uint32_t>(((255 - i) << 16) | (7 << 8) | (i * 16)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(f.Pixels[static_cast<std::size_t>(y) * 11 + x], (x + y * 3) % 16);
    // The bottom-left pixel is x=0, y=4, whose index is (0 + 12) mod 16 = 12.
    EXPECT_EQ(f.TransparentIndex, (0 + 4 * 3) % 16);  // the bottom-left pixel's entry
}

TEST_F(CliGif, ConvertMethodsAndOpacity) {
    TBitmap bmp(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) bmp.SetPixel(x, y, RGBColor(x * 6, y * 8, (x * y) % 256));
    // Gives the bottom-left pixel (0, 29) a near-white colour in place of its gradient value (0,
    // 232, 0).
    bmp.SetPixel(0, 29, RGBColor(250, 250, 250));
    TMemoryStream m;
    bmp.SaveToStream(m);
    m.SaveToFile(Path("in.bmp"));
    // SCOPED_TRACE labels each failure with the method that produced it.
    for (const char* method : {"frequent", "median-cut", "levels784", "levels666", "mosaic", "gray"}) {
        SCOPED_TRACE(method);
        std::string out = Path(std::string(method) + ".gif");
        ASSERT_EQ(Run("convert '" + Path("in.bmp") + "' --method " + method + " -o '" + out + "'"), 0) << err_;
        gifw::Decoded d = gifw::DecodeWithGiflib(Read(out));
        ASSERT_TRUE(d.Ok) << d.Error;
        const gifw::DecodedFrame& f = d.Frames[0];
        EXPECT_EQ(f.Width, 40);
        // The bottom-left pixel, as reduced, is transparent.
        EXPECT_EQ(f.TransparentIndex, f.Pixels[29 * 40]);
    }
    // With --opaque the file is expected to use the 87a signature and to have no transparent
    // entry, which DecodeWithGiflib reports as -1.
    ASSERT_EQ(Run("convert '" + Path("in.bmp") + "' --opaque -o '" + Path("opaque.gif") + "'"), 0) << err_;
    Bytes opaque = Read(Path("opaque.gif"));
    EXPECT_EQ(std::string(opaque.begin(), opaque.begin() + 6), "GIF87a");
    gifw::Decoded d = gifw::DecodeWithGiflib(opaque);
    ASSERT_TRUE(d.Ok) << d.Error;
    EXPECT_EQ(d.Frames[0].TransparentIndex, -1);
}
#endif

// This test only compares bytes and does not need giflib, so it sits outside the SIGIL_HAVE_GIFLIB
// block: converting the rendered PNG must give a GIF byte-for-byte equal to the one render writes.
TEST_F(CliGif, ConvertOfAPngGivesWhatRenderSaves) {
    ASSERT_EQ(Run("render -o '" + Path("seal.png") + "'"), 0) << err_;
    ASSERT_EQ(Run("render -o '" + Path("seal.gif") + "'"), 0) << err_;
    ASSERT_EQ(Run("convert '" + Path("seal.png") + "' -o '" + Path("conv.gif") + "'"), 0) << err_;
    Bytes rendered = Read(Path("seal.gif"));
    ASSERT_FALSE(rendered.empty());
    EXPECT_EQ(Read(Path("conv.gif")), rendered);
}

namespace {

struct ConvertFailure {
    // This is the row's test name.
    const char* name;
    // {file} stands for that file in the test's folder.
    std::string args;
    // The expected exit status; the rows below use 1 for file problems and 2 for argument
    // problems.
    int status;
    // This text must appear somewhere in err_ after braces are expanded.
    std::string message;
};

class CliGifConvertFailure : public CliGif, public ::testing::WithParamInterface<ConvertFailure> {
protected:
    // Each pass replaces the first {…} with Path of the text inside it, until no '{' is left;
    // "'{none.bmp}'" becomes the quoted Path("none.bmp").
    std::string Expand(std::string text) {
        for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
            const std::size_t close = text.find('}', open);
            text.replace(open, close - open + 1, Path(text.substr(open + 1, close - open - 1)));
        }
        return text;
    }
};

}  // namespace

// keep.gif is the output in one row and the input in another; in both cases the failed command
// must leave its contents as they were.
TEST_P(CliGifConvertFailure, SaysWhyAndLeavesTheOutputAlone) {
    const ConvertFailure& c = GetParam();
    {
        // The braces close the temporary ofstream, so "precious" is flushed to disk before Run
        // starts.
        std::ofstream(Path("keep.gif")) << "precious";
    }
    EXPECT_EQ(Run(Expand(c.args)), c.status);
    EXPECT_NE(err_.find(Expand(c.message)), std::string::npos) << err_;
    std::ifstream in(Path("keep.gif"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// The last two rows use bare file names that are never created; they are expected to fail on their
// arguments with status 2.
INSTANTIATE_TEST_SUITE_P(
    Convert, CliGifConvertFailure,
    ::testing::Values(
        ConvertFailure{"missing input", "convert '{none.bmp}' -o '{keep.gif}'", 1, "Cannot open file {none.bmp}"},
        ConvertFailure{"not a picture", "convert '{keep.gif}' -o '{x.gif}'", 1, "is not a BMP or PNG picture"},
        ConvertFailure{"unknown method", "convert in.bmp -o x.gif --method best", 2, "unknown method 'best'"},
        ConvertFailure{"no output", "convert in.bmp", 2, "no output file given"}),
    NamedRow());

TEST_F(CliGif, ConvertToAFolderThatIsNotThereFails) {
    TBitmap bmp(3, 3);
    TMemoryStream m;
    bmp.SaveToStream(m);
    m.SaveToFile(Path("in.bmp"));
    // The folder "no" is never made, so creating the output must fail with status 1.
    EXPECT_EQ(Run("convert '" + Path("in.bmp") + "' -o '" + Path("no/x.gif") + "'"), 1);
    EXPECT_NE(err_.find("Cannot create file " + Path("no/x.gif")), std::string::npos) << err_;
}
