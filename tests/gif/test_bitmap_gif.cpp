// The one call that saves a bitmap as a one-frame GIF: what each
// transparency choice writes, read back by our reader; the file form and the
// in-memory form are the same bytes, and the same as the model's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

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


// ---- The one-shot save against the model's save ----------------------------
// The one-shot save makes the codes from the caller's rows straight into the
// file; the model copies the bitmap into a frame, keeps the frame's codes and
// copies them into the file. Both must give the same bytes wherever the file
// lands.

struct DirectCase {
    const char* name;
    TPixelFormat format;
    int width, height;
    int colours;  // distinct values drawn at random; 1 for a flat picture
    bool marked;
    TGifTransparency transparency;
};

TBitmap RandomBitmap(const DirectCase& c) {
    TBitmap b(c.width, c.height, c.format);
    std::mt19937 rng(static_cast<std::uint32_t>(c.width * 7919 + c.height));
    if (c.format == TPixelFormat::pf24bit) {
        std::uniform_int_distribution<int> pick(0, c.colours - 1);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int v = pick(rng) * 255 / std::max(1, c.colours - 1);
                b.SetPixel(x, y, static_cast<TColor>(v | ((255 - v) << 8) | ((v / 2) << 16)));
            }
        }
    } else {
        // Whole bytes at random, row filler included: the encoder must not
        // take the filler for pixels.
        const int bits = b.BitsPerPixel();
        std::uniform_int_distribution<int> pick(0, std::min(c.colours, 1 << bits) - 1);
        for (int y = 0; y < c.height; ++y) {
            std::uint8_t* row = b.ScanLine(y);
            for (int i = 0; i < b.RowBytes(); ++i) {
                unsigned byte = 0;
                for (int k = 0; k < 8 / bits; ++k) byte = (byte << bits) | static_cast<unsigned>(pick(rng));
                row[i] = static_cast<std::uint8_t>(byte);
            }
        }
    }
    b.SetTransparent(c.marked);
    return b;
}

// The model's way: the bitmap copied into a frame whose codes it keeps.
std::vector<std::uint8_t> ModelBytes(TBitmap& bitmap, TGifTransparency transparency) {
    TGIFImage gif;
    gif.Assign(&bitmap);
    if (transparency == TGifTransparency::Opaque) gif.Frames(0)->TransparentColor = clNone;
    TMemoryStream m;
    gif.SaveToStream(m);
    return m.Bytes();
}

