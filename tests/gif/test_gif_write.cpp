// The GIF file writer: byte-exact files for the save command's road, the
// extension blocks and version rules, the length-prefixed form, progress,
// failures, and giflib reading what we write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "gif/GifImage.h"
#include "platform/classic/Clipboard.h"
#include "TestRows.h"
#include "test_gif_write_util.h"

using gifw::Bytes;

namespace {

// Joins the parts in order into one byte vector.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Returned by Find when the needle does not occur.
constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Encodes the whole file into a fresh memory stream and returns its bytes.
Bytes Save(TGIFImage& gif) {
    TMemoryStream m;
    gif.SaveToStream(m);
    return m.Bytes();
}

// Plain linear search that returns the first offset at or after `from` where the needle occurs.
std::size_t Find(const Bytes& hay, const Bytes& needle, std::size_t from = 0) {
    if (needle.size() > hay.size()) return NotFound;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return NotFound;
}

// A 24-bit picture of a few colours, bottom-left pixel white.
TBitmap Picture(int w, int h, bool transparent) {
    // Starts all white, then puts red at odd x and dark blue at even x wherever (x + 2y) % 5 == 0.
    // That makes three colours in all.
    TBitmap bmp(w, h);
    bmp.Fill(clWhite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + 2 * y) % 5 == 0) bmp.SetPixel(x, y, (x % 2) ? clRed : RGBColor(0, 0, 200));
    // The pattern can hit this corner: for h = 11, x = 0 and y = 10 give 20 % 5 == 0, which would
    // be blue. The pixel is forced back to white.
    bmp.SetPixel(0, h - 1, clWhite);
    bmp.SetTransparent(transparent);
    return bmp;
}

TBitmap Filled(int w, int h, TColor c) {
    TBitmap bmp(w, h);
    bmp.Fill(c);
    return bmp;
}

// These tests expect the writer to put a full 256-entry global table of 768 bytes in every file
// they check, so the first frame's blocks start at offset 781.
constexpr std::size_t HeadSize = 6 + 7 + 768;  // header, screen, 256-entry table

}  // namespace

TEST(GifWriter, OneWhitePixelMarkedTransparent) {
    TBitmap bmp = Filled(1, 1, clWhite);
    bmp.SetTransparent(true);
    TGIFImage gif;
    gif.Assign(&bmp);
    Bytes file = Save(gif);

    // After the head come 8 bytes of graphic control, a 10-byte image descriptor, 7 bytes of image
    // data, and the 1-byte trailer.
    ASSERT_EQ(file.size(), HeadSize + 8 + 10 + 7 + 1);
    // A 1x1 screen with flags 0xF7 (global table, colour resolution 7, 256 entries), background
    // index 0, and aspect 0.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), Concat({Text("GIF89a"), {0x01, 0x00, 0x01, 0x00, 0xF7, 0x00, 0x00}}));
    EXPECT_EQ(Bytes(file.begin() + 13, file.begin() + 16), (Bytes{0xFF, 0xFF, 0xFF}));
    Bytes tail(file.begin() + HeadSize, file.end());
    // The control flags 0x01 set only the transparent bit, with delay 0 and index 0 (white). The
    // data block has code size 8, then four bytes that pack the 9-bit codes clear (256), index 0
    // and end (257), then the terminator.
    EXPECT_EQ(tail, Concat({{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00},
                            {0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00},
                            {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00},
                            {0x3B}}));
}

TEST(GifWriter, SaveCommandRoadOnAPicture) {
    TBitmap bmp = Picture(23, 11, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    Bytes file = Save(gif);

    ASSERT_GT(file.size(), HeadSize + 8 + 10);
    // The background byte is not fixed here. It is read from the file and checked against the
    // table below.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), Concat({Text("GIF89a"), {23, 0, 11, 0, 0xF7}, {file[11]}, {0}}));
    // The background index and the transparent index are the first white entry.
    int white = -1;
    // The writer's table order is not fixed by the test, so the first entry that is pure white is
    // looked up.
    for (int i = 0; i < 256 && white < 0; ++i)
        if (file[13 + 3 * i] == 0xFF && file[14 + 3 * i] == 0xFF && file[15 + 3 * i] == 0xFF) white = i;
    ASSERT_GE(white, 0);
    EXPECT_EQ(file[11], white);
    Bytes control{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, static_cast<std::uint8_t>(white), 0x00};
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + 8), control);
    EXPECT_EQ(Bytes(file.begin() + HeadSize + 8, file.begin() + HeadSize + 18),
              (Bytes{0x2C, 0, 0, 0, 0, 23, 0, 11, 0, 0x00}));
    gifw::BlockShape block = gifw::ParseBlock(file, HeadSize + 18);
    EXPECT_EQ(block.MinCodeSize, 8);
    ASSERT_TRUE(block.Terminated);
    // With the trailer byte added, the image data accounts for every remaining byte of the file,
    // so nothing is written between the data and the end.
    EXPECT_EQ(block.Length + 1, file.size());
    EXPECT_EQ(file.back(), 0x3B);
    EXPECT_EQ(Find(file, {0x21, 0xFF}), NotFound);  // no loop block
    EXPECT_EQ(Find(file, {0x21, 0xFE}), NotFound);  // no comment

