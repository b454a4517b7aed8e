// What a read refuses and how it says so: the kind of each error beside its
// message, the read options at and just past each limit, files without any
// colour table, and what a file of many frames costs in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "gif/GifImage.h"
#include "gif/test_gif_read_util.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

using namespace gifr;

namespace {

// Clear, index 0, end: five bytes of image data for one pixel.
Bytes FiveBytes() { return DataBlock(2, {{4, 3}, {0, 3}, {5, 3}}); }

// Appends part to itself times times, so Repeat({1, 'x'}, 3) gives 1 x 1 x 1 x; a count of zero
// leaves the result empty. The reserve makes room once for the full length.
Bytes Repeat(const Bytes& part, int times) {
    Bytes b;
    b.reserve(part.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) b.insert(b.end(), part.begin(), part.end());
    return b;
}

// The error a load raises; fails the test when it loads.
template <class Read>
void ExpectError(Read read, TErrorKind kind, const std::string& message) {
    // Calls read once. If it returns normally, ADD_FAILURE records a non-fatal failure and the
    // test goes on. Exceptions not derived from Exception are not caught here and escape to gtest.
    try {
        read();
        ADD_FAILURE() << "no error; expected " << ErrorKindName(kind) << ": " << message;
    } catch (const Exception& e) {
        // Kinds are compared through their names, so a mismatch prints readable names rather than
        // numbers. The message must match exactly, character for character.
        EXPECT_EQ(ErrorKindName(e.Kind()), std::string(ErrorKindName(kind)));
        EXPECT_EQ(e.Message(), message);
    }
}

// One malformed file with the error it must raise; name becomes the suffix of the generated test
// name.
struct BadFile {
    const char* name;
    Bytes file;
    TErrorKind kind;
    std::string message;
    bool streamError;  // raised as EReadError; otherwise EInvalidGraphicOperation
};

class GifReadBadFile : public testing::TestWithParam<BadFile> {};

// Used below without its last byte, so that file ends inside the global colour table.
const Bytes kHeaderOnly = Header(2, 2);

}  // namespace

// Each file must raise its own kind and exact message and be caught as exactly one of the two
// exception classes.
TEST_P(GifReadBadFile, FailsEarlyWithItsKindAndMessage) {
    const BadFile& c = GetParam();
    TGIFImage img;
    TMemoryStream s(c.file);
    try {
        img.LoadFromStream(s);
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(ErrorKindName(e.Kind()), std::string(ErrorKindName(c.kind)));
        EXPECT_EQ(e.Message(), c.message);
        // Callers that catch the classes of old still catch these.
        EXPECT_EQ(dynamic_cast<const EReadError*>(&e) != nullptr, c.streamError);
        EXPECT_EQ(dynamic_cast<const EInvalidGraphicOperation*>(&e) != nullptr, !c.streamError);
    }
    // Checked after the try/catch, so an image that fails part way must still hold no frames.
    EXPECT_EQ(img.Count(), 0);
}