// A stream that is not a memory stream.
class TVectorStream : public TStream {
public:
    std::vector<std::uint8_t> Data;
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* b, std::int64_t n) override {
        Data.insert(Data.end(), static_cast<const std::uint8_t*>(b), static_cast<const std::uint8_t*>(b) + n);
        return n;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return static_cast<std::int64_t>(Data.size()); }
};

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DirectSave : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectSave, GivesTheModelsBytesWhereverTheFileLands) {
    const DirectCase& c = GetParam();
    TBitmap bitmap = RandomBitmap(c);
    const TBitmap before = bitmap;
    const std::vector<std::uint8_t> expected = ModelBytes(bitmap, c.transparency);
    const std::vector<std::uint8_t> head{'h', 'e', 'a', 'd'};

    EXPECT_EQ(BitmapGifBytes(bitmap, c.transparency), expected) << "fresh memory stream";

    TMemoryStream after;
    after.WriteBuffer(head.data(), 4);
    WriteBitmapGif(bitmap, after, c.transparency);
    EXPECT_EQ(after.Bytes(), Join(head, expected)) << "after bytes already there";

    // Over the middle of longer content: built apart, then written over it.
    std::vector<std::uint8_t> longer(expected.size() + 40, 0xEE);
    TMemoryStream over(longer);
    over.SetPosition(3);
    WriteBitmapGif(bitmap, over, c.transparency);
    std::copy(expected.begin(), expected.end(), longer.begin() + 3);
    EXPECT_EQ(over.Bytes(), longer) << "over the middle";
    EXPECT_EQ(over.Position(), 3 + static_cast<std::int64_t>(expected.size()));

    TVectorStream other;
    other.Data = head;
    WriteBitmapGif(bitmap, other, c.transparency);
    EXPECT_EQ(other.Data, Join(head, expected)) << "not a memory stream";

    // The caller's bitmap is read, not changed.
    ASSERT_EQ(bitmap.RowBytes(), before.RowBytes());
    EXPECT_EQ(0, std::memcmp(const_cast<TBitmap&>(before).Bits(), bitmap.Bits(),
                             static_cast<std::size_t>(bitmap.RowBytes()) * static_cast<std::size_t>(c.height)));

    // Full sub-blocks of 255 bytes but the last, then the terminator; and
    // the pixels come back.
    TGIFImage read;
    TMemoryStream in(expected);
    read.LoadFromStream(in);
    ASSERT_EQ(read.Count(), 1);
    const std::vector<std::uint8_t>& data = read.Frames(0)->Item->EncodedData->Bytes();
    std::size_t at = 1, blocks = 0;
    while (at < data.size() && data[at] != 0) {
        const std::size_t n = data[at];
        const bool last = at + 1 + n >= data.size() || data[at + 1 + n] == 0;
        if (!last) {
            EXPECT_EQ(n, 255u) << "block " << blocks;
        }
        at += 1 + n;
        ++blocks;
    }
    EXPECT_EQ(at + 1, data.size()) << "the terminator ends the data";
    TBitmap* frame = read.Frames(0)->GetBitmap();
    ASSERT_EQ(frame->Width(), c.width);
    ASSERT_EQ(frame->Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(frame->Pixel(x, y), bitmap.Pixel(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DirectSave,
    ::testing::Values(
        DirectCase{"OneBitOddWidth", TPixelFormat::pf1bit, 13, 7, 2, true, TGifTransparency::FromBitmap},
        DirectCase{"FourBitNoise", TPixelFormat::pf4bit, 37, 19, 16, false, TGifTransparency::FromBitmap},
        DirectCase{"EightBitFlat", TPixelFormat::pf8bit, 64, 64, 1, true, TGifTransparency::Opaque},
        // Many buffers of sub-blocks and several full string tables.
        DirectCase{"EightBitNoiseLarge", TPixelFormat::pf8bit, 301, 203, 256, false, TGifTransparency::FromBitmap},
        DirectCase{"TrueColourReduced", TPixelFormat::pf24bit, 40, 30, 9, true, TGifTransparency::FromBitmap},
        DirectCase{"TrueColourOpaque", TPixelFormat::pf24bit, 17, 5, 3, false, TGifTransparency::Opaque}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapGif, OneShotSaveReportsProgressAsTheModelAndACancelLeavesTheDestination) {
    TBitmap bitmap = RandomBitmap({"", TPixelFormat::pf8bit, 20, 4, 200, false, TGifTransparency::FromBitmap});
    using Seen = std::vector<std::pair<TProgressStage, int>>;
    auto record = [](Seen& seen) {
        return [&seen](TGraphic&, TProgressStage s, int percent, const std::string&) { seen.emplace_back(s, percent); };
    };
    Seen model, direct;
    TGIFImage a;
    a.Assign(&bitmap);
    a.OnProgress = record(model);
    TMemoryStream m;
    a.SaveToStream(m);
    TGIFImage b;
    b.OnProgress = record(direct);
    TMemoryStream d;
    b.SaveBitmap(bitmap, d, false);
    EXPECT_EQ(direct, model);
    EXPECT_EQ(direct.size(), 6u);  // start, a report a row, end
    EXPECT_EQ(d.Bytes(), m.Bytes());

    TGIFImage c;
    c.OnProgress = [](TGraphic&, TProgressStage s, int, const std::string&) {
        if (s == TProgressStage::psRunning) throw EAbort();
    };
    TMemoryStream dest;
    dest.WriteBuffer("keep", 4);
    EXPECT_THROW(c.SaveBitmap(bitmap, dest, false), EAbort);
    EXPECT_EQ(dest.Bytes(), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(dest.Position(), 4);
}

TEST(BitmapGif, AnEmptyBitmapIsRefusedAndNothingIsWritten) {
    TBitmap empty;
    TMemoryStream m;
    try {
        WriteBitmapGif(empty, m);
        ADD_FAILURE() << "nothing raised";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "No GIF Data to write");
    }
    EXPECT_EQ(m.Size(), 0);
}

}  // namespace