#ifdef SIGIL_HAVE_GIFLIB
    gifw::Decoded d = gifw::DecodeWithGiflib(file);
    ASSERT_TRUE(d.Ok) << d.Error;
    ASSERT_EQ(d.Frames.size(), 1u);
    EXPECT_EQ(d.Frames[0].TransparentIndex, white);
    // Few colours: the reduction keeps them all, so every pixel comes back.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x) {
            // Each decoded index is mapped through giflib's colour table and compared as 0xRRGGBB
            // with the source pixel.
            std::uint32_t rgb = d.Frames[0].Colors[d.Frames[0].Pixels[static_cast<std::size_t>(y) * 23 + x]];
            TColor c = bmp.Pixel(x, y);
            ASSERT_EQ(rgb, static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)))
                << x << "," << y;
        }
#endif
}

TEST(GifWriter, TransparentColourMissingFromTheTableClearsTheFlag) {
    // Nothing in the picture is white, yet the frame still names white as its transparent colour.
    TBitmap bmp = Filled(4, 3, clRed);  // not marked transparent: white stays the transparent colour
    TGIFImage gif;
    gif.Assign(&bmp);
    ASSERT_EQ(gif.Frames(0)->TransparentColor, clWhite);
    Bytes file = Save(gif);
    // White never made it into the table, so no index can stand for it.
    for (int i = 0; i < 256; ++i)
        ASSERT_FALSE(file[13 + 3 * i] == 0xFF && file[14 + 3 * i] == 0xFF && file[15 + 3 * i] == 0xFF);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF89a"));
    // The control block is still written, but its flags are 0 and its index is 0: the transparent
    // bit is cleared because the colour has no entry. Its presence alone makes the file 89a.
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + 8),
              (Bytes{0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(GifWriter, NoExtensionsAndNoCommentWrite87a) {
    TBitmap bmp = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&bmp);
    // clNone leaves no reason for a control block, so with no comment either, the file falls back
    // to GIF87a and the image separator follows the head directly.
    gif.Frames(0)->TransparentColor = clNone;
    Bytes file = Save(gif);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF87a"));
    EXPECT_EQ(file[HeadSize], 0x2C);
    EXPECT_FALSE(gif.Frames(0)->Extensions && !gif.Frames(0)->Extensions->empty());
}

namespace {

struct ControlCase {
    const char* name;
    std::uint16_t delayMs;
    std::uint8_t disposal;
    Bytes expected;
};

class GifWriterGraphicControl : public ::testing::TestWithParam<ControlCase> {};

}  // namespace

// Each row sets the delay and disposal and checks the 8-byte control block written right after the
// head.
TEST_P(GifWriterGraphicControl, WritesDelayAndDisposal) {
    const ControlCase& c = GetParam();
    TBitmap bmp = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&bmp);
    gif.Frames(0)->TransparentColor = clNone;
    gif.Frames(0)->DelayMs = c.delayMs;
    gif.Frames(0)->Disposal = c.disposal;
    Bytes file = Save(gif);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF89a"));
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + 8), c.expected);
}

// The delay is stored in hundredths, truncated: 1234 ms becomes 123, and 65535 ms becomes 6553 =
// 0x1999. Disposal is shifted left by 2: 2 gives 0x08 and 7 gives 0x1C. 10 ms gives a delay byte
// of 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, GifWriterGraphicControl,
    ::testing::Values(
        ControlCase{"delay in hundredths, truncated", 1234, 0, {0x21, 0xF9, 0x04, 0x00, 123, 0, 0x00, 0x00}},
        ControlCase{"long delay, high byte", 65535, 0, {0x21, 0xF9, 0x04, 0x00, 0x99, 0x19, 0x00, 0x00}},
        ControlCase{"disposal in bits 2-4", 0, 2, {0x21, 0xF9, 0x04, 0x08, 0, 0, 0x00, 0x00}},
        ControlCase{"disposal 7", 10, 7, {0x21, 0xF9, 0x04, 0x1C, 1, 0, 0x00, 0x00}}),
    NamedRow());

