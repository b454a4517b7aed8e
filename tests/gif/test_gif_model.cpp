// The in-memory GIF image: defaults, assignment among images, frames and
// bitmaps, shared data, screen size, colour lookups and registration.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "gif/GifImage.h"
#include "TestRows.h"
#include "test_gif_write_util.h"
#include "platform/classic/Clipboard.h"
#include "platform/classic/PictureRegistry.h"

namespace {

// Returns the bitmap by value, so each caller gets its own w x h bitmap, painted all in colour c.
TBitmap Filled(int w, int h, TColor c) {
    TBitmap bmp(w, h);
    bmp.Fill(c);
    return bmp;
}

// Returns the message of any std::exception that f throws, or "(nothing raised)". A missing error
// then shows up as a readable mismatch in EXPECT_EQ rather than as an uncaught exception.
// Exceptions not derived from std::exception still propagate.
std::string RaisedBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

}  // namespace

TEST(GifModel, NewImage) {
    TGIFImage gif;
    EXPECT_EQ(gif.Count(), 0);
    EXPECT_EQ(gif.FrameIndex, -1);
    EXPECT_EQ(gif.Version, fvUnknown);
    EXPECT_TRUE(gif.Empty());
    EXPECT_EQ(gif.Width(), 0);
    EXPECT_EQ(gif.Height(), 0);
    EXPECT_EQ(gif.BackgroundColor, clWhite);
    EXPECT_EQ(gif.RepeatCount, 1);
    EXPECT_FALSE(gif.Looping);
    // Data exists from construction, so it can be dereferenced before any frame is added; its
    // colour table starts with no entries.
    ASSERT_TRUE(gif.Data);
    EXPECT_EQ(gif.Data->ColorTable.Count, 0);
    EXPECT_FALSE(gif.Transparent());  // the flag is set, but no frame has a transparent colour yet
    // Even a bitmap not marked transparent gives a frame with white as its transparent colour (see
    // the "not marked" row below), which is enough to make Transparent() true.
    TBitmap bmp = Filled(2, 2, clRed);
    gif.Assign(&bmp);
    EXPECT_TRUE(gif.Transparent());
}

namespace {

// One row: the source bitmap's transparency mark, the colour put at its bottom-left pixel, and the
// transparent colour the frame must end up with.
struct BitmapCase {
    const char* name;
    bool transparent;
    TColor bottomLeft;
    TColor expected;
};

class GifModelAssigningABitmap : public ::testing::TestWithParam<BitmapCase> {};

}  // namespace

// Assigning a bitmap replaces the image with one frame holding a private copy of the pixels.
// Encoding waits until the image is saved, so the frame has no encoded data yet. Screen width and
// height come from the bitmap.
TEST_P(GifModelAssigningABitmap, MakesOneFrameOfACopy) {
    const BitmapCase& c = GetParam();
    TBitmap bmp = Filled(30, 20, clBlue);
    // In a 20-row bitmap, (0, 19) is the bottom-left pixel. When the bitmap is marked transparent,
    // the frame takes its transparent colour from this pixel.
    bmp.SetPixel(0, 19, c.bottomLeft);
    bmp.SetTransparent(c.transparent);
    TGIFImage gif;
    int changes = 0;
    // The lambda captures changes by reference. A single Assign must raise OnChange exactly once.
    gif.OnChange = [&](TGraphic&) { ++changes; };
    gif.Assign(&bmp);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(gif.Count(), 1);
    EXPECT_EQ(gif.FrameIndex, 0);
    EXPECT_EQ(gif.Version, fv87a);
    TGIFFrame* f = gif.Frames(0);
    EXPECT_FALSE(f->Item->EncodedData);
    ASSERT_TRUE(f->Bitmap);
    EXPECT_NE(f->Bitmap.get(), &bmp);  // a copy
    EXPECT_EQ(f->Bitmap->Pixel(5, 5), clBlue);
    EXPECT_EQ(gif.ScreenWidth, 30);
    EXPECT_EQ(gif.ScreenHeight, 20);
    EXPECT_EQ(gif.Width(), 30);
    EXPECT_EQ(gif.Height(), 20);
    EXPECT_EQ(f->TransparentColor, c.expected);
    EXPECT_FALSE(gif.Empty());
}

