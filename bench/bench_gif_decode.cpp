// Decoding GIF files: our reader (load, which decodes frame 0 into its
// bitmap) against giflib's DGifSlurp on the same bytes, for a large
// photo-like picture and a flat drawing. Also the bare LZW decoder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gif/GifImage.h"
#include "gif/GifImageData.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Smooth colour fields with grain: many colours, short LZW strings.
TBitmap PhotoLike(int w, int h) {
    TBitmap b(w, h, TPixelFormat::pf24bit);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            double fx = x / double(w), fy = y / double(h);
            int r = int(128 + 100 * std::sin(6.0 * fx + 2.0 * fy)) + grain(rng);
            int g = int(128 + 100 * std::cos(4.0 * fy - 3.0 * fx)) + grain(rng);
            int bl = int(128 + 90 * std::sin(9.0 * fx * fy)) + grain(rng);
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(bl, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        }
    }
    return b;
}

// A few inks on white: rings, bars and text-like strokes; long runs.
TBitmap FlatDrawing(int w, int h) {
    TBitmap b(w, h, TPixelFormat::pf24bit);
    b.Fill(clWhite);
    const TColor inks[] = {clRed, clBlue, clGreen, clPurple, clBlack};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double dx = x - w / 2.0, dy = y - h / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            TColor c = clWhite;
            if (std::fabs(r - h * 0.42) < 6) c = inks[0];
            else if ((y / 40) % 5 == 2 && (x / 7) % 3 == 0 && r < h * 0.3) c = inks[(x / 60) % 5];
            else if (std::fabs(dx) < 3 || std::fabs(dy) < 3) c = inks[4];
            if (c != clWhite) b.SetPixel(x, y, c);
        }
    }
    return b;
}

Bytes WriteGif(TBitmap& bmp) {
    TGIFImage img;
    img.Assign(&bmp);
    TMemoryStream s;
    img.SaveToStream(s);
    return s.Bytes();
}

const Bytes& Photo() {
    static Bytes b = [] {
        TBitmap bmp = PhotoLike(1920, 1080);
        return WriteGif(bmp);
    }();
    return b;
}

const Bytes& Flat() {
    static Bytes b = [] {
        TBitmap bmp = FlatDrawing(1920, 1080);
        return WriteGif(bmp);
    }();
    return b;
}

void OursLoad(benchmark::State& state, const Bytes& file) {
    std::int64_t pixels = 0;
    for (auto _ : state) {
        TMemoryStream s(file);
        TGIFImage img;
        img.LoadFromStream(s);
        TBitmap* bmp = img.Frames(0)->Bitmap.get();
        benchmark::DoNotOptimize(bmp->ScanLine(0)[0]);
        pixels += std::int64_t(bmp->Width()) * bmp->Height();
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_kB"] = double(file.size()) / 1024;
}

// The LZW decoder alone, into a ready buffer.
void OursLzw(benchmark::State& state, const Bytes& file) {
    TMemoryStream s(file);
    TGIFImage img;
    img.LoadFromStream(s);
    TGIFFrame* f = img.Frames(0);
    TGIFItem& item = *f->Item;
    int w = item.FrameWidth, h = item.FrameHeight;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(DibRowBytes(w, 8)) * h);
    std::int64_t done = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size());
        item.EncodedData->SetPosition(0);
        bool damaged = DecodeImageData(*item.EncodedData, TGifRows{w, h, 8}, f->Interlaced, {}, pixels.data(),
                                       item.BitsPerPixel, true);
        benchmark::DoNotOptimize(damaged);
        done += std::int64_t(w) * h;
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(done) / 1e6, benchmark::Counter::kIsRate);
}

#ifdef SIGIL_HAVE_GIFLIB
struct MemReader {
    const Bytes* data;
    std::size_t pos;
};

int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<MemReader*>(gif->UserData);
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), r->data->size() - r->pos);
    std::memcpy(buf, r->data->data() + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
}

void GiflibSlurp(benchmark::State& state, const Bytes& file) {
    std::int64_t pixels = 0;
    for (auto _ : state) {
        MemReader r{&file, 0};
        int err = 0;
        GifFileType* gif = DGifOpen(&r, ReadMem, &err);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            if (gif) DGifCloseFile(gif, &err);
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
        pixels += std::int64_t(gif->SavedImages[0].ImageDesc.Width) * gif->SavedImages[0].ImageDesc.Height;
        DGifCloseFile(gif, &err);
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}
#endif

void BM_Photo_Ours(benchmark::State& s) { OursLoad(s, Photo()); }
void BM_Photo_OursLzwOnly(benchmark::State& s) { OursLzw(s, Photo()); }
void BM_Flat_Ours(benchmark::State& s) { OursLoad(s, Flat()); }
void BM_Flat_OursLzwOnly(benchmark::State& s) { OursLzw(s, Flat()); }
BENCHMARK(BM_Photo_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Photo_OursLzwOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flat_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flat_OursLzwOnly)->Unit(benchmark::kMillisecond);
#ifdef SIGIL_HAVE_GIFLIB
void BM_Photo_Giflib(benchmark::State& s) { GiflibSlurp(s, Photo()); }
void BM_Flat_Giflib(benchmark::State& s) { GiflibSlurp(s, Flat()); }
BENCHMARK(BM_Photo_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flat_Giflib)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