// The control block already held flags 0x1F and index 77. On saving, only the user-input bit 0x02
// survives. Disposal comes from the frame, which is 0 here. The transparent bit is dropped because
// blue has no table entry, and the old index 77 is kept as it was.
TEST(GifWriter, UserInputBitAndOldIndexSurviveASync) {
    TBitmap bmp = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&bmp);
    TGIFFrame* f = gif.Frames(0);
    f->Extensions = std::make_unique<TExtensionList>();
    auto ext = std::make_unique<TExtension>(ekGraphicControl);
    ext->BlockBytes = {4, 0x02 | 0x01 | 0x1C, 0, 0, 77, 0};
    f->Extensions->push_back(std::move(ext));
    f->TransparentColor = clBlue;  // not in the table
    Bytes file = Save(gif);
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + 8),
              (Bytes{0x21, 0xF9, 0x04, 0x02, 0, 0, 77, 0x00}));
}

TEST(GifWriter, LoopBlockOnlyWithTwoFrames) {
    // Application block with the 11-byte identifier, then a 3-byte sub-block: 1, repeat count low
    // byte, repeat count high byte. Then the terminator.
    Bytes loop = Concat({{0x21, 0xFF, 0x0B}, Text("NETSCAPE2.0"), {0x03, 0x01, 0x00, 0x00, 0x00}});
    TBitmap a = Filled(3, 2, clRed), b = Filled(2, 4, clBlue);

    TGIFImage one;
    one.Assign(&a);
    one.Looping = true;
    one.RepeatCount = 0;
    // Looping on a single frame writes no loop block.
    EXPECT_EQ(Find(Save(one), loop), NotFound);

    TGIFImage two;
    two.Assign(&a);
    two.AddFrame(&b);
    two.Looping = true;
    two.RepeatCount = 0;
    Bytes file = Save(two);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF89a"));
    // The loop block comes directly after the head, ahead of every frame's blocks.
    EXPECT_EQ(Find(file, loop), HeadSize);
    // The screen takes the largest extent over all frames: width 3 from the first frame and height
    // 4 from the second.
    EXPECT_EQ(file[6] | (file[7] << 8), 3);  // the screen holds both frames
    EXPECT_EQ(file[8] | (file[9] << 8), 4);

    two.RepeatCount = 0x1234;
    // A count of 0x1234 is stored low byte first. The identifier starts 3 bytes into the block,
    // after 0x21 0xFF 0x0B.
    EXPECT_EQ(Find(Save(two), Concat({Text("NETSCAPE2.0"), {0x03, 0x01, 0x34, 0x12, 0x00}})), HeadSize + 3);
}

TEST(GifWriter, SecondFrameWritesALocalTableEvenWhenEqual) {
    TBitmap a = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    gif.AddFrame(&a);
    for (int i = 0; i < 2; ++i) gif.Frames(i)->TransparentColor = clNone;
    Bytes file = Save(gif);
    // The first frame uses the global table, and the second gets its own even though both tables
    // hold the same 768 bytes.
    EXPECT_FALSE(gif.Frames(0)->LocalColors);
    EXPECT_TRUE(gif.Frames(1)->LocalColors);
    EXPECT_EQ(0, std::memcmp(gif.Frames(0)->Item->ColorTable->Entries, gif.Frames(1)->Item->ColorTable->Entries, 768));

    std::size_t first = Find(file, {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00});
    ASSERT_NE(first, NotFound);
    // Flags 0x87 mark a local table of 256 entries. The search starts past the first descriptor so
    // that it cannot match it again.
    std::size_t second = Find(file, {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x87}, first + 10);
    ASSERT_NE(second, NotFound);
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(second) + 10,
                    file.begin() + static_cast<std::ptrdiff_t>(second) + 10 + 768),
              Bytes(file.begin() + 13, file.begin() + 13 + 768));
#ifdef SIGIL_HAVE_GIFLIB
    gifw::Decoded d = gifw::DecodeWithGiflib(file);
    ASSERT_TRUE(d.Ok) << d.Error;
    EXPECT_EQ(d.Frames.size(), 2u);
#endif
}

TEST(GifWriter, CommentsAsSubBlocks) {
    TBitmap a = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    gif.Frames(0)->TransparentColor = clNone;
    // The global comment is written last, just before the trailer. The empty string is left out,
    // the 300-character string is cut to one 255-byte sub-block, and "ok" follows.
    gif.Data->Comment = {"", std::string(300, 'c'), "ok"};
    Bytes file = Save(gif);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF89a"));
    Bytes expected = Concat({{0x21, 0xFE, 0xFF}, Bytes(255, 'c'), {0x02}, Text("ok"), {0x00, 0x3B}});
    ASSERT_GE(file.size(), expected.size());
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(expected.size()), file.end()), expected);
}