// Marked: the frame holds red with TransparentColorFlag set. Not marked: it holds white, whatever
// colour the pixel has.
INSTANTIATE_TEST_SUITE_P(Bitmaps, GifModelAssigningABitmap,
                         ::testing::Values(BitmapCase{"marked transparent", true, clRed,
                                                      static_cast<TColor>(clRed | TransparentColorFlag)},
                                           BitmapCase{"not marked", false, clRed, clWhite}),
                         NamedRow());

// An empty bitmap still yields one frame, but the frame has neither a bitmap nor encoded data, so
// the image counts as empty and has width 0.
TEST(GifModel, AssigningAnEmptyBitmap) {
    TBitmap empty;
    TGIFImage gif;
    gif.Assign(&empty);
    ASSERT_EQ(gif.Count(), 1);
    EXPECT_FALSE(gif.Frames(0)->Bitmap);
    EXPECT_FALSE(gif.Frames(0)->Item->EncodedData);
    EXPECT_TRUE(gif.Empty());
    EXPECT_EQ(gif.Width(), 0);
}

// The screen is the union of the frame rectangles. Frames 10x4 and 3x9 at the origin give 10 x 9.
// Moving frame 1 to (20, 1) gives 20+3 = 23 by 1+9 = 10 once UpdateScreenSize is called; changing
// Origin alone does not resize the screen.
TEST(GifModel, AddFrameRaisesTheVersionAndGrowsTheScreen) {
    TBitmap a = Filled(10, 4, clRed), b = Filled(3, 9, clBlue);
    TGIFImage gif;
    EXPECT_EQ(gif.AddFrame(&a), 0);
    EXPECT_EQ(gif.Version, fv87a);
    EXPECT_EQ(gif.AddFrame(&b), 1);
    EXPECT_EQ(gif.Version, fv89a);
    EXPECT_EQ(gif.FrameIndex, 1);
    EXPECT_EQ(gif.ScreenWidth, 10);
    EXPECT_EQ(gif.ScreenHeight, 9);
    gif.Frames(1)->Origin = TPoint{20, 1};
    gif.UpdateScreenSize();
    EXPECT_EQ(gif.ScreenWidth, 23);
    EXPECT_EQ(gif.ScreenHeight, 10);
}

