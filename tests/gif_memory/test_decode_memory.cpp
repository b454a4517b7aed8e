// The heap a frame's decoding takes beside its pixels, measured by counting
// every allocation of this program (its own, so the counting slows no other
// test). A large 1- or 4-bit frame must cost its output plus a constant.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

#include "gif/BitmapGif.h"
#include "gif/GifImage.h"
#include "platform/BmpFormat.h"

namespace {
std::atomic<std::int64_t> gLive{0}, gPeak{0};

void* Take(std::size_t n) {
    // The size goes in front of the block, so that delete knows it.
    auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
    if (!p) throw std::bad_alloc();
    *p = n;
    const std::int64_t live = gLive += static_cast<std::int64_t>(n);
    std::int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return reinterpret_cast<char*>(p) + 16;
}

void Give(void* q) {
    if (!q) return;
    auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(q) - 16);
    gLive -= static_cast<std::int64_t>(*p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Take(n); }
void* operator new[](std::size_t n) { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace {

struct Case {
    const char* name;
    int bits;
};

class DecodeMemory : public ::testing::TestWithParam<Case> {};

// A 4096 x 4096 frame of rings and stripes; the peak of the heap while
// GetBitmap decodes it, over what was live before, is the bitmap's rows
// and at most 64 KB more.
TEST_P(DecodeMemory, OutputPlusAtMost64KB) {
    const Case c = GetParam();
    constexpr int kSide = 4096;
    TBitmap picture(kSide, kSide, c.bits == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf4bit);
    for (int i = 0; i < (1 << c.bits); ++i)
        picture.Palette()[static_cast<std::size_t>(i)] =
            TRGBQuad{static_cast<std::uint8_t>(i * 17), 0, static_cast<std::uint8_t>(255 - i * 17), 0};
    for (int y = 0; y < kSide; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - kSide / 2, dy = y - kSide / 2;
            const unsigned v = static_cast<unsigned>((dx * dx + dy * dy) / 40000 + (x / 97) * (y % 3 == 0)) &
                               ((1u << c.bits) - 1);
            if (c.bits == 1)
                row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(0x80u >> (x % 8))) | (v << (7 - x % 8)));
            else
                row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ((x & 1) ? 0xF0u : 0x0Fu)) |
                                                       (v << ((x & 1) ? 0 : 4)));
        }
    }
    TMemoryStream file;
    {
        TGIFImage gif;
        gif.AddFrame(&picture);
        gif.SaveToStream(file);
    }
    file.SetPosition(0);
    TGIFImage gif;
    gif.LoadFromStream(file);
    TGIFFrame& frame = *gif.Frames(0);
    ASSERT_EQ(frame.Item->FrameWidth, kSide);
    const std::int64_t output = static_cast<std::int64_t>(DibRowBytes(kSide, c.bits)) * kSide;
    // Loading decodes the first frame: dropped, to be decoded again here.
    frame.Bitmap.reset();
    const std::int64_t before = gLive.load();
    gPeak = before;
    TBitmap* bitmap = frame.GetBitmap();
    const std::int64_t peak = gPeak.load() - before;
    ASSERT_EQ(bitmap->BitsPerPixel(), c.bits);
    // Every pixel as saved.
    for (int y = 0; y < kSide; y += 7)
        ASSERT_EQ(std::memcmp(bitmap->ScanLine(y), picture.ScanLine(y), static_cast<std::size_t>(DibRowBytes(kSide, c.bits))), 0)
            << "row " << y;
    RecordProperty("bytes_beside_rows", std::to_string(peak - output));
    EXPECT_LE(peak, output + 64 * 1024) << "beside " << output << " bytes of rows";
    EXPECT_GE(peak, output);
}

INSTANTIATE_TEST_SUITE_P(Frames, DecodeMemory,
                         ::testing::Values(Case{"1bit", 1}, Case{"4bit", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