TEST(GifWriter, FrameCommentsGoBeforeTheirFrameAndEmptyOnesAreDropped) {
    TBitmap a = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    TGIFFrame* f = gif.Frames(0);
    f->TransparentColor = clNone;
    // This creates an empty comment block on the frame. Saving removes it, so the frame ends with
    // no extensions and the file is 87a.
    f->CommentStrings(true);  // an empty comment block: removed on writing
    Bytes plain = Save(gif);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 6), Text("GIF87a"));
    EXPECT_TRUE(f->Extensions->empty());

    f->SetComment({"hi"});
    Bytes file = Save(gif);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Text("GIF89a"));
    // A frame comment goes right before that frame's descriptor. No control block is written,
    // because the frame has no transparent colour.
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + 7),
              (Bytes{0x21, 0xFE, 0x02, 'h', 'i', 0x00, 0x2C}));
}

TEST(GifWriter, PlainTextAndApplicationBlocksAreWrittenBack) {
    TBitmap a = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    TGIFFrame* f = gif.Frames(0);
    f->TransparentColor = clNone;
    f->Extensions = std::make_unique<TExtensionList>();
    auto text = std::make_unique<TExtension>(ekPlainText);
    // The first byte of BlockBytes is the block's size, 12, followed by the 12 bytes of the
    // plain-text header. The strings follow as sub-blocks.
    text->BlockBytes = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    text->Strings = std::make_unique<TStringList>(TStringList{"abc"});
    auto app = std::make_unique<TExtension>(ekApplication);
    const char* id = "SIGILAPP1.0";
    // For an application block, BlockBytes starts with the length 11 and the 11-byte identifier.
    // An empty string list writes only the terminator.
    app->BlockBytes[0] = 11;
    std::memcpy(app->BlockBytes.data() + 1, id, 11);
    app->Strings = std::make_unique<TStringList>();
    f->Extensions->push_back(std::move(text));
    f->Extensions->push_back(nullptr);  // an empty slot is skipped
    f->Extensions->push_back(std::move(app));
    Bytes file = Save(gif);
    // Blocks are written in list order, and the null slot contributes nothing.
    Bytes expected = Concat({{0x21, 0x01, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3}, Text("abc"), {0},
                             {0x21, 0xFF, 11}, Text(id), {0}, {0x2C}});
    EXPECT_EQ(Bytes(file.begin() + HeadSize, file.begin() + HeadSize + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST(GifWriter, WriteDataPrefixesTheLength) {
    TBitmap bmp = Picture(9, 7, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    Bytes plain = Save(gif);
    TMemoryStream m;
    gif.WriteData(m);
    const Bytes& prefixed = m.Bytes();
    ASSERT_EQ(prefixed.size(), plain.size() + 4);
    // The length is a 32-bit count, low byte first, of the plain file that follows.
    std::uint32_t n = prefixed[0] | (prefixed[1] << 8) | (prefixed[2] << 16) | (std::uint32_t(prefixed[3]) << 24);
    EXPECT_EQ(n, plain.size());
    EXPECT_EQ(Bytes(prefixed.begin() + 4, prefixed.end()), plain);
}

// A stream that is not a memory stream: the file reaches it in one write.
class TVectorStream : public TStream {
public:
    Bytes Data;
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    // Appends every byte it is given, wherever the stream's position might be.
    std::int64_t Write(const void* b, std::int64_t n) override {
        Data.insert(Data.end(), static_cast<const std::uint8_t*>(b), static_cast<const std::uint8_t*>(b) + n);
        return n;
    }
    // Seek always reports the end of the data and never moves, and Read yields nothing. The writer
    // can only append here.
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return static_cast<std::int64_t>(Data.size()); }
};

namespace {

struct PlaceCase {
    const char* name;
    std::size_t extra;  // 0: "head"; else that many bytes of 0xEE past the file's size
    std::int64_t at;    // position to write from; -1 for the end
    bool prefixed;
};

class GifWriterPlace : public ::testing::TestWithParam<PlaceCase> {};

}  // namespace

TEST_P(GifWriterPlace, TheFileLandsAtTheStreamsPositionWhateverItHolds) {
    const PlaceCase& c = GetParam();
    TBitmap bmp = Picture(33, 21, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    const Bytes plain = Save(gif);
    const std::uint32_t n = static_cast<std::uint32_t>(plain.size());
    const Bytes length{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 24)};
    // "head" is shorter than the file. The other case fills plain.size() + 50 bytes with 0xEE, so
    // a write starting at 10 ends inside the old content.
    const Bytes before = c.extra ? Bytes(plain.size() + c.extra, 0xEE) : Text("head");
    TMemoryStream m;
    m.WriteBuffer(before.data(), static_cast<std::int64_t>(before.size()));
    const std::int64_t at = c.at < 0 ? m.Size() : c.at;
    m.SetPosition(at);
    c.prefixed ? gif.WriteData(m) : gif.SaveToStream(m);
    // The write overwrites from `at` onward and never truncates. For extra 50 at 10, the old bytes
    // after 10 + n stay, which leaves 40 of them, or 36 when the 4-byte length is written too.
    Bytes expected(before.begin(), before.begin() + at);
    if (c.prefixed) expected.insert(expected.end(), length.begin(), length.end());
    expected.insert(expected.end(), plain.begin(), plain.end());
    if (expected.size() < before.size())
        expected.insert(expected.end(), before.begin() + static_cast<std::ptrdiff_t>(expected.size()), before.end());
    EXPECT_EQ(m.Bytes(), expected);
    // The stream is left just after the last byte written.
    EXPECT_EQ(m.Position(), at + (c.prefixed ? 4 : 0) + static_cast<std::int64_t>(plain.size()));
}

INSTANTIATE_TEST_SUITE_P(Streams, GifWriterPlace,
                         ::testing::Values(PlaceCase{"after bytes already there", 0, -1, false},
                                           PlaceCase{"length-prefixed after bytes already there", 0, -1, true},
                                           PlaceCase{"over the middle of longer content", 50, 10, false},
                                           PlaceCase{"length-prefixed over the middle", 50, 10, true}),
                         NamedRow());

TEST(GifWriter, AnyOtherStreamGetsTheLengthPrefixedFileInOneWrite) {
    TBitmap bmp = Picture(33, 21, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    const Bytes plain = Save(gif);
    const std::uint32_t n = static_cast<std::uint32_t>(plain.size());
    const Bytes length{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 24)};
    TVectorStream other;
    gif.WriteData(other);
    // The other stream receives the same bytes as a memory stream: the length, then the file.
    EXPECT_EQ(other.Data, Concat({length, plain}));
}

TEST(GifWriter, WritingTwiceGivesTheSameBytesWithOneEncoding) {
    TBitmap bmp = Picture(40, 30, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    int starts = 0;
    // Counts how many times an encoding starts.
    gif.OnProgress = [&](TGraphic&, TProgressStage s, int, const std::string&) {
        if (s == TProgressStage::psStarting) ++starts;
    };
    Bytes first = Save(gif);
    EXPECT_EQ(starts, 1);
    Bytes second = Save(gif);
    // The second save reuses the codes kept from the first, so encoding never starts again and the
    // bytes match.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(first, second);
}

// A palettised bitmap of `bits` bits whose palette starts at `shift`.
TBitmap Indexed(int w, int h, int bits, int shift) {
    // Bit depths 1 and 4 choose their own formats, and any other value chooses 8 bits.
    TBitmap bmp(w, h, bits == 1 ? TPixelFormat::pf1bit : bits == 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit);
    for (int i = 0; i < (1 << bits); ++i)
        bmp.Palette()[static_cast<std::size_t>(i)] =
            TRGBQuad{static_cast<std::uint8_t>(i * 7 + shift), static_cast<std::uint8_t>(255 - i), 90, 0};
    // Every byte of each padded row is filled, including padding past the last pixel, with (i * 37
    // + y * 11 + shift) / 3.
    const int rowBytes = DibRowBytes(w, bits);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < rowBytes; ++i) bmp.ScanLine(y)[i] = static_cast<std::uint8_t>((i * 37 + y * 11 + shift) / 3);
    return bmp;
}

struct FrameSet {
    const char* name;
    std::vector<TBitmap> (*make)();
};

// The model's save makes a palettised frame's codes straight into the file;
// the bytes, and the codes each frame keeps, are those of frames encoded on
// their own first and then copied in. Frames of 1, 4 and 8 bits, shared and
// local tables, reduced 24-bit frames between them, transparency and delays.
class ModelSave : public ::testing::TestWithParam<FrameSet> {};

TEST_P(ModelSave, SameBytesAsFramesEncodedFirst) {
    std::vector<TBitmap> frames = GetParam().make();
    // AddFrame returns the new frame's index. Frame i gets a delay of 10 * i ms, and odd frames
    // have no transparent colour.
    auto build = [&](TGIFImage& gif) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            TGIFFrame* f = gif.Frames(gif.AddFrame(&frames[i]));
            f->DelayMs = static_cast<std::uint16_t>(10 * i);
            if (i % 2) f->TransparentColor = clNone;
        }
    };
    TGIFImage direct, encodedFirst;
    build(direct);
    build(encodedFirst);
    // These frames are encoded one by one before the save, so their save copies existing codes.
    for (int i = 0; i < encodedFirst.Count(); ++i) encodedFirst.Frames(i)->EncodeBitmap();
    const Bytes want = Save(encodedFirst);
    EXPECT_EQ(Save(direct), want);
    for (int i = 0; i < direct.Count(); ++i) {
        // The direct save must have left each frame with codes equal to those encoded on their
        // own.
        TMemoryStream* got = direct.Frames(i)->Item->EncodedData.get();
        TMemoryStream& kept = *encodedFirst.Frames(i)->Item->EncodedData;
        ASSERT_TRUE(got) << "frame " << i << " kept no codes";
        EXPECT_TRUE(std::equal(got->Memory(), got->Memory() + got->Size(), kept.Memory(), kept.Memory() + kept.Size()))
            << "frame " << i;
    }
    EXPECT_EQ(Save(direct), want) << "saved again from the codes kept";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ModelSave,
    ::testing::Values(
        FrameSet{"one_8bit", [] { return std::vector<TBitmap>{Indexed(61, 17, 8, 0)}; }},
        FrameSet{"depths_1_4_8", [] {
                     std::vector<TBitmap> v;
                     v.push_back(Indexed(13, 7, 1, 0));
                     v.push_back(Indexed(37, 19, 4, 3));
                     v.push_back(Indexed(40, 30, 8, 0));
                     return v;
                 }},
        FrameSet{"reduced_between", [] {
                     std::vector<TBitmap> v;
                     v.push_back(Picture(40, 30, true));
                     v.push_back(Indexed(40, 30, 8, 5));
                     v.push_back(Picture(20, 10, false));
                     v.push_back(Indexed(33, 9, 4, 0));
                     return v;
                 }},
        FrameSet{"same_table_thrice", [] {
                     std::vector<TBitmap> v;
                     for (int i = 0; i < 3; ++i) v.push_back(Indexed(25, 25, 8, 0));
                     return v;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancelled first frame leaves no global table behind: a later save
// gives the bytes of one never cancelled.
TEST(GifWriter, ACancelledDirectFrameLeavesNoGlobalTable) {
    TBitmap bmp = Indexed(30, 20, 8, 0);
    TGIFImage gif, fresh;
    gif.AddFrame(&bmp);
    fresh.AddFrame(&bmp);
    gif.OnProgress = [&](TGraphic&, TProgressStage s, int, const std::string&) {
        // The first running report throws, so encoding of the first frame is abandoned partway.
        if (s == TProgressStage::psRunning) throw EAbort();
    };
    TMemoryStream dest;
    EXPECT_THROW(gif.SaveToStream(dest), EAbort);
    EXPECT_EQ(dest.Size(), 0);
    // Nothing reaches the destination, and the global table the encoding had begun is emptied
    // again.
    EXPECT_EQ(gif.Data->ColorTable.Count, 0);
    gif.OnProgress = nullptr;
    // The transparent colour is matched to the fresh image, so the two images differ only in
    // having had a cancelled save.
    gif.Frames(0)->TransparentColor = fresh.Frames(0)->TransparentColor;
    EXPECT_EQ(Save(gif), Save(fresh));
}

TEST(GifWriter, ProgressRunsFromStartToEnd) {
    TBitmap bmp = Picture(10, 4, false);
    TGIFImage gif;
    gif.Assign(&bmp);
    std::vector<std::pair<TProgressStage, int>> seen;
    gif.OnProgress = [&](TGraphic& sender, TProgressStage s, int pct, const std::string&) {
        EXPECT_EQ(&sender, &gif);
        seen.push_back({s, pct});
    };
    Save(gif);
    // For this 4-row picture, running reports step by 25 up to 100, between one start and one end.
    std::vector<std::pair<TProgressStage, int>> expected = {
        {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 25}, {TProgressStage::psRunning, 50},
        {TProgressStage::psRunning, 75}, {TProgressStage::psRunning, 100}, {TProgressStage::psEnding, 100}};
    EXPECT_EQ(seen, expected);
}

TEST(GifWriter, ACancelledEncodingResetsTheFrameAndLeavesTheDestination) {
    TBitmap bmp = Picture(10, 4, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    gif.Frames(0)->DelayMs = 500;
    gif.OnProgress = [&](TGraphic&, TProgressStage s, int, const std::string&) {
        if (s == TProgressStage::psRunning) throw EAbort();
    };
    TMemoryStream dest;
    // Content already in the destination must survive a cancelled save, with nothing appended.
    dest.WriteBuffer("keep", 4);
    EXPECT_THROW(gif.SaveToStream(dest), EAbort);
    EXPECT_EQ(dest.Bytes(), Text("keep"));
    TGIFFrame* f = gif.Frames(0);
    // The cancelled frame keeps no codes, its delay goes back to 0 and its transparent colour to
    // white, while its bitmap stays as it was.
    EXPECT_FALSE(f->Item->EncodedData && f->Item->EncodedData->Size() > 0);
    EXPECT_EQ(f->DelayMs, 0);
    EXPECT_EQ(f->TransparentColor, clWhite);
    ASSERT_TRUE(f->Bitmap);
    EXPECT_EQ(f->Bitmap->Width(), 10);

    gif.OnProgress = nullptr;
    Bytes file = Save(gif);  // a later save works
    EXPECT_EQ(file.back(), 0x3B);
}

TEST(GifWriter, Failures) {
    // Returns the message of an EInvalidGraphicOperation, or a marker when the call raised
    // nothing.
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const EInvalidGraphicOperation& e) {
            return e.what();
        }
        return "(nothing raised)";
    };
    TGIFImage empty;
    TMemoryStream m;
    EXPECT_EQ(message([&] { empty.SaveToStream(m); }), "No GIF Data to write");
    EXPECT_EQ(m.Size(), 0);

    TGIFImage noBitmap;
    TBitmap none;
    // Assigning an empty bitmap still makes one frame, but that frame has nothing to encode.
    noBitmap.Assign(&none);  // one frame, no bitmap
    ASSERT_EQ(noBitmap.Count(), 1);
    EXPECT_EQ(message([&] { noBitmap.SaveToStream(m); }), "No GIF Data to write");

    TBitmap a = Filled(2, 2, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    TMemoryStream bmp24;
    a.SaveToStream(bmp24);
    // EncodeBmpStream accepts neither a 24-bit bitmap stream nor an 8-bit one cut 100 bytes short.
    // Both give the same message.
    EXPECT_EQ(message([&] { gif.Frames(0)->EncodeBmpStream(bmp24); }), "GIF image encoding error");
    TMemoryStream truncated;
    TBitmap b8(50, 50, TPixelFormat::pf8bit);
    b8.SaveToStream(truncated);
    truncated.SetSize(truncated.Size() - 100);
    EXPECT_EQ(message([&] { gif.Frames(0)->EncodeBmpStream(truncated); }), "GIF image encoding error");

    // A table of 3 entries cannot be stored, since GIF tables hold 2 to the power n entries.
    gif.Data->ColorTable.Count = 3;  // a global table that no file can hold
    // Dropping the frame's codes forces the save through encoding, where the table size is
    // checked.
    gif.Frames(0)->Item->EncodedData.reset();
    EXPECT_EQ(message([&] { gif.SaveToStream(m); }), "Wrong number of colors; must be a power of 2");
    EXPECT_EQ(m.Size(), 0);
}

namespace {

struct PaletteCase {
    const char* name;
    TPixelFormat format;
    int width;
    int minCodeSize;
    std::uint8_t flags;
};

class GifWriterPalettised : public ::testing::TestWithParam<PaletteCase> {};

}  // namespace

TEST_P(GifWriterPalettised, BitmapsKeepTheirPalette) {
    const PaletteCase& c = GetParam();
    TBitmap bmp(c.width, 3, c.format);
    // The format's enumerator value is taken as its bit depth, giving 2, 16 or 256 colours.
    int colors = 1 << static_cast<int>(c.format);
    for (int i = 0; i < colors; ++i)
        bmp.Palette()[static_cast<std::size_t>(i)] =
            TRGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0};
    // Index pixels written straight into the rows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < c.width; ++x) {
            int v = (x * 3 + y) % colors;
            std::uint8_t* row = bmp.ScanLine(y);
            // At 4 bits, even x goes in the high nibble; at 1 bit, x = 0 is the most significant
            // bit of its byte.
            if (c.format == TPixelFormat::pf8bit) row[x] = static_cast<std::uint8_t>(v);
            else if (c.format == TPixelFormat::pf4bit)
                row[x / 2] = (x & 1) ? static_cast<std::uint8_t>((row[x / 2] & 0xF0) | v)
                                     : static_cast<std::uint8_t>((row[x / 2] & 0x0F) | (v << 4));
            else if (v) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            else row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        }
    TGIFImage gif;
    gif.Assign(&bmp);
    gif.Frames(0)->TransparentColor = clNone;
    Bytes file = Save(gif);
    // 0x80 is a 2-entry global table with colour resolution 0, 0xB3 is 16 entries with resolution
    // 3, and 0xF7 is 256 entries with resolution 7. The palette size sets the table.
    EXPECT_EQ(file[10], c.flags);
    EXPECT_EQ(gif.Frames(0)->Item->ColorTable->Count, colors);
    std::size_t image = 13 + 3 * static_cast<std::size_t>(colors);
    ASSERT_EQ(file[image], 0x2C);
    // The minimum code size follows the depth, but it is never below 2, even for 1 bit.
    EXPECT_EQ(file[image + 10], c.minCodeSize);
    for (int i = 0; i < colors; ++i) {
        // The file's red byte equals the quad's third field and its blue byte the first: TRGBQuad
        // stores blue first.
        EXPECT_EQ(file[13 + 3 * i], i * 7 % 256);
        EXPECT_EQ(file[14 + 3 * i], 255 - i);
        EXPECT_EQ(file[15 + 3 * i], i);
    }
#ifdef SIGIL_HAVE_GIFLIB
    gifw::Decoded d = gifw::DecodeWithGiflib(file);
    ASSERT_TRUE(d.Ok) << d.Error;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(d.Frames[0].Pixels[static_cast<std::size_t>(y) * c.width + x], (x * 3 + y) % colors);
#endif
}

INSTANTIATE_TEST_SUITE_P(Depths, GifWriterPalettised,
                         ::testing::Values(PaletteCase{"1 bit", TPixelFormat::pf1bit, 13, 2, 0x80},
                                           PaletteCase{"4 bits", TPixelFormat::pf4bit, 7, 4, 0xB3},
                                           PaletteCase{"8 bits", TPixelFormat::pf8bit, 5, 8, 0xF7}),
                         NamedRow());

TEST(GifWriter, SaveToFileReplacesWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the directory is wiped first in case an
    // earlier run left it behind.
    fs::path dir = fs::temp_directory_path() / ("sigil_gifw_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path target = dir / "seal.gif";
    {
        std::ofstream(target, std::ios::binary) << "precious";
    }
    TGIFImage empty;
    // A failed save leaves the old content in place and no stray file beside it: the directory
    // still holds only the target.
    EXPECT_THROW(empty.SaveToFile(target.string()), EInvalidGraphicOperation);
    {
        std::ifstream in(target, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, "precious");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    TBitmap bmp = Picture(12, 12, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    // A successful save replaces the target with exactly the streamed bytes, again leaving only
    // that one entry.
    gif.SaveToFile(target.string());
    {
        std::ifstream in(target, std::ios::binary);
        Bytes written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written, Save(gif));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A missing parent directory raises EFCreateError naming the full path.
    std::string missing = (dir / "no" / "such" / "x.gif").string();
    try {
        gif.SaveToFile(missing);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing);
    }
    fs::remove_all(dir);
}

TEST(GifWriter, ClipboardCarriesTheLengthPrefixedFileOnceEncoded) {
    TBitmap bmp = Picture(6, 5, true);
    TGIFImage gif;
    gif.Assign(&bmp);
    TMemoryClipboard clip;
    std::uint32_t bitmapFormat = RegisterClipboardFormat("Bitmap");
    gif.SaveToClipboardFormat(bitmapFormat, clip);
    EXPECT_TRUE(clip.HasFormat(bitmapFormat));
    // The GIF format is offered only after the image holds encoded data, which it does not have
    // yet.
    EXPECT_FALSE(clip.HasFormat(GifClipboardFormat()));  // not encoded yet

    // The save encodes the frame, so the next clipboard write also carries the length-prefixed
    // file.
    Bytes file = Save(gif);
    gif.SaveToClipboardFormat(bitmapFormat, clip);
    auto data = clip.GetData(GifClipboardFormat());
    ASSERT_TRUE(data);
    TMemoryStream prefixed;
    gif.WriteData(prefixed);
    EXPECT_EQ(*data, prefixed.Bytes());
    EXPECT_EQ(ClipboardFormatName(GifClipboardFormat()), "GIF Image");
}

TEST(GifWriter, AFileReadBackWritesTheSameBytes) {
    TBitmap a = Picture(21, 13, true), b = Picture(8, 30, false);
    TGIFImage gif;
    gif.Assign(&a);
    gif.AddFrame(&b);
    // The second frame sets the origin, delay, disposal, frame comment, loop count and global
    // comment, so every part must survive reading back.
    gif.Frames(1)->Origin = TPoint{5, 2};
    gif.Frames(1)->DelayMs = 250;
    gif.Frames(1)->Disposal = 2;
    gif.Frames(0)->SetComment({"frame note"});
    gif.Looping = true;
    gif.RepeatCount = 4;
    gif.Data->Comment = {"made by a test"};
    Bytes first = Save(gif);

    TGIFImage back;
    TMemoryStream in(first);
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(Save(back), first);
}
