// Colour reduction to 8 bits: the most-frequent-colours method (run on every
// save) on a photo-sized picture and on a seal-like picture, with median cut
// and the fixed cube for comparison and giflib's quantizer as a peer. Where
// the seal library is at hand, the real default seal is reduced too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchMain.h"
#include "palette/ColorReduce.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

#if __has_include(<QGuiApplication>)
#define SIGIL_BENCH_SEAL 1
#include <QGuiApplication>

#include <cstdlib>

#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"
#endif

namespace {

std::uint32_t Rand(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Smooth gradients with a little sensor-like noise: many thousands of colours.
const TBitmap& Photo() {
    static const TBitmap b = [] {
        const int w = 1920, h = 1080;
        TBitmap p(w, h);
        std::uint32_t s = 12345;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = p.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const double fx = double(x) / w, fy = double(y) / h;
                const int n = static_cast<int>(Rand(s) % 9) - 4;
                row[3 * x + 2] = static_cast<std::uint8_t>(Clamp(int(255 * fx) + n));
                row[3 * x + 1] = static_cast<std::uint8_t>(Clamp(int(128 + 100 * std::sin(6 * fx + 4 * fy)) + n));
                row[3 * x] = static_cast<std::uint8_t>(Clamp(int(255 * fy * (1 - fx)) + n));
            }
        }
        return p;
    }();
    return b;
}

// White with a red ring, a disc and bars, edges shaded in the ten steps a
// 3 x 3 average gives: a few dozen colours, as in a seal preview.
const TBitmap& SealLike() {
    static const TBitmap b = [] {
        const int side = 480;
        TBitmap p(side, side);
        const double c = side / 2.0;
        for (int y = 0; y < side; ++y) {
            std::uint8_t* row = p.ScanLine(y);
            for (int x = 0; x < side; ++x) {
                int covered = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        const double px = x + (sx + 0.5) / 3 - c, py = y + (sy + 0.5) / 3 - c;
                        const double r = std::sqrt(px * px + py * py);
                        bool ink = (r > c - 12 && r < c - 2) || r < 60 ||
                                   (std::fabs(py - 110) < 8 && std::fabs(px) < 120 && int(px + 200) % 40 < 28);
                        covered += ink;
                    }
                // Ink (220, 20, 30) over white.
                row[3 * x + 2] = static_cast<std::uint8_t>(255 - (255 - 220) * covered / 9);
                row[3 * x + 1] = static_cast<std::uint8_t>(255 - (255 - 20) * covered / 9);
                row[3 * x] = static_cast<std::uint8_t>(255 - (255 - 30) * covered / 9);
            }
        }
        return p;
    }();
    return b;
}

const TBitmap& Picture(int which) { return which == 0 ? Photo() : SealLike(); }
const char* PictureName(int which) { return which == 0 ? "photo 1920x1080" : "seal 480x480"; }

void Reduce(benchmark::State& state, TReductionMethod method) {
    TBitmap b = Picture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto s = BitmapToDibStream(&b, rf8Bit, method);
        benchmark::DoNotOptimize(s->Memory());
    }
    state.SetLabel(PictureName(static_cast<int>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * b.Width() * b.Height());
}

void BM_FrequentColors(benchmark::State& state) { Reduce(state, rmFrequentColors); }
void BM_MedianCut(benchmark::State& state) { Reduce(state, rmMedianCut); }
void BM_Levels666(benchmark::State& state) { Reduce(state, rmLevels666); }

// The capture alone: what every method pays before it starts.
void BM_Capture24(benchmark::State& state) {
    TBitmap b = Picture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto dib = CaptureDib(&b, rf24Bit);
        benchmark::DoNotOptimize(dib.data());
    }
    state.SetLabel(PictureName(static_cast<int>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * b.Width() * b.Height());
}

#ifdef SIGIL_HAVE_GIFLIB
// giflib's median-cut quantizer to 256 colours on the same pixels (planes
// split outside the timing).
void BM_GiflibQuantize(benchmark::State& state) {
    const TBitmap& b = Picture(static_cast<int>(state.range(0)));
    const int w = b.Width(), h = b.Height();
    std::vector<GifByteType> r(std::size_t(w) * h), g(r.size()), bl(r.size()), out(r.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = b.ScanLine(y) + 3 * x;
            bl[y * w + x] = p[0];
            g[y * w + x] = p[1];
            r[y * w + x] = p[2];
        }
    GifColorType map[256];
    for (auto _ : state) {
        int size = 256;
        if (GifQuantizeBuffer(w, h, &size, r.data(), g.data(), bl.data(), out.data(), map) != GIF_OK)
            state.SkipWithError("GifQuantizeBuffer failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(PictureName(static_cast<int>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_GiflibQuantize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(BM_FrequentColors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianCut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Levels666)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capture24)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef SIGIL_BENCH_SEAL
namespace {
// The default seal as the designer renders it, at 96 dpi (the preview) and
// at 300 dpi (a print-size raster).
void BM_FrequentColors_DefaultSeal(benchmark::State& state) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    TBitmap preview;
    RenderSeal(s, SealGeometry(40, static_cast<int>(state.range(0))), preview);
    for (auto _ : state) {
        auto out = BitmapToDibStream(&preview, rf8Bit, rmFrequentColors);
        benchmark::DoNotOptimize(out->Memory());
    }
    // How many colours the seal has and whether every pixel kept its own.
    auto out = BitmapToDibStream(&preview, rf8Bit, rmFrequentColors);
    const std::uint8_t* p = out->Memory();
    std::vector<bool> seen(1 << 24);
    int colours = 0, exact = 1;
    const int w = preview.Width(), h = preview.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = preview.Pixel(x, y);
            const std::uint32_t rgb = static_cast<std::uint32_t>(c) & 0xFFFFFF;
            if (!seen[rgb]) seen[rgb] = true, ++colours;
            const std::uint8_t* q = p + 54 + 4 * p[1078 + (h - 1 - y) * DibRowBytes(w, 8) + x];
            exact &= RGBColor(q[2], q[1], q[0]) == c;
        }
    state.counters["side_px"] = w;
    state.counters["colours"] = colours;
    state.counters["exact"] = exact;
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_FrequentColors_DefaultSeal)->Arg(96)->Arg(300)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
#else
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
#endif