TEST(GifModel, FramesAssignedFromEachOtherShareTheItem) {
    TBitmap a = Filled(4, 4, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    TGIFFrame* src = gif.Frames(0);
    src->DelayMs = 70;
    src->Disposal = 2;
    src->Origin = TPoint{3, 4};
    src->SetComment({"one", "two"});
    TMemoryStream m;
    gif.SaveToStream(m);  // encodes: the item now has data and a table
    src->LocalColors = true;

    TGIFImage other;
    TGIFFrame copy(&other);
    copy.Assign(src);
    EXPECT_EQ(copy.Item, src->Item);
    // Both frames hold one shared item through the shared_ptr, so the count is 2. Only the bitmap
    // is duplicated, as checked just below.
    EXPECT_EQ(src->Item.use_count(), 2);
    EXPECT_TRUE(copy.LocalColors);  // another owner always writes its own table
    EXPECT_EQ(copy.Origin, (TPoint{3, 4}));
    EXPECT_EQ(copy.DelayMs, 70);
    EXPECT_EQ(copy.Disposal, 2);
    ASSERT_TRUE(copy.Bitmap);
    EXPECT_NE(copy.Bitmap.get(), src->Bitmap.get());
    ASSERT_TRUE(copy.CommentStrings(false));
    EXPECT_EQ(*copy.CommentStrings(false), (TStringList{"one", "two"}));
    // Only the comment is carried over, not the graphic control block.
    EXPECT_EQ(FindExtension(copy.Extensions.get(), ekGraphicControl), nullptr);

    // The first copy within the same owner takes LocalColors while it is true. The flag is then
    // cleared on src, and a second copy shows that the false value carries over as well.
    TGIFFrame same(&gif);
    same.Assign(src);
    src->LocalColors = false;
    TGIFFrame again(&gif);
    again.Assign(src);
    EXPECT_FALSE(again.LocalColors);  // same owner: taken over

    // Holding item and the bitmap address lets the checks below show that assigning a frame to
    // itself keeps the same item, the same bitmap object and the timing fields.
    auto item = src->Item;
    auto* bitmap = src->Bitmap.get();
    src->Assign(src);  // itself: nothing changes
    EXPECT_EQ(src->Item, item);
    EXPECT_EQ(src->Bitmap.get(), bitmap);
    EXPECT_EQ(src->DelayMs, 70);
}

// Assigning one image to another makes them share one Data object. The target gets new frame
// objects owned by itself, which share items with the source, and it copies version, looping,
// repeat count, background and current frame.
TEST(GifModel, ImagesAssignedFromEachOtherShareData) {
    TBitmap a = Filled(5, 6, clRed);
    TGIFImage one;
    one.Assign(&a);
    one.AddFrame(&a);
    one.Looping = true;
    one.RepeatCount = 3;
    one.BackgroundColor = clBlue;
    TGIFImage two;
    two.Assign(&one);
    EXPECT_EQ(two.Data, one.Data);
    EXPECT_TRUE(two.Equals(&one));
    EXPECT_TRUE(one.Equals(&two));
    EXPECT_EQ(two.Count(), 2);
    EXPECT_EQ(two.Frames(0)->Owner, &two);
    EXPECT_EQ(two.Frames(1)->Item, one.Frames(1)->Item);
    EXPECT_EQ(two.Version, fv89a);
    EXPECT_TRUE(two.Looping);
    EXPECT_EQ(two.RepeatCount, 3);
    EXPECT_EQ(two.BackgroundColor, clBlue);
    EXPECT_EQ(two.FrameIndex, one.FrameIndex);

    // Three holds the same pixels but has its own Data, and Equals reports false; comparing with a
    // plain bitmap is false too.
    TGIFImage three;
    three.Assign(&a);
    EXPECT_FALSE(three.Equals(&one));
    EXPECT_FALSE(three.Equals(&a));

    // Once encoded, a copy writes the same file as the original.
    TMemoryStream m1, m2;
    // Saving one encodes the items it shares, so four, assigned afterwards, writes exactly the
    // same bytes.
    one.SaveToStream(m1);
    TGIFImage four;
    four.Assign(&one);
    four.SaveToStream(m2);
    EXPECT_EQ(m1.Bytes(), m2.Bytes());
}

#ifdef SIGIL_HAVE_GIFLIB
// This test is built only where giflib is available. Two shares items that are still unencoded;
// one is saved first. Decoding two's output checks that the first pixel of each frame still maps,
// through that frame's colour table, to red and to blue.
TEST(GifModel, ACopyTakenBeforeEncodingStillWritesEachFrameWithItsOwnColours) {
    TBitmap a = Filled(3, 3, clRed), b = Filled(3, 3, clBlue);
    TGIFImage one;
    one.Assign(&a);
    one.AddFrame(&b);
    TGIFImage two;
    two.Assign(&one);  // shares the not yet encoded items
    TMemoryStream m1, m2;
    one.SaveToStream(m1);
    two.SaveToStream(m2);
    gifw::Decoded d = gifw::DecodeWithGiflib(m2.Bytes());
    ASSERT_TRUE(d.Ok) << d.Error;
    ASSERT_EQ(d.Frames.size(), 2u);
    EXPECT_EQ(d.Frames[0].Colors[d.Frames[0].Pixels[0]], 0xFF0000u);
    EXPECT_EQ(d.Frames[1].Colors[d.Frames[1].Pixels[0]], 0x0000FFu);
}
#endif

// Saving src first gives its items encoded data and a global table. An image made from frame 1 has
// one 87a frame sharing that item, copies the global table's count and depth, and takes its
// 2-pixel screen width from that frame.
TEST(GifModel, ImageFromAFrame) {
    TBitmap a = Filled(3, 3, clRed), b = Filled(2, 2, clBlue);
    TGIFImage src;
    src.Assign(&a);
    src.AddFrame(&b);
    TMemoryStream m;
    src.SaveToStream(m);
    TGIFImage gif;
    gif.Assign(src.Frames(1));
    ASSERT_EQ(gif.Count(), 1);
    EXPECT_EQ(gif.Version, fv87a);
    EXPECT_EQ(gif.Data->ColorTable.Count, src.Data->ColorTable.Count);
    EXPECT_EQ(gif.Data->BitsPerPixel, src.Data->BitsPerPixel);
    EXPECT_EQ(gif.Frames(0)->Item, src.Frames(1)->Item);
    EXPECT_EQ(gif.ScreenWidth, 2);
}

TEST(GifModel, AssigningOutToABitmap) {
    TBitmap a = Filled(7, 5, clRed);
    a.SetPixel(2, 2, clBlue);
    TGIFImage gif;
    gif.Assign(&a);
    TBitmap out;
    out.Assign(&gif);
    EXPECT_EQ(out.Width(), 7);
    EXPECT_EQ(out.Pixel(2, 2), clBlue);
    EXPECT_TRUE(out.Transparent());  // the frame keeps white as its transparent colour

    // clNone means the frame has no transparent colour, so the bitmap made from it is opaque.
    gif.Frames(0)->TransparentColor = clNone;
    TBitmap opaque;
    opaque.Assign(&gif);
    EXPECT_FALSE(opaque.Transparent());

    // Assigning an image with no frames clears the target bitmap, even one that held pixels.
    TGIFImage empty;
    TBitmap cleared = Filled(3, 3, clRed);
    cleared.Assign(&empty);
    EXPECT_TRUE(cleared.Empty());
}

// Reading the current bitmap of an image without frames creates a frame with an empty bitmap. As a
// side effect the count goes from 0 to 1 and FrameIndex from -1 to 0.
TEST(GifModel, CurrentBitmapOfAnImageWithoutFrames) {
    TGIFImage gif;
    TBitmap* bmp = gif.CurrentBitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_TRUE(bmp->Empty());
    EXPECT_EQ(gif.Count(), 1);
    EXPECT_EQ(gif.FrameIndex, 0);
}

// The size follows the frames. Both setters throw, and the size stays 4 x 3.
TEST(GifModel, SizeCannotBeSet) {
    TBitmap a = Filled(4, 3, clRed);
    TGIFImage gif;
    gif.Assign(&a);
    EXPECT_EQ(RaisedBy([&] { gif.SetWidth(10); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(RaisedBy([&] { gif.SetHeight(10); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(gif.Width(), 4);
    EXPECT_EQ(gif.Height(), 3);
}

// Conversion between an extension and an image or frame is refused in every direction. The failed
// Assign leaves the image without frames.
TEST(GifModel, UnsupportedSourcesRaiseTheConversionError) {
    TGIFImage gif;
    TExtension ext;
    EXPECT_THROW(gif.Assign(&ext), EConvertError);
    EXPECT_EQ(gif.Count(), 0);
    TGIFFrame frame(&gif);
    EXPECT_THROW(frame.Assign(&ext), EConvertError);
    EXPECT_THROW(ext.Assign(&gif), EConvertError);
}

// BlockBytes[0] = 11 is the length of the application identifier. The 11 identifier bytes follow
// it, and the first string holds the sub-block: id 1, then a two-byte little-endian repeat count,
// 0 here.
TEST(GifModel, ExtensionsCopyAndLoopBlocks) {
    TExtension src(ekApplication);
    src.BlockBytes[0] = 11;
    std::memcpy(src.BlockBytes.data() + 1, "NETSCAPE2.0", 11);
    src.Strings = std::make_unique<TStringList>(TStringList{std::string("\x01\x00\x00", 3)});
    TExtension copy;
    copy.Assign(&src);
    EXPECT_EQ(copy.Kind, ekApplication);
    EXPECT_EQ(copy.BlockBytes, src.BlockBytes);
    ASSERT_TRUE(copy.Strings);
    EXPECT_EQ(*copy.Strings, *src.Strings);
    EXPECT_TRUE(copy.IsLoopBlock());

    TExtension noStrings(ekComment);
    copy.Assign(&noStrings);  // an absent source list leaves ours
    EXPECT_EQ(copy.Kind, ekComment);
    ASSERT_TRUE(copy.Strings);
}

namespace {

// id is copied as exactly 11 bytes, so no terminator is needed. data is the first sub-block's
// bytes, and loop says whether IsLoopBlock must accept the block.
struct LoopCase {
    const char* name;
    const char* id;
    std::string data;
    bool loop;
};

class GifModelLoopBlock : public ::testing::TestWithParam<LoopCase> {};

}  // namespace

TEST_P(GifModelLoopBlock, IsTheApplicationBlockWithSubBlock1) {
    const LoopCase& c = GetParam();
    TExtension e(ekApplication);
    e.BlockBytes[0] = 11;
    std::memcpy(e.BlockBytes.data() + 1, c.id, 11);
    e.Strings = std::make_unique<TStringList>(TStringList{c.data});
    EXPECT_EQ(e.IsLoopBlock(), c.loop);
}

// Both NETSCAPE2.0 and ANIMEXTS1.0 are accepted, and a fourth data byte does no harm. Another
// identifier, data of 2 bytes, or a first byte other than 1 is rejected.
INSTANTIATE_TEST_SUITE_P(Blocks, GifModelLoopBlock,
                         ::testing::Values(LoopCase{"netscape", "NETSCAPE2.0", std::string("\x01\x05\x00", 3), true},
                                           LoopCase{"animexts", "ANIMEXTS1.0", std::string("\x01\x00\x00\x09", 4), true},
                                           LoopCase{"other id", "XMP DataXMP", std::string("\x01\x00\x00", 3), false},
                                           LoopCase{"short data", "NETSCAPE2.0", std::string("\x01\x00", 2), false},
                                           LoopCase{"not sub-block 1", "NETSCAPE2.0", std::string("\x02\x00\x00", 3),
                                                    false}),
                         NamedRow());

// With two comment blocks, FindExtension returns the one at index 2, not index 0. The null entry
// is passed over and a null list gives null. FreeExtensions resets the owning pointer itself.
TEST(GifModel, FindAndFreeExtensions) {
    auto list = std::make_unique<TExtensionList>();
    EXPECT_EQ(FindExtension(nullptr, ekComment), nullptr);
    list->push_back(std::make_unique<TExtension>(ekComment));
    list->push_back(std::make_unique<TExtension>(ekGraphicControl));
    list->push_back(std::make_unique<TExtension>(ekComment));
    list->push_back(nullptr);
    EXPECT_EQ(FindExtension(list.get(), ekComment), (*list)[2].get());
    EXPECT_EQ(FindExtension(list.get(), ekPlainText), nullptr);
    FreeExtensions(list);
    EXPECT_FALSE(list);
    FreeExtensions(list);  // absent: nothing
}

// TableEntryColor reads the three bytes as red, green, blue. With Count 1 only entry 0 (black) is
// searched, so the red entries at 1 and 3 are not found.
TEST(GifModel, ColourLookups) {
    TColorTable t;
    t.Count = 4;
    std::uint8_t entries[4][3] = {{0, 0, 0}, {255, 0, 0}, {1, 2, 3}, {255, 0, 0}};
    std::memcpy(t.Entries, entries, sizeof entries);
    EXPECT_EQ(TableEntryColor(t.Entries[2]), RGBColor(1, 2, 3));
    t.Count = 1;
    EXPECT_EQ(FindColorIndex(t, clRed), -1);  // entries past the count do not count

    // Counts 2, 4, ..., 256 give 1 to 8 bits; for example 1 << 3 = 8 gives 3.
    for (int bits = 1; bits <= 8; ++bits) EXPECT_EQ(ColorCountToBits(1 << bits), bits);
    // 1 is a power of two but is still refused, as is 512 = 2^9, which is past 8 bits. 0, 3, 100
    // and negatives are refused as well.
    for (int bad : {0, 1, 3, 100, 512, -2})
        EXPECT_EQ(RaisedBy([&] { ColorCountToBits(bad); }), "Wrong number of colors; must be a power of 2") << bad;
}

namespace {

struct LookupCase {
    const char* name;
    TColor color;
    int index;
};

class GifModelFindColorIndex : public ::testing::TestWithParam<LookupCase> {};

}  // namespace

TEST_P(GifModelFindColorIndex, FindsTheFirstEntryOfTheColour) {
    TColorTable t;
    t.Count = 4;
    std::uint8_t entries[4][3] = {{0, 0, 0}, {255, 0, 0}, {1, 2, 3}, {255, 0, 0}};
    std::memcpy(t.Entries, entries, sizeof entries);
    EXPECT_EQ(FindColorIndex(t, GetParam().color), GetParam().index) << std::hex << GetParam().color;
}

// The first matching entry wins (1, not 3), and the transparent flag bit is stripped before
// comparing. clNone and blue find nothing. clWindowText resolves to an RGB value that matches the
// black entry 0.
INSTANTIATE_TEST_SUITE_P(Colours, GifModelFindColorIndex,
                         ::testing::Values(LookupCase{"two equal entries give the lower index", clRed, 1},
                                           LookupCase{"transparent flag ignored",
                                                      static_cast<TColor>(clRed | TransparentColorFlag), 1},
                                           LookupCase{"exact rgb", RGBColor(1, 2, 3), 2},
                                           LookupCase{"none", clNone, -1},
                                           LookupCase{"absent", clBlue, -1},
                                           LookupCase{"system colour resolved", clWindowText, 0}),
                         NamedRow());

// CommentStrings(false) only looks, so no extension list is created. The first Comment() call
// creates the list with one comment block. SetComment on its own list must keep the line.
TEST(GifModel, CommentStrings) {
    TGIFImage gif;
    TGIFFrame f(&gif);
    EXPECT_EQ(f.CommentStrings(false), nullptr);
    EXPECT_FALSE(f.Extensions);
    f.Comment().push_back("x");
    ASSERT_TRUE(f.Extensions);
    EXPECT_EQ(f.Extensions->size(), 1u);
    EXPECT_EQ(*f.CommentStrings(false), (TStringList{"x"}));
    f.SetComment(f.Comment());  // its own lines
    EXPECT_EQ(*f.CommentStrings(false), (TStringList{"x"}));
}

// White at (0, 1) becomes the transparent colour, so Draw leaves the blue canvas there and copies
// only the red pixels. Once transparency is off, the white pixel is drawn over the canvas.
TEST(GifModel, DrawLeavesOutTheTransparentColour) {
    TBitmap a = Filled(2, 2, clRed);
    a.SetPixel(0, 1, clWhite);  // bottom-left
    a.SetTransparent(true);
    TGIFImage gif;
    gif.Assign(&a);
    TBitmap canvas = Filled(2, 2, clBlue);
    gif.Draw(canvas, TRect{0, 0, 2, 2});
    EXPECT_EQ(canvas.Pixel(0, 1), clBlue);
    EXPECT_EQ(canvas.Pixel(1, 1), clRed);
    gif.SetTransparent(false);
    gif.Draw(canvas, TRect{0, 0, 2, 2});
    EXPECT_EQ(canvas.Pixel(0, 1), clWhite);
}

// The format is found by the extension "gif". Its factory must build a real TGIFImage, and a
// clipboard format for GIF must be registered.
TEST(GifModel, RegisteredAsAPictureFormat) {
    const TFileFormat* f = TPicture::FindFileFormat("gif");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Description, "CompuServe GIF Image");
    EXPECT_EQ(f->ClassName, "TGIFImage");
    auto graphic = f->Create();
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->ClassName(), "TGIFImage");
    EXPECT_NE(dynamic_cast<TGIFImage*>(graphic.get()), nullptr);
    EXPECT_EQ(ClipboardFormatName(GifClipboardFormat()), "GIF Image");
}

namespace {
// A graphic the bitmap cannot copy: it can only draw itself.
class TDrawOnly : public TGraphic {
public:
    std::string ClassName() const override { return "TDrawOnly"; }
    int Width() override { return 3; }
    int Height() override { return 2; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    // Only the pixel one to the right of the rectangle's top-left corner is painted; every other
    // pixel keeps what the destination held.
    void Draw(TBitmap& dest, const TRect& r) override { dest.SetPixel(r.Left + 1, r.Top, clBlue); }
};
}  // namespace

// The bitmap cannot copy this graphic, so the frame gets a 3x2 bitmap filled with fuchsia and the
// graphic draws on it. Pixel (0, 0) stays fuchsia, (1, 0) turns blue, and because the source is
// marked transparent, fuchsia becomes the frame's transparent colour.
TEST(GifModel, AGraphicTheBitmapCannotTakeIsDrawnOnFuchsia) {
    TDrawOnly dot;
    dot.SetTransparent(true);
    TGIFImage gif;
    gif.AddFrame(&dot);
    TGIFFrame* f = gif.Frames(0);
    ASSERT_TRUE(f->Bitmap);
    EXPECT_EQ(f->Bitmap->Width(), 3);
    EXPECT_EQ(f->Bitmap->Height(), 2);
    EXPECT_EQ(f->Bitmap->Pixel(0, 0), clFuchsia);
    EXPECT_EQ(f->Bitmap->Pixel(1, 0), clBlue);
    EXPECT_EQ(f->TransparentColor, clFuchsia);  // the brush: what the drawing left untouched
    EXPECT_EQ(gif.ScreenWidth, 3);
}