// The JIF and 88a cases share one message but differ in kind, which is why kind and message are
// checked separately. The 65535-square bomb carries only five bytes of image data and is refused
// by size alone under the default options.
INSTANTIATE_TEST_SUITE_P(
    Recipes, GifReadBadFile,
    testing::Values(
        BadFile{"shorter_than_a_signature", Str("GIF8"), TErrorKind::BadSignature, "Unknown GIF version", false},
        BadFile{"signature_JIF", Header(2, 2, 2, 0, "JIF89a") << Image(2, 2, Pixels0123()),
                TErrorKind::BadSignature, "Unknown GIF version", false},
        BadFile{"version_88a", Header(2, 2, 2, 0, "GIF88a") << Image(2, 2, Pixels0123()),
                TErrorKind::UnknownVersion, "Unknown GIF version", false},
        BadFile{"ends_in_the_screen_descriptor", Str("GIF89a") << Bytes{2, 0, 2}, TErrorKind::Truncated,
                "Stream read error", true},
        BadFile{"ends_in_the_global_table", Bytes(kHeaderOnly.begin(), kHeaderOnly.end() - 1),
                TErrorKind::Truncated, "Stream read error", true},
        BadFile{"ends_in_a_graphic_control_block", Header(2, 2) << Bytes{0x21, 0xF9, 4, 0},
                TErrorKind::Truncated, "Stream read error", true},
        BadFile{"extension_label_2A", Header(2, 2) << Bytes{0x21, 0x2A, 0}, TErrorKind::UnknownExtension,
                "Unrecognized extension block: 2A", false},
        BadFile{"stray_byte_after_extensions", Header(2, 2) << Gce(0, 0, 0) << Bytes{'x', 0x3B},
                TErrorKind::BadBlock, "Stream read error", true},
        BadFile{"ends_in_the_image_descriptor", Header(2, 2) << Bytes{0x2C, 0, 0, 0}, TErrorKind::Truncated,
                "Stream read error", true},
        BadFile{"ends_in_the_local_table", Header(2, 2) << Bytes{0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x81, 1, 2},
                TErrorKind::Truncated, "Stream read error", true},
        BadFile{"ends_before_the_code_size_byte", Header(2, 2) << Image(2, 2, {}), TErrorKind::Truncated,
                "Stream read error", true},
        BadFile{"bomb_65535_square", Header(65535, 65535, 1) << Image(65535, 65535, FiveBytes()) << Bytes{0x3B},
                TErrorKind::TooLarge, "GIF frame too large to decode (65535 x 65535 pixels)", false}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Walks every value from 0 through LastErrorKind. insert returns false in .second when a name is
// already in the set, so any two kinds sharing a name fail with the offending number.
TEST(GifReadErrors, EveryKindHasItsOwnName) {
    std::set<std::string> names;
    for (int k = 0; k <= static_cast<int>(LastErrorKind); ++k)
        EXPECT_TRUE(names.insert(ErrorKindName(static_cast<TErrorKind>(k))).second) << k;
    // A length prefix larger than the data, and a file that is not there.
    Bytes prefixed = Bytes{0xFF, 0, 0, 0} << Header(2, 2);
    // The four-byte prefix claims far more bytes than follow it, so ReadData must report Truncated
    // rather than read past the end.
    TMemoryStream s(prefixed);
    TGIFImage img;
    ExpectError([&] { img.ReadData(s); }, TErrorKind::Truncated, "Stream read error");
    // The message carries the path exactly as it was passed in.
    ExpectError([&] { img.LoadFromFile("/nonexistent/x.gif"); }, TErrorKind::CannotOpen,
                "Cannot open file /nonexistent/x.gif");
}

// ---- read options ----------------------------------------------------------

namespace {

// set adjusts the image's options before the load; kind Other means the file must load.
struct LimitCase {
    const char* name;
    std::function<void(TGifReadOptions&)> set;
    Bytes file;
    TErrorKind kind;      // Other: the file loads
    std::string message;
};

class GifReadLimit : public testing::TestWithParam<LimitCase> {};

// Header with its third argument 1, one frame, then the 0x3B trailer. The data defaults to the
// same five bytes, so the frame can grow while the encoded data stays the same size.
Bytes OneFrame(int w, int h, const Bytes& data = FiveBytes()) {
    return Header(w, h, 1) << Image(w, h, data) << Bytes{0x3B};
}
// Builds the same text the size check raises, for example "GIF frame too large to decode (101 x 1
// pixels)".
std::string TooLarge(int w, int h) {
    return "GIF frame too large to decode (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)";
}
void Side100(TGifReadOptions& o) { o.MaxSide = 100; }
void Pixels1000(TGifReadOptions& o) { o.MaxPixels = 1000; }
// With PixelsPerEncodedByte at 0 the allowance is the flat 100 pixels, so 100 x 1 loads and 101 x
// 1 is refused.
void Free100(TGifReadOptions& o) {
    o.FreePixels = 100;
    o.PixelsPerEncodedByte = 0;
}
// Five bytes of data times 10 gives 50, so 50 x 1 loads and 51 x 1 is refused.
void TenPerByte(TGifReadOptions& o) {
    o.FreePixels = 0;
    o.PixelsPerEncodedByte = 10;  // the five bytes of data allow 50 pixels
}
void Frames3(TGifReadOptions& o) { o.MaxFrames = 3; }
void Strict(TGifReadOptions& o) { o.TolerateDamagedData = false; }
void Tolerant(TGifReadOptions& o) { o.TolerateDamagedData = true; }

// A 2 x 2 frame whose data ends after one pixel, without an end code.
const Bytes kCutShort = OneFrame(2, 2, DataBlock(2, {{4, 3}, {0, 3}}));

}  // namespace

// On the success path, at least one frame must also have its bitmap already decoded, not just
// parsed.
TEST_P(GifReadLimit, RefusesOnlyPastTheLimit) {
    const LimitCase& c = GetParam();
    TGIFImage img;
    c.set(img.ReadOptions);
    TMemoryStream s(c.file);
    if (c.kind == TErrorKind::Other) {
        EXPECT_NO_THROW(img.LoadFromStream(s));
        ASSERT_GT(img.Count(), 0);
        EXPECT_TRUE(img.Frames(0)->Bitmap);
    } else {
        ExpectError([&] { img.LoadFromStream(s); }, c.kind, c.message);
    }
}

// Each limit is tried exactly at its value and one step past it. Pixels: 40 x 25 is 1000 and
// loads, while 41 x 25 is 1025 and is refused. MaxSide is applied to the width and the height
// separately. The frames cases repeat one 1 x 1 image three and four times. kCutShort loads or
// fails depending only on TolerateDamagedData.
INSTANTIATE_TEST_SUITE_P(
    AtAndPast, GifReadLimit,
    testing::Values(
        LimitCase{"side_at_100", Side100, OneFrame(100, 1), TErrorKind::Other, ""},
        LimitCase{"side_101", Side100, OneFrame(101, 1), TErrorKind::TooLarge, TooLarge(101, 1)},
        LimitCase{"height_101", Side100, OneFrame(1, 101), TErrorKind::TooLarge, TooLarge(1, 101)},
        LimitCase{"pixels_at_1000", Pixels1000, OneFrame(40, 25), TErrorKind::Other, ""},
        LimitCase{"pixels_1025", Pixels1000, OneFrame(41, 25), TErrorKind::TooLarge, TooLarge(41, 25)},
        LimitCase{"free_pixels_at_100", Free100, OneFrame(100, 1), TErrorKind::Other, ""},
        LimitCase{"free_pixels_101", Free100, OneFrame(101, 1), TErrorKind::TooLarge, TooLarge(101, 1)},
        LimitCase{"per_byte_at_50", TenPerByte, OneFrame(50, 1), TErrorKind::Other, ""},
        LimitCase{"per_byte_51", TenPerByte, OneFrame(51, 1), TErrorKind::TooLarge, TooLarge(51, 1)},
        LimitCase{"frames_at_3", Frames3, Header(1, 1, 1) << Repeat(Image(1, 1, FiveBytes()), 3),
                  TErrorKind::Other, ""},
        LimitCase{"frames_4", Frames3, Header(1, 1, 1) << Repeat(Image(1, 1, FiveBytes()), 4),
                  TErrorKind::TooManyFrames, "GIF has too many frames (the limit is 3)"},
        LimitCase{"damaged_tolerated", Tolerant, kCutShort, TErrorKind::Other, ""},
        LimitCase{"damaged_refused", Strict, kCutShort, TErrorKind::DamagedData, "GIF image data is damaged"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The defaults are the bitmap's own limits, and damaged data is tolerated.
TEST(GifReadOptionsDefaults, TakeTheLargestHonestFramesAndMarkDamage) {
    const TGifReadOptions o;
    EXPECT_EQ(o.MaxSide, TBitmap::MaxSide);
    EXPECT_EQ(o.MaxPixels, TBitmap::MaxPixels);
    EXPECT_TRUE(o.TolerateDamagedData);
    // A frame of the most pixels at 8 bits, twice over, stays inside the memory limit.
    EXPECT_GT(o.MaxMemoryBytes, 2 * TBitmap::MaxPixels);
    TGIFImage img;
    // With the default options the cut-short frame loads and is flagged Corrupted rather than
    // refused.
    Load(img, kCutShort);
    EXPECT_TRUE(img.Frames(0)->Corrupted);
    // The options belong to the image, not the program: another image is unaffected.
    TGIFImage strict;
    // Only the strict image changes; lenient keeps the default and must still load the same bytes.
    strict.ReadOptions.TolerateDamagedData = false;
    TGIFImage lenient;
    // DamagedData is raised as EInvalidGraphicOperation, matching the streamError-false rows
    // above.
    EXPECT_THROW(Load(strict, kCutShort), EInvalidGraphicOperation);
    EXPECT_NO_THROW(Load(lenient, kCutShort));
}

// A probe parse with the default limit measures ModelBytes. needed is the file size plus that
// figure. A limit of exactly needed must pass, and one byte less must fail.
TEST(GifReadMemoryLimit, CountsTheModelBeforeMakingIt) {
    // 100,000 one-byte sub-blocks of comment: 200 KB of file, megabytes of strings.
    Bytes comment{0x21, 0xFE};
    // The extension bytes 0x21 0xFE are followed by 100,000 sub-blocks of length 1, each holding
    // 'x', then a 0 terminator: two file bytes for each string.
    comment = comment << Repeat(Bytes{1, 'x'}, 100000) << Bytes{0};
    const Bytes file = Header(1, 1, 1) << Image(1, 1, FiveBytes()) << comment << Bytes{0x3B};
    TGIFImage probe;
    TMemoryStream ps(file);
    probe.ParseGifData(ps, ps.Size(), false);
    ASSERT_EQ(probe.Data->Comment.size(), 100000u);
    // Every one of the 100,000 comment strings is counted at no less than the size of an empty
    // std::string.
    EXPECT_GE(probe.ModelBytes, 100000 * static_cast<std::int64_t>(sizeof(std::string)));
    const std::int64_t needed = static_cast<std::int64_t>(file.size()) + probe.ModelBytes;

    TGIFImage fits;
    fits.ReadOptions.MaxMemoryBytes = needed;
    TMemoryStream s1(file);
    EXPECT_NO_THROW(fits.ParseGifData(s1, s1.Size(), false));
    EXPECT_EQ(fits.Data->Comment.size(), 100000u);

    TGIFImage over;
    over.ReadOptions.MaxMemoryBytes = needed - 1;
    TMemoryStream s2(file);
    ExpectError([&] { over.ParseGifData(s2, s2.Size(), false); }, TErrorKind::MemoryLimit,
                "GIF needs more memory than the limit of " + std::to_string(needed - 1) + " bytes");
    // The empty Comment after the refusal shows that none of the strings were kept.
    EXPECT_TRUE(over.Data->Comment.empty());
}

// A single colour keeps the encoded file small while the decoded frame is a megabyte.
TEST(GifReadMemoryLimit, CountsTheFrameBeingDecoded) {
    // A flat 1000 x 1000 frame compresses to a few kilobytes and decodes to a megabyte.
    TBitmap flat(1000, 1000, TPixelFormat::pf24bit);
    flat.Fill(clRed);
    TGIFImage out;
    out.Assign(&flat);
    TMemoryStream file;
    out.SaveToStream(file);
    const Bytes bytes = file.Bytes();
    // The same file is parsed twice, with the limit set exactly at, then one byte under, the model
    // plus 1000 x 1000 bytes.
    for (auto [extra, decodes] : {std::pair{0, true}, std::pair{-1, false}}) {
        TGIFImage img;
        TMemoryStream s(bytes);
        img.ParseGifData(s, s.Size(), false);
        // At 8 bits per pixel the decoded frame counts one byte per pixel, 1,000,000 bytes, on top
        // of ModelBytes.
        ASSERT_EQ(img.Frames(0)->Item->BitsPerPixel, 8);  // stored at a byte a pixel
        // The limit is raised only after parsing, so only the decode in GetBitmap is measured
        // against it.
        img.ReadOptions.MaxMemoryBytes = img.ModelBytes + 1000 * 1000 + extra;
        if (decodes)
            EXPECT_EQ(img.Frames(0)->GetBitmap()->Pixel(999, 999), clRed);
        else
            ExpectError([&] { img.Frames(0)->GetBitmap(); }, TErrorKind::MemoryLimit,
                        GifMemoryLimitMessage(img.ReadOptions.MaxMemoryBytes));
    }
    // 2 << 30 is 2,147,483,648 bytes; a whole number of megabytes is printed in MB, here 2048.
    EXPECT_EQ(GifMemoryLimitMessage(std::int64_t(2) << 30), "GIF needs more memory than the limit of 2048 MB");
}

// ---- files without a colour table ------------------------------------------

TEST(GifReadNoColorTable, IndexesShowAsGreys) {
    // Recipe: no global table, no local one, transparent index 3, pixels 0 1 / 2 3.
    TGIFImage img;
    // A third Header argument of 0 gives no global table; Gce(1, 0, 3) marks index 3 as
    // transparent.
    Load(img, Header(2, 2, 0) << Gce(1, 0, 3) << Image(2, 2, Pixels0123()) << Bytes{0x3B});
    ASSERT_EQ(img.Count(), 1);
    TGIFFrame* f = img.Frames(0);
    EXPECT_FALSE(f->LocalColors);
    EXPECT_FALSE(f->Corrupted);
    // The model keeps the file's empty global table, while the frame is given 256 greys where
    // index i maps to RGB(i, i, i).
    EXPECT_EQ(img.Data->ColorTable.Count, 0) << "the file has no global table, and the model says so";
    EXPECT_EQ(f->Item->ColorTable->Count, 256);
    EXPECT_EQ(f->TransparentColor, RGBColor(3, 3, 3));
    TBitmap* bmp = f->GetBitmap();
    EXPECT_EQ(bmp->Pixel(0, 0), RGBColor(0, 0, 0));
    EXPECT_EQ(bmp->Pixel(1, 0), RGBColor(1, 1, 1));
    EXPECT_EQ(bmp->Pixel(0, 1), RGBColor(2, 2, 2));
    EXPECT_EQ(bmp->Pixel(1, 1), RGBColor(3, 3, 3));

    // Saved again, the greys go out as the frame's own table and read back the same.
    TMemoryStream saved;
    // With no global table to refer to, the saved file writes the greys as the frame's local
    // table, and they read back with the same pixel values.
    img.SaveToStream(saved);
    saved.SetPosition(0);
    TGIFImage again;
    again.LoadFromStream(saved);
    EXPECT_TRUE(again.Frames(0)->LocalColors);
    EXPECT_EQ(again.Frames(0)->GetBitmap()->Pixel(1, 1), RGBColor(3, 3, 3));

    // Without a global table a local one is still the frame's own.
    TGIFImage local;
    // The trailing 2 gives the image its own table, so index 3 maps to that table's Entry(3), not
    // to a grey.
    Load(local, Header(2, 2, 0) << Image(2, 2, Pixels0123(), 2) << Bytes{0x3B});
    EXPECT_EQ(local.Frames(0)->GetBitmap()->Pixel(1, 1), Entry(3));
}

// ---- many frames -------------------------------------------------------------

TEST(GifReadManyFrames, FramesWithoutALocalTableShareTheGlobalOne) {
    TGIFImage img;
    // Header argument 2 gives a global table; the first three frames have no local table and the
    // last has one.
    Load(img, Header(1, 1, 2) << Repeat(Image(1, 1, FiveBytes()), 3) << Image(1, 1, FiveBytes(), 2) << Bytes{0x3B});
    ASSERT_EQ(img.Count(), 4);
    // &* takes the address of the table the handle points at, so equal addresses mean one shared
    // object.
    const TColorTable* shared = &*img.Frames(0)->Item->ColorTable;
    EXPECT_EQ(&*img.Frames(1)->Item->ColorTable, shared);
    EXPECT_EQ(&*img.Frames(2)->Item->ColorTable, shared);
    EXPECT_NE(&*img.Frames(3)->Item->ColorTable, shared);
    // The shared table matches the global one byte for byte.
    EXPECT_EQ(0, std::memcmp(shared, &img.Data->ColorTable, sizeof(TColorTable)));

    // Changing one frame's table changes neither the others nor the global one.
    img.Frames(0)->Item->ColorTable.Edit().Entries[0][0] = 99;
    EXPECT_EQ(img.Frames(0)->Item->ColorTable->Entries[0][0], 99);
    EXPECT_EQ(img.Frames(1)->Item->ColorTable->Entries[0][0], R(0));
    EXPECT_EQ(img.Data->ColorTable.Entries[0][0], R(0));
}

TEST(GifReadManyFrames, HoldLessThanTwentyTimesTheFile) {
#ifndef __GLIBC__
    // mallinfo2 is a glibc call, so other C libraries skip the test.
    GTEST_SKIP() << "heap figures come from glibc";
#else
    // 20,000 frames of 1 x 1 at 15 bytes each, as the info command walks them:
    // parsed without decoding, then each decoded and dropped in turn.
    const Bytes file = Header(1, 1, 1) << Repeat(Image(1, 1, FiveBytes()), 20000) << Bytes{0x3B};
    TMemoryStream s(file);
    // uordblks is the count of heap bytes in use. It is taken before the image exists, so
    // everything the image allocates is counted.
    const std::size_t before = mallinfo2().uordblks;
    {
        TGIFImage img;
        img.ParseGifData(s, s.Size(), false);
        ASSERT_EQ(img.Count(), 20000);
        for (int i = 0; i < img.Count(); ++i) {
            img.Frames(i)->GetBitmap();
            // Dropping each bitmap after decoding leaves only the parsed model held, as a viewer
            // walking the frames would.
            img.Frames(i)->Bitmap.reset();
        }
        const std::size_t held = mallinfo2().uordblks - before;
        RecordProperty("heap_bytes_per_frame", static_cast<int>(held / 20000));
        // held is measured while img is still alive. RecordProperty writes the per-frame figure
        // into the test report.
        EXPECT_LT(held, 20 * file.size()) << held / 20000 << " bytes a frame";
        EXPECT_LT(img.ModelBytes, static_cast<std::int64_t>(20 * file.size()));
    }
#endif
}
