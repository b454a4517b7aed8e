// The one call that saves a bitmap as a one-frame GIF: what each
// transparency choice writes, read back by our reader; the file form and the
// in-memory form are the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "gif/BitmapGif.h"
#include "gif/GifImage.h"

namespace {

// 3 x 2 (rows padded to 12 bytes), bottom-left pixel red on white.
TBitmap Picture(bool markedTransparent) {
    TBitmap b(3, 2, TPixelFormat::pf24bit);
    b.Fill(clWhite);
    b.SetPixel(0, 1, clRed);
    b.SetPixel(2, 0, clBlue);
    b.SetTransparent(markedTransparent);
    return b;
}

// The colour the file's graphic control block declares transparent (the
// model gives a frame without one white, which is no colour of the file).
TColor DeclaredTransparent(TGIFFrame& f) {
    const TExtension* gce = FindExtension(f.Extensions.get(), ekGraphicControl);
    if (!gce || !(gce->BlockBytes[1] & 1)) return clNone;
    return TableEntryColor(f.Item->ColorTable->Entries[gce->BlockBytes[4]]);
}

struct Case {
    const char* name;
    bool marked;
    TGifTransparency transparency;
    TColor expected;  // the transparent colour the file declares
};

class BitmapGifCase : public ::testing::TestWithParam<Case> {};

TEST_P(BitmapGifCase, WritesThePixelsAndTheTransparentColour) {
    const Case& c = GetParam();
    TBitmap bitmap = Picture(c.marked);
    const std::vector<std::uint8_t> bytes = BitmapGifBytes(bitmap, c.transparency);

    TGIFImage read;
    TMemoryStream in(bytes);
    read.LoadFromStream(in);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(DeclaredTransparent(*read.Frames(0)), c.expected);
    TBitmap* frame = read.Frames(0)->GetBitmap();
    ASSERT_EQ(frame->Width(), 3);
    ASSERT_EQ(frame->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(frame->Pixel(x, y), bitmap.Pixel(x, y)) << x << "," << y;
    // The bitmap is read, not changed.
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.Transparent(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Transparency, BitmapGifCase,
    ::testing::Values(Case{"MarkedGivesItsBottomLeftColour", true, TGifTransparency::FromBitmap, clRed},
                      Case{"UnmarkedKeepsTheModelsWhite", false, TGifTransparency::FromBitmap, clWhite},
                      Case{"OpaqueHasNone", false, TGifTransparency::Opaque, clNone},
                      Case{"OpaqueOverridesTheMark", true, TGifTransparency::Opaque, clNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapGif, FileAndStreamHoldTheSameBytes) {
    TBitmap bitmap = Picture(true);
    const std::string path = ::testing::TempDir() + "bitmap-gif-seal.gif";
    SaveBitmapGif(bitmap, path);
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    TMemoryStream stream;
    WriteBitmapGif(bitmap, stream);
    EXPECT_EQ(file, BitmapGifBytes(bitmap));
    EXPECT_EQ(stream.Bytes(), file);
    std::remove(path.c_str());
}

}  // namespace
