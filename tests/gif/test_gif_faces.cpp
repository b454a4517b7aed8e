// The decoder over bytes and the encoder from an indexed image, against the
// picture-framework TGIFImage reading and saving the same things, and against
// giflib where it is there.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "TestData.h"
#include "TestPixels.h"
#include "gif/BitmapGif.h"
#include "gif/GifDecoder.h"
#include "gif/GifEncoder.h"
#include "gif/GifImage.h"
#include "platform/Stream.h"
#include "TestRows.h"
#include "test_gif_read_util.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

using gifr::Bytes;
using gifr::operator<<;

// Reads the named conformance-suite file whole into a byte vector.
Bytes SuiteFile(const std::string& name) { return ReadWholeFile(GifSuiteDir() + "/" + name); }

// Reads the palette index at (x, y) from packed rows: at 8 bits one byte per pixel, at 4 bits the
// high nibble first (x = 5 takes the low nibble of row[2]), and any other depth as 1 bit, most
// significant bit first (x = 10 takes bit 5 of row[1]).
int IndexOf(const TIndexedImage& image, int x, int y) {
    const std::uint8_t* row = image.Row(y);
    switch (image.BitsPerPixel) {
        case 8: return row[x];
        case 4: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

// ---- decoding: the face and TGIFImage agree, frame by frame ----------------

class DecoderOverSuite : public ::testing::TestWithParam<const char*> {};

// Decodes one suite file through the face and through TGIFImage, then compares screen information,
// each frame's placement and timing, and every pixel index.
TEST_P(DecoderOverSuite, GivesTheFramesTheModelDecodes) {
    const Bytes bytes = SuiteFile(GetParam());
    TGifDecoder decoder(bytes);
    TGIFImage model;
    TMemoryStream stream(bytes);
    model.LoadFromStream(stream);

    const TGifInfo& info = decoder.Info();
    EXPECT_EQ(info.Version, model.Version);
    EXPECT_EQ(info.ScreenWidth, model.ScreenWidth);
    EXPECT_EQ(info.ScreenHeight, model.ScreenHeight);
    EXPECT_EQ(info.Background, model.BackgroundColor);
    EXPECT_EQ(info.Looping, model.Looping);
    EXPECT_EQ(info.Comment, model.Data->Comment);
    // Both counts must agree and be non-zero, or the frame loop below would compare nothing and
    // pass.
    ASSERT_EQ(decoder.FrameCount(), model.Count());
    ASSERT_GT(decoder.FrameCount(), 0);

    for (int i = 0; i < decoder.FrameCount(); ++i) {
        // Tags every failure inside the loop with the frame number.
        SCOPED_TRACE("frame " + std::to_string(i));
        TGIFFrame& f = *model.Frames(i);
        const TGifFrameInfo fi = decoder.FrameInfo(i);
        EXPECT_EQ(fi.Left, f.Origin.X);
        EXPECT_EQ(fi.Top, f.Origin.Y);
        EXPECT_EQ(fi.DelayMs, f.DelayMs);
        EXPECT_EQ(fi.Disposal, f.Disposal);
        EXPECT_EQ(fi.Interlaced, f.Interlaced);
        // A declared transparent colour is the one the model takes.
        if (fi.TransparentIndex >= 0) {
            EXPECT_EQ(fi.Transparent, f.TransparentColor);
        }

        // Decoding is on demand in both fronts: Frame(i) on the face, GetBitmap() on the model.
        const TGifFrameImage frame = decoder.Frame(i);
        const TBitmap& bmp = *f.GetBitmap();
        // Size and depth are asserted, not expected, because the pixel loop reads both images with
        // the bitmap's dimensions and would index past the face's rows if they differed.
        ASSERT_EQ(frame.Image.Width, bmp.Width());
        ASSERT_EQ(frame.Image.Height, bmp.Height());
        EXPECT_EQ(frame.Image.Width, fi.Width);
        EXPECT_EQ(frame.Image.Height, fi.Height);
        EXPECT_EQ(frame.Damaged, f.Corrupted);
        ASSERT_EQ(frame.Image.BitsPerPixel, bmp.BitsPerPixel());
        EXPECT_EQ(frame.Image.Palette, bmp.Palette());
        // Mismatches are counted so a bad frame gives one failure, not one per pixel.
        int wrong = 0;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) wrong += IndexOf(frame.Image, x, y) != IndexAt(bmp, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

#ifdef SIGIL_HAVE_GIFLIB
// Opens the suite file by path in giflib; a file giflib cannot read whole is skipped, not failed,
// since there is then nothing to compare against.
TEST_P(DecoderOverSuite, GivesTheIndexesGiflibGives) {
    const std::string path = GifSuiteDir() + "/" + GetParam();
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    if (DGifSlurp(gif) != GIF_OK) {
        // The giflib handle is closed before skipping, because GTEST_SKIP returns from the test.
        DGifCloseFile(gif, &err);
        GTEST_SKIP() << "giflib does not read " << GetParam();
    }
    TGifDecoder decoder(SuiteFile(GetParam()));
    // Asserted so that indexing SavedImages by the decoder's frame numbers stays in range.
    ASSERT_EQ(decoder.FrameCount(), gif->ImageCount);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const TGifFrameImage frame = decoder.Frame(i);
        ASSERT_EQ(frame.Image.Width, saved.ImageDesc.Width);
        ASSERT_EQ(frame.Image.Height, saved.ImageDesc.Height);
        int wrong = 0;
        // RasterBits holds one byte per pixel, row-major, so pixel (2, 1) of a 13-wide frame is at
        // 15; unlike the differential test, no mask is applied here.
        for (int y = 0; y < frame.Image.Height; ++y)
            for (int x = 0; x < frame.Image.Width; ++x)
                wrong += IndexOf(frame.Image, x, y) !=
                         saved.RasterBits[static_cast<std::size_t>(y) * saved.ImageDesc.Width + x];
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }
    DGifCloseFile(gif, &err);
}
#endif

// Depths 1 to 8, interlacing, local tables, several frames, a file without
// a global table, transparency, codes that fill the table.
INSTANTIATE_TEST_SUITE_P(Suite, DecoderOverSuite,
                         ::testing::Values("depth1.gif", "depth2.gif", "depth5.gif", "depth8.gif", "interlace.gif",
                                           "local-color-table.gif", "animation.gif", "no-global-color-table.gif",
                                           "transparent.gif", "max-codes.gif", "4095-codes-clear.gif",
                                           "high-color.gif", "comment.gif"));

// Frames are decoded out of order and the last one twice; equal rows and palette show decoding
// does not depend on earlier calls, and indexes past either end throw std::out_of_range.
TEST(GifDecoder, FramesDecodeInAnyOrderAndAgain) {
    TGifDecoder decoder(SuiteFile("animation.gif"));
    ASSERT_GE(decoder.FrameCount(), 2);
    const TGifFrameImage last = decoder.Frame(decoder.FrameCount() - 1);
    const TGifFrameImage first = decoder.Frame(0);
    const TGifFrameImage lastAgain = decoder.Frame(decoder.FrameCount() - 1);
    EXPECT_EQ(last.Image.Rows, lastAgain.Image.Rows);
    EXPECT_EQ(last.Image.Palette, lastAgain.Image.Palette);
    EXPECT_NE(first.Image.Rows, last.Image.Rows);
    EXPECT_THROW(decoder.Frame(decoder.FrameCount()), std::out_of_range);
    EXPECT_THROW(decoder.FrameInfo(-1), std::out_of_range);
}

// invalid-code.gif under default options decodes with the frame marked damaged; with
// TolerateDamagedData off the same frame must raise an Exception of kind DamagedData with the
// shared message.
TEST(GifDecoder, DamagedDataIsMarkedOrRaisedAsTheOptionsSay) {
    const Bytes bytes = SuiteFile("invalid-code.gif");
    TGifDecoder tolerant(bytes);
    EXPECT_TRUE(tolerant.Frame(0).Damaged);
    TGifReadOptions strict;
    strict.TolerateDamagedData = false;
    TGifDecoder refusing(bytes, strict);
    try {
        refusing.Frame(0);
        FAIL() << "damaged data decoded without complaint";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Kind(), TErrorKind::DamagedData);
        EXPECT_STREQ(e.what(), GifDamagedDataMsg);
    }
}

// ---- errors: the same kind and message through either front ---------------

struct ErrorCase {
    // Used as the test name.
    const char* Name;
    // Builds the input bytes when the case runs.
    std::function<Bytes()> File;
    // Optional; an empty function leaves the read options at their defaults.
    std::function<void(TGifReadOptions&)> Limit;
};

// What TGIFImage's load raises (it decodes frame 0 as it loads), and what the
// face raises parsing and decoding frame 0: class, kind, message.
struct Raised {
    // Class is the dynamic type's name, so two exceptions with equal messages but different
    // classes still compare unequal.
    std::string Class, Message;
    TErrorKind Kind = TErrorKind::Other;
    bool operator==(const Raised&) const = default;
};

// Runs f and records the first Exception it raises; other exception types propagate and fail the
// test, and a call that raises nothing yields the class "nothing".
template <class F>
Raised Catch(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return {typeid(e).name(), e.what(), e.Kind()};
    }
    return {"nothing", "", TErrorKind::Other};
}

class FaceErrors : public ::testing::TestWithParam<ErrorCase> {};

// Both fronts get the same options: the model loads the stream, the face parses in its constructor
// and then decodes frame 0, and the test requires the model to raise something and the face to
// raise the same class, kind and message.
TEST_P(FaceErrors, AreTheModelsErrors) {
    const Bytes bytes = GetParam().File();
    TGifReadOptions options;
    // Checked because calling an empty std::function throws std::bad_function_call.
    if (GetParam().Limit) GetParam().Limit(options);
    const Raised model = Catch([&] {
        TGIFImage image;
        image.ReadOptions = options;
        TMemoryStream stream(bytes);
        image.LoadFromStream(stream);
    });
    const Raised face = Catch([&] {
        TGifDecoder decoder(bytes, options);
        // With no frames parsed there is no frame 0, so only the constructor's error can count.
        if (decoder.FrameCount() > 0) decoder.Frame(0);
    });
    EXPECT_NE(model.Class, "nothing") << "the case raises nothing";
    EXPECT_EQ(face, model) << face.Message << " / " << model.Message;
}

// Keeps the first n bytes; n must not exceed b.size(). A cut at 4 stops inside the six-byte
// signature, and one at 9 inside the seven-byte screen descriptor that follows it.
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceErrors,
    ::testing::Values(
        ErrorCase{"SignatureOnly", [] { return Cut(SuiteFile("four-colors.gif"), 4); }, {}},
        ErrorCase{"CutInScreenDescriptor", [] { return Cut(SuiteFile("four-colors.gif"), 9); }, {}},
        ErrorCase{"CutInGlobalTable", [] { return Cut(SuiteFile("depth8.gif"), 100); }, {}},
        ErrorCase{"CutInImageDescriptor", [] { return gifr::Header(4, 4) << Bytes{0x2C, 0, 0, 0}; }, {}},
        ErrorCase{"CutInExtension", [] { return gifr::Header(4, 4) << Bytes{0x21, 0xF9, 4, 1}; }, {}},
        ErrorCase{"UnknownVersion", [] { return gifr::Header(4, 4, 2, 0, "GIF88a"); }, {}},
        ErrorCase{"UnknownExtension", [] { return gifr::Header(4, 4) << Bytes{0x21, 0x42, 0}; }, {}},
        ErrorCase{"TooManyFrames", [] { return SuiteFile("animation.gif"); },
                  [](TGifReadOptions& o) { o.MaxFrames = 1; }},
        ErrorCase{"FrameTooLarge", [] { return SuiteFile("max-codes.gif"); },
                  [](TGifReadOptions& o) { o.MaxPixels = 99; }},
        ErrorCase{"MemoryLimit", [] { return SuiteFile("max-codes.gif"); },
                  [](TGifReadOptions& o) { o.MaxMemoryBytes = 600; }},
        ErrorCase{"DamagedNotTolerated", [] { return SuiteFile("invalid-code.gif"); },
                  [](TGifReadOptions& o) { o.TolerateDamagedData = false; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- encoding: round trip, and the bytes TGIFImage saves -------------------

// An indexed image whose indexes and palette come from x, y and a seed.
TIndexedImage Pattern(int width, int height, int bits, int colors) {
    // Palette channels come from the entry number and wrap as bytes: entry 7 has red 7 * 37 = 259,
    // stored as 3.
    TIndexedImage image(width, height, bits);
    for (int i = 0; i < colors; ++i)
        image.Palette.push_back(TRGBQuad{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 13),
                                         static_cast<std::uint8_t>(i * 91), 0});
    // Rows are zeroed first because the 1- and 4-bit branches OR each index into a shared byte.
    std::fill(image.Rows.begin(), image.Rows.end(), std::uint8_t(0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The modulus keeps every index below colors, so each pixel names a palette entry; for
            // x = 5, y = 2, colors = 11 it gives (35 + 6 + 2) % 11 = 10.
            const int v = ((x * 7 + y * 3 + (x * y) / 5) % colors);
            std::uint8_t* row = image.Row(y);
            if (bits == 8) row[x] = static_cast<std::uint8_t>(v);
            else if (bits == 4) row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
            else row[x / 8] |= static_cast<std::uint8_t>(v << (7 - x % 8));
        }
    return image;
}

// One encode case; TransparentEntry matters only for Entry, and WhiteEntry stays -1 when no entry
// is made white.
struct EncodeCase {
    const char* Name;
    int Width, Height, Bits, Colors;
    // Transparency: none, the colour of entry `entry`, or a colour no entry has.
    enum { None, Entry, Missing } Transparency;
    int TransparentEntry;
    // An entry made white: the screen's background names it.
    int WhiteEntry = -1;
};

class EncoderFace : public ::testing::TestWithParam<EncodeCase> {};

// Turns palette entry i into a TColor; i is not range-checked.
TColor EntryColor(const TIndexedImage& image, int i) {
    const TRGBQuad& q = image.Palette[static_cast<std::size_t>(i)];
    return RGBColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Encodes a pattern, decodes it back, checks indexes, palette, transparency, version and
// background, then requires TGIFImage to save exactly the same bytes and, where giflib is present,
// giflib to read the same indexes.
TEST_P(EncoderFace, RoundTripsAndWritesTheModelsBytes) {
    const EncodeCase& c = GetParam();
    TIndexedImage image = Pattern(c.Width, c.Height, c.Bits, c.Colors);
    // Making an entry white lets the background index check below see which entry the screen
    // names.
    if (c.WhiteEntry >= 0) image.Palette[static_cast<std::size_t>(c.WhiteEntry)] = TRGBQuad{255, 255, 255, 0};
    TGifEncodeOptions options;
    if (c.Transparency == EncodeCase::Entry) options.Transparent = EntryColor(image, c.TransparentEntry);
    // A colour the case treats as absent from the palette, so the expected transparent index is -1
    // while a control block is still written.
    if (c.Transparency == EncodeCase::Missing) options.Transparent = RGBColor(1, 2, 3);
    const Bytes bytes = EncodeGif(image, options);

    TGifDecoder decoder(bytes);
    ASSERT_EQ(decoder.FrameCount(), 1);
    const TGifFrameImage back = decoder.Frame(0);
    EXPECT_FALSE(back.Damaged);
    ASSERT_EQ(back.Image.BitsPerPixel, c.Bits);
    ASSERT_EQ(back.Image.Width, c.Width);
    ASSERT_EQ(back.Image.Height, c.Height);
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x) wrong += IndexOf(back.Image, x, y) != IndexOf(image, x, y);
    EXPECT_EQ(wrong, 0);
    // Only the first c.Colors entries are compared.
    for (int i = 0; i < c.Colors; ++i) EXPECT_EQ(EntryColor(back.Image, i), EntryColor(image, i)) << "entry " << i;
    const TGifFrameInfo fi = decoder.FrameInfo(0);
    EXPECT_EQ(fi.TransparentIndex, c.Transparency == EncodeCase::Entry ? c.TransparentEntry : -1);
    // A graphic control block, even one that marks nothing, makes the file 89a.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6),
              c.Transparency == EncodeCase::None ? "GIF87a" : "GIF89a");
    // Offset 11 is the screen descriptor's background index: a 6-byte signature, then 2 bytes
    // width, 2 bytes height and 1 byte of flags.
    EXPECT_EQ(bytes[11], c.WhiteEntry >= 0 ? c.WhiteEntry : 0) << "background entry";

    // The same picture as a bitmap saved through TGIFImage.
    TBitmap bitmap;
    // Adopt takes the image by move, so a copy is handed over and the original stays for the
    // comparisons.
    TIndexedImage copy = image;
    bitmap.Adopt(std::move(copy));
    // Without transparency the bitmap is saved opaque; otherwise it is given the same transparent
    // colour the encoder was given and saved with the default setting.
    const Bytes saved =
        c.Transparency == EncodeCase::None
            ? BitmapGifBytes(bitmap, TGifTransparency::Opaque)
            : [&] {
                  bitmap.SetTransparentColor(options.Transparent);
                  bitmap.SetTransparent(true);
                  return BitmapGifBytes(bitmap);
              }();
    EXPECT_EQ(bytes, saved);

#ifdef SIGIL_HAVE_GIFLIB
    // giflib reads the same indexes back.
    struct Reader {
        // Pointer to the encoded bytes and the read position within them.
        const Bytes* b;
        std::size_t at = 0;
    } reader{&bytes};
    // Capture-less, so it converts to giflib's input function pointer; it copies what remains up
    // to n and returns that count, which is short at the end of the data.
    auto read = [](GifFileType* g, GifByteType* out, int n) -> int {
        auto* r = static_cast<Reader*>(g->UserData);
        const int take = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), r->b->size() - r->at));
        std::memcpy(out, r->b->data() + r->at, static_cast<std::size_t>(take));
        r->at += static_cast<std::size_t>(take);
        return take;
    };
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, read, &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    wrong = 0;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            wrong += IndexOf(image, x, y) != gif->SavedImages[0].RasterBits[static_cast<std::size_t>(y) * c.Width + x];
    EXPECT_EQ(wrong, 0);
    DGifCloseFile(gif, &err);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderFace,
    ::testing::Values(EncodeCase{"OneBitOddWidth", 13, 5, 1, 2, EncodeCase::None, 0},
                      EncodeCase{"OneBitTransparentEntry1", 9, 9, 1, 2, EncodeCase::Entry, 1},
                      EncodeCase{"FourBitsShortPalette", 31, 7, 4, 11, EncodeCase::Entry, 3, 7},
                      EncodeCase{"FourBitsMissingColour", 16, 16, 4, 16, EncodeCase::Missing, 0},
                      EncodeCase{"EightBits", 257, 33, 8, 256, EncodeCase::Entry, 200, 5},
                      EncodeCase{"EightBitsFewColours", 1, 1, 8, 3, EncodeCase::None, 0},
                      EncodeCase{"EightBitsMissingColour", 100, 60, 8, 200, EncodeCase::Missing, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Reduces a true-colour bitmap by two methods and expects different palettes, then expects the
// frequent-colours reduction with white transparency to encode to the same bytes TGIFImage saves;
// an indexed bitmap keeps its palette under any method, and an empty bitmap is refused.
TEST(GifEncoder, TrueColourIsReducedByTheCallersMethodAsTheModelWouldReduceIt) {
    TBitmap picture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.SetPixel(x, y, RGBColor(x * 6, y * 8, (x * y) % 256));
    const TIndexedImage frequent = GifIndexedImage(picture, rmFrequentColors);
    const TIndexedImage gray = GifIndexedImage(picture, rmGrayRamp);
    EXPECT_NE(frequent.Palette, gray.Palette);
    // The model's own choice is the default method: the same bytes.
    TGifEncodeOptions options;
    options.Transparent = clWhite;  // what an unmarked bitmap leaves the frame
    EXPECT_EQ(EncodeGif(frequent, options), BitmapGifBytes(picture));
    // An indexed picture keeps its palette whatever the method.
    TBitmap indexed;
    TIndexedImage pattern = Pattern(20, 10, 4, 16);
    const std::vector<TRGBQuad> palette = pattern.Palette;
    indexed.Adopt(std::move(pattern));
    EXPECT_EQ(GifIndexedImage(indexed, rmGrayRamp).Palette, palette);
    EXPECT_THROW(GifIndexedImage(TBitmap(), rmFrequentColors), EInvalidGraphicOperation);
}

// An image the encoder must refuse, built by a function so each case makes a fresh one.
struct UnfitCase {
    const char* name;
    TIndexedImage (*image)();
};

class GifEncoderUnfit : public ::testing::TestWithParam<UnfitCase> {};

// The stream starts with three bytes; the encoder must raise EInvalidGraphicOperation with the
// encode-error message and leave those bytes exactly as they were.
TEST_P(GifEncoderUnfit, IsRefusedAndNothingAppended) {
    const TIndexedImage image = GetParam().image();
    TMemoryStream out(Bytes{1, 2, 3});
    try {
        EncodeGif(image, {}, out);
        ADD_FAILURE() << "encoded a " << image.Width << " x " << image.Height << " image";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), GifMsg::GIFEncodeError);
    }
    EXPECT_EQ(out.Bytes(), (Bytes{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Images, GifEncoderUnfit,
                         ::testing::Values(UnfitCase{"two bits", [] { return TIndexedImage(4, 4, 2); }},
                                           UnfitCase{"no width", [] { return TIndexedImage(0, 4, 8); }},
                                           UnfitCase{"too wide", [] { return TIndexedImage(70000, 1, 8); }},
                                           UnfitCase{"short rows",
                                                     [] {
                                                         TIndexedImage image(8, 8, 8);
                                                         // An 8 x 8 image at 8 bits needs 64 bytes of rows;
                                                         // only 10 are left.
                                                         image.Rows.resize(10);
                                                         return image;
                                                     }}),
                         [](const auto& info) { return TestCaseName(info.param.name); });

// The progress callback throws EAbort on its tenth running report; the stream must keep its single
// byte, and exactly 10 reports show that encoding stopped at the throw.
TEST(GifEncoder, ACancelFromProgressLeavesTheStreamAsItWas) {
    const TIndexedImage image = Pattern(50, 50, 8, 256);
    TGifEncodeOptions options;
    int reports = 0;
    options.Progress = [&](TProgressStage stage, int, const std::string&) {
        if (stage == TProgressStage::psRunning && ++reports == 10) throw EAbort();
    };
    TMemoryStream out(Bytes{9});
    EXPECT_THROW(EncodeGif(image, options, out), EAbort);
    EXPECT_EQ(out.Bytes(), Bytes{9});
    EXPECT_EQ(reports, 10);
}

// ---- whole files: the parser hands frames out, the encoder lays them down ----

TEST(GifParser, FramesReadBeforeAFailureAreHandedOutAndTheScreenKept) {
    // A 5 x 3 screen, one frame, a loop block with 4 repeats, a second frame placed at (3, 1),
    // then three bytes of a descriptor that needs more.
    const Bytes file = gifr::Header(5, 3) << gifr::Image(2, 2, gifr::Pixels0123()) << gifr::Loop(4)
                                          << gifr::Image(2, 2, gifr::Pixels0123(), 0, false, 3, 1)
                                          << Bytes{0x2C, 0, 0};  // cut inside the third descriptor
    TGifScreen screen;
    std::vector<TGifParsedFrame> frames;
    try {
        // Each frame is passed to the callback as it is parsed, so frames before the failure are
        // already collected when it is raised.
        ParseGif(file, {}, {}, screen, [&](TGifParsedFrame&& f) { frames.push_back(std::move(f)); });
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        // Running out of bytes inside a block surfaces as EReadError with this message.
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    // Screen fields filled before the failure keep their values, including the loop and the frame
    // count so far.
    EXPECT_EQ(screen.Version, fv89a);
    EXPECT_EQ(screen.Width, 5);
    EXPECT_EQ(screen.Height, 3);
    EXPECT_TRUE(screen.Looping);
    EXPECT_EQ(screen.RepeatCount, 4);
    EXPECT_EQ(screen.FrameCount, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].Left, 3);
    EXPECT_EQ(frames[1].Top, 1);
    ASSERT_TRUE(frames[1].Encoded);
    // The parsed frame carries its compressed data as read, undecoded.
    EXPECT_EQ(frames[1].Encoded->Bytes(), gifr::Pixels0123());
    EXPECT_GT(screen.HeldBytes, 0);
}

// Two frames laid out by hand: the first encoded from rows (interlaced, with
// its own table), the second from the codes the first was given.
TEST(GifEncoderFile, LaysDownFramesBlocksAndTablesAsGiven) {
    // 200 colours are spread over a 256-entry local table by repeating them: entry 205 copies
    // entry 5.
    const TIndexedImage first = Pattern(13, 11, 8, 200);
    TColorTable table;
    table.Count = 256;
    for (int i = 0; i < 256; ++i) {
        table.Entries[i][0] = first.Palette[static_cast<std::size_t>(i % 200)].rgbRed;
        table.Entries[i][1] = first.Palette[static_cast<std::size_t>(i % 200)].rgbGreen;
        table.Entries[i][2] = first.Palette[static_cast<std::size_t>(i % 200)].rgbBlue;
    }
    TGifExtensionBlock control;
    // A graphic control block: size 4, flags 9 (transparency bit plus disposal 2 in bits 2 to 4),
    // delay 25 hundredths stored low byte first, transparent index 7, then the terminator.
    control.BlockBytes = {4, 1 | (2 << 2), 25, 0, 7, 0};  // transparent 7, delay 250 ms, disposal 2
    TGifExtensionBlock note;
    note.Kind = ekComment;
    note.Strings = std::make_unique<TStringList>(TStringList{"second"});
    const TStringList comment{"made", "by hand"};

    TGifFile file;
    file.Version89a = true;
    file.ScreenWidth = 20;
    file.ScreenHeight = 16;
    file.Loop = true;
    file.RepeatCount = 9;
    file.Comment = &comment;
    TGifFileFrame& a = file.Frames.emplace_back();
    a.Extensions = {&control};
    a.Width = first.Width;
    a.Height = first.Height;
    a.Interlaced = true;
    a.LocalTable = &table;
    a.LocalBits = 8;
    // The first frame is encoded from rows, so the encoder must compress it.
    a.Rows = TGifRows{first.Width, first.Height, 8, true};
    a.Pixels = first.Rows.data();
    TMemoryStream out;
    std::vector<std::pair<std::size_t, std::int64_t>> made;
    Bytes codes;
    // The callback runs only for frames compressed from rows, with the frame's number and the
    // stream offset where its data starts; copying up to the current position captures that
    // frame's data.
    EncodeGifFile(file, out, {}, [&](std::size_t i, std::int64_t at) {
        made.emplace_back(i, at);
        codes.assign(out.Memory() + at, out.Memory() + out.Position());
    });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, 0u);
    ASSERT_GT(codes.size(), 2u);
    // 8 is the minimum code size for an 8-bit frame, and 0 is the block terminator.
    EXPECT_EQ(codes.front(), 8) << "the code size byte";
    EXPECT_EQ(codes.back(), 0) << "the terminator";

    TGifFileFrame& b = file.Frames.emplace_back();
    b.Extensions = {&note};
    b.Left = 7;
    b.Top = 5;
    b.Width = first.Width;
    b.Height = first.Height;
    b.Interlaced = true;
    // The second frame reuses the first frame's compressed bytes as they are, so it is interlaced
    // too and decodes to the same indexes.
    b.Codes = codes;
    TMemoryStream twice;
    EncodeGifFile(file, twice, {}, [&](std::size_t i, std::int64_t at) { made.emplace_back(i, at); });
    // Encoding the whole file again calls back once more, for frame 0 only; the frame given codes
    // is written without compressing.
    EXPECT_EQ(made.size(), 2u) << "the frame from codes is not encoded";

    // Decoding the second output checks that every header, loop, comment and control setting
    // survived.
    TGifDecoder decoder(twice.Bytes());
    const TGifInfo& info = decoder.Info();
    EXPECT_EQ(info.Version, fv89a);
    EXPECT_EQ(info.ScreenWidth, 20);
    EXPECT_EQ(info.ScreenHeight, 16);
    EXPECT_TRUE(info.Looping);
    EXPECT_EQ(info.RepeatCount, 9);
    EXPECT_EQ(info.Comment, comment);
    ASSERT_EQ(decoder.FrameCount(), 2);
    const TGifFrameInfo fa = decoder.FrameInfo(0), fb = decoder.FrameInfo(1);
    EXPECT_TRUE(fa.LocalColors);
    EXPECT_TRUE(fa.Interlaced);
    EXPECT_EQ(fa.TransparentIndex, 7);
    EXPECT_EQ(fa.DelayMs, 250);
    EXPECT_EQ(fa.Disposal, 2);
    EXPECT_EQ(fb.Left, 7);
    EXPECT_EQ(fb.Top, 5);
    EXPECT_EQ(fb.Comment, TStringList{"second"});
    // The second frame has only a comment block, so nothing is marked transparent.
    EXPECT_EQ(fb.TransparentIndex, -1);
    for (int i = 0; i < 2; ++i) {
        const TGifFrameImage frame = decoder.Frame(i);
        EXPECT_FALSE(frame.Damaged);
        ASSERT_EQ(frame.Image.Width, first.Width);
        int wrong = 0;
        for (int y = 0; y < first.Height; ++y)
            for (int x = 0; x < first.Width; ++x) wrong += IndexOf(frame.Image, x, y) != IndexOf(first, x, y);
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }
}

// The encoder writes the first frame before it reaches the second, which has neither codes nor
// rows and raises NoGIFData; one callback shows the order.
TEST(GifEncoderFile, AFrameWithNeitherCodesNorRowsIsRefusedWhenReached) {
    const TIndexedImage image = Pattern(4, 4, 8, 4);
    TColorTable table;
    table.Count = 4;
    TGifFile file;
    file.GlobalTable = &table;
    file.GlobalBits = 2;
    file.ColorResolution = 2;
    TGifFileFrame& a = file.Frames.emplace_back();
    a.Width = a.Height = 4;
    a.Rows = TGifRows{4, 4, 8, true};
    a.Pixels = image.Rows.data();
    // The second frame gets a width and nothing to encode from.
    file.Frames.emplace_back().Width = 4;
    TMemoryStream out;
    int made = 0;
    try {
        EncodeGifFile(file, out, {}, [&](std::size_t, std::int64_t) { ++made; });
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), GifMsg::NoGIFData);
    }
    EXPECT_EQ(made, 1) << "the first frame was made before the second was reached";
}

}  // namespace
