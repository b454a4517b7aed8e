// GIF encoding of a 2048 x 2048 8-bit picture against giflib's encoder in
// the same run: a flat drawing and a noisy photo-like picture, by the
// one-shot bitmap save and by the model's save (a frame added, the image
// saved), and a 100-frame animation through the model. Run with
// --benchmark_enable_random_interleaving and repetitions. Counters give
// the output size; giflib is the peer for speed and size. Before the first
// timing of each picture, giflib reads both files back and both must give
// exactly the picture's indexes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "BenchMain.h"
#include "gif/BitmapGif.h"
#include "gif/GifImage.h"
#include "gif/GifImageData.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

constexpr int Side = 2048;

// Top-down index rows, one byte a pixel.
struct Picture {
    std::vector<std::uint8_t> Pixels;
};

Picture FlatDrawing() {
    Picture p;
    p.Pixels.assign(static_cast<std::size_t>(Side) * Side, 0);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // The tests run in priority order, so a pixel gets the first shape that matches and
            // paper (1) otherwise; index 0 from the assign never survives. Example: (1924, 1024)
            // has d = 900 and becomes ring (2), while (1024, 1024) has d = 0 and becomes emblem
            // (3).
            double dx = x - 1024.0, dy = y - 1024.0, d = std::sqrt(dx * dx + dy * dy);
            std::uint8_t v = 1;                                    // paper
            if (std::abs(d - 900) < 20) v = 2;                     // ring
            else if (d < 300 && std::abs(dx) + std::abs(dy) < 300) v = 3;  // emblem
            else if (y > 1300 && y < 1500 && std::abs(dx) < 600 && ((x / 40) % 3 != 0)) v = 4;  // text bars
            else if (x < 200 && y < 200) v = 5;
            p.Pixels[static_cast<std::size_t>(y) * Side + x] = v;
        }
    return p;
}

Picture NoisyPhoto() {
    Picture p;
    p.Pixels.resize(static_cast<std::size_t>(Side) * Side);
    // The fixed seed makes the noise, and so the file sizes, the same on every run.
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // The wave is added to a diagonal ramp of up to 64 levels. At x = y = 0 the base is
            // 128 + 0 + 0 - 32 = 96, and at the far corner it is about 160 plus the wave. The
            // clamp only catches noise that goes past 0 or 255.
            double base = 128 + 60 * std::sin(x / 190.0) * std::cos(y / 230.0) + (x + y) / 64.0 - 32;
            int v = static_cast<int>(base + noise(rng));
            p.Pixels[static_cast<std::size_t>(y) * Side + x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    return p;
}

// Both function-local statics are built on the first call, whichever picture it asks for. Any
// value of which other than 0 returns the noisy picture.
const Picture& Get(int which) {
    static const Picture flat = FlatDrawing();
    static const Picture noisy = NoisyPhoto();
    return which == 0 ? flat : noisy;
}

// Stored rows (bottom-up, 2048 is already a multiple of 4).
const std::vector<std::uint8_t>& StoredRows(int which) {
    // There is one cache slot for each picture, so which must be 0 or 1. An empty slot means the
    // rows are not built yet.
    static std::vector<std::uint8_t> rows[2];
    if (rows[which].empty()) {
        const Picture& p = Get(which);
        rows[which].resize(p.Pixels.size());
        // The rows are flipped: picture row y lands on stored row Side - 1 - y, so row 0 becomes
        // stored row 2047.
        for (int y = 0; y < Side; ++y)
            std::memcpy(rows[which].data() + static_cast<std::size_t>(Side - 1 - y) * Side,
                        p.Pixels.data() + static_cast<std::size_t>(y) * Side, Side);
    }
    return rows[which];
}

const char* Name(int which) { return which == 0 ? "flat" : "noisy"; }

void BM_LzwEncode(benchmark::State& state) {
    int which = static_cast<int>(state.range(0));
    const auto& rows = StoredRows(which);
    std::int64_t size = 0;
    for (auto _ : state) {
        // A fresh stream each iteration makes every encoding start from an empty buffer. The
        // counter below reports the last iteration's size.
        TMemoryStream out;
        EncodeImageData(out, TGifRows{Side, Side, 8}, false, {}, rows.data());
        size = out.Size();
        benchmark::DoNotOptimize(out.Memory());
    }
    state.SetLabel(Name(which));
    state.counters["bytes"] = static_cast<double>(size);
    // Bytes processed counts pixels, one byte each: 2048 × 2048 for every iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side) * Side);
}
BENCHMARK(BM_LzwEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole file from an 8-bit bitmap: BMP hand-over, encoding, file building.
TBitmap MakeBitmap(const Picture& p) {
    TBitmap bmp(Side, Side, TPixelFormat::pf8bit);
    // A grey palette maps index i to (i, i, i), so the bitmap's bytes are the picture's indexes
    // unchanged.
    for (int i = 0; i < 256; ++i)
        bmp.Palette()[static_cast<std::size_t>(i)] =
            TRGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
    for (int y = 0; y < Side; ++y) std::memcpy(bmp.ScanLine(y), p.Pixels.data() + static_cast<std::size_t>(y) * Side, Side);
    return bmp;
}

// The timed benchmark and the index check both call this, so the file that is checked comes from
// the same call that is timed.
void SaveOurs(TBitmap& bmp, TMemoryStream& out) { WriteBitmapGif(bmp, out, TGifTransparency::Opaque); }

// This is declared ahead because its definition comes later, either as the giflib check or as the
// always-true fallback.
bool SameIndexes(int which);

void BM_GifImageSave(benchmark::State& state) {
    int which = static_cast<int>(state.range(0));
    // The check runs before the bitmap is built and before any timing. A failed check skips the
    // row and no time is reported for it.
    if (!SameIndexes(which)) {
        state.SkipWithError("ours and giflib do not decode to the picture's indexes");
        return;
    }
    // The bitmap is built once outside the loop, so only the save is timed.
    TBitmap bmp = MakeBitmap(Get(which));
    std::int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream out;
        SaveOurs(bmp, out);
        size = out.Size();
        benchmark::DoNotOptimize(out.Memory());
    }
    state.SetLabel(Name(which));
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side) * Side);
}
BENCHMARK(BM_GifImageSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The model's save: a bitmap added to an image as a frame (not timed), then
// the image saved, which encodes the frame.
void BM_ModelSave(benchmark::State& state) {
    int which = static_cast<int>(state.range(0));
    TBitmap bmp = MakeBitmap(Get(which));
    std::int64_t size = 0;
    for (auto _ : state) {
        // Building the image and adding the frame happen with the timer paused, so only
        // SaveToStream is measured.
        state.PauseTiming();
        TGIFImage gif;
        gif.AddFrame(&bmp);
        // The image is new with a single frame, so index 0 is the frame just added.
        gif.Frames(0)->TransparentColor = clNone;
        TMemoryStream out;
        state.ResumeTiming();
        gif.SaveToStream(out);
        size = out.Size();
        benchmark::DoNotOptimize(out.Memory());
    }
    state.SetLabel(Name(which));
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side) * Side);
}
BENCHMARK(BM_ModelSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 frames of 320 x 240 in 64 grey levels: a disc moving over a soft
// gradient with grain, as a screen recording gives.
constexpr int AnimW = 320, AnimH = 240, AnimFrames = 100;
const std::vector<Picture>& AnimationFrames() {
    static const std::vector<Picture> frames = [] {
        std::vector<Picture> out(AnimFrames);
        std::mt19937 rng(11);
        for (int i = 0; i < AnimFrames; ++i) {
            out[static_cast<std::size_t>(i)].Pixels.resize(static_cast<std::size_t>(AnimW) * AnimH);
            // t goes once around the circle over the 100 frames. At i = 0 the disc centre is (160
            // + 106.67, 120).
            const double t = 2 * 3.14159265 * i / AnimFrames;
            const double cx = AnimW / 2.0 + AnimW / 3.0 * std::cos(t), cy = AnimH / 2.0 + AnimH / 3.0 * std::sin(t);
            for (int y = 0; y < AnimH; ++y)
                for (int x = 0; x < AnimW; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    // Inside the disc, whose radius is 240 / 6 = 40, the value is 63. Outside it
                    // the ramp (x + y) × 32 / 560 runs from 0 to 31 and gets 0 to 2 of grain, so
                    // values stay within 0 to 33 or equal 63. The rng is drawn only outside the
                    // disc, so the grain each pixel gets depends on where the disc is.
                    const int v = d < AnimH / 6.0 ? 63 : (x + y) * 32 / (AnimW + AnimH) + static_cast<int>(rng() % 3);
                    out[static_cast<std::size_t>(i)].Pixels[static_cast<std::size_t>(y) * AnimW + x] =
                        static_cast<std::uint8_t>(std::clamp(v, 0, 63));
                }
        }
        return out;
    }();
    return frames;
}

void BM_ModelSaveAnimation(benchmark::State& state) {
    // The bitmaps are built once, outside the timing. The vector is not changed after it is
    // filled, so the pointers handed to AddFrame stay valid.
    std::vector<TBitmap> bitmaps;
    for (const Picture& p : AnimationFrames()) {
        TBitmap b(AnimW, AnimH, TPixelFormat::pf8bit);
        for (int i = 0; i < 256; ++i)
            b.Palette()[static_cast<std::size_t>(i)] =
                TRGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
        for (int y = 0; y < AnimH; ++y)
            std::memcpy(b.ScanLine(y), p.Pixels.data() + static_cast<std::size_t>(y) * AnimW, AnimW);
        bitmaps.push_back(std::move(b));
    }
    std::int64_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TGIFImage gif;
        // AddFrame returns the new frame's index, which is used at once to set that frame's
        // TransparentColor.
        for (TBitmap& b : bitmaps) gif.Frames(gif.AddFrame(&b))->TransparentColor = clNone;
        TMemoryStream out;
        state.ResumeTiming();
        gif.SaveToStream(out);
        size = out.Size();
        benchmark::DoNotOptimize(out.Memory());
    }
    state.counters["bytes"] = static_cast<double>(size);
    // Each iteration counts 320 × 240 × 100 = 7,680,000 pixels.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(AnimW) * AnimH * AnimFrames);
}
BENCHMARK(BM_ModelSaveAnimation)->Unit(benchmark::kMillisecond);

#ifdef SIGIL_HAVE_GIFLIB
int ToVector(GifFileType* gif, const GifByteType* buf, int n) {
    // UserData is the vector given to EGifOpen. Returning n reports to giflib that every byte was
    // taken.
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), buf, buf + n);
    return n;
}

void SaveGiflib(const Picture& p, std::vector<std::uint8_t>& out) {
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    // Clearing the vector leaves exactly one file in a reused vector. std::vector keeps its
    // capacity across the clear, so later iterations append without growing it.
    out.clear();
    int err = 0;
    GifFileType* gif = EGifOpen(&out, ToVector, &err);
    ColorMapObject* map = GifMakeMapObject(256, colors);
    // false leaves the file as GIF87a; the animation passes true for GIF89a.
    EGifSetGifVersion(gif, false);
    EGifPutScreenDesc(gif, Side, Side, 8, 0, map);
    // The image is not interlaced and gets no local table, so its lines are fed top-down in
    // picture order.
    EGifPutImageDesc(gif, 0, 0, Side, Side, false, nullptr);
    for (int y = 0; y < Side; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(p.Pixels.data() + static_cast<std::size_t>(y) * Side), Side);
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
}

struct MemReader {
    const std::uint8_t* data;
    // The rule pos ≤ size holds, and pos only grows by what was copied.
    std::size_t size, pos;
};

int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<MemReader*>(gif->UserData);
    // At most the bytes left are copied, and the end of the data returns 0. Example: size 100, pos
    // 90 and n 16 give k = 10.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), r->size - r->pos);
    std::memcpy(buf, r->data + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
}

// giflib reads the file back to exactly the picture's indexes.
bool DecodesToPicture(const std::uint8_t* file, std::size_t size, const Picture& p) {
    MemReader r{file, size, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&r, ReadMem, &err);
    // When DGifOpen fails, nothing is opened, so there is nothing to close.
    if (!gif) return false;
    // The file passes only with exactly one Side × Side image whose raster matches the picture's
    // top-down indexes byte for byte.
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SavedImages[0].ImageDesc.Width == Side &&
              gif->SavedImages[0].ImageDesc.Height == Side &&
              std::memcmp(gif->SavedImages[0].RasterBits, p.Pixels.data(), p.Pixels.size()) == 0;
    DGifCloseFile(gif, &err);
    return ok;
}

// Checked once for each picture, before its first timing.
bool SameIndexes(int which) {
    // A result of -1 is kept, so every later run and repetition of that picture is skipped without
    // encoding again.
    static int checked[2] = {0, 0};  // 0 not yet, 1 same, -1 different
    if (checked[which] == 0) {
        const Picture& p = Get(which);
        TBitmap bmp = MakeBitmap(p);
        TMemoryStream ours;
        SaveOurs(bmp, ours);
        std::vector<std::uint8_t> theirs;
        SaveGiflib(p, theirs);
        // && stops early, so giflib's file is read only when ours decoded correctly.
        checked[which] = DecodesToPicture(ours.Memory(), static_cast<std::size_t>(ours.Size()), p) &&
                                 DecodesToPicture(theirs.data(), theirs.size(), p)
                             ? 1
                             : -1;
    }
    return checked[which] == 1;
}

void BM_GiflibEncode(benchmark::State& state) {
    int which = static_cast<int>(state.range(0));
    if (!SameIndexes(which)) {
        state.SkipWithError("ours and giflib do not decode to the picture's indexes");
        return;
    }
    const Picture& p = Get(which);
    std::size_t size = 0;
    // The output vector lives outside the loop and is reused by SaveGiflib, unlike the fresh
    // TMemoryStream in each iteration of ours.
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        SaveGiflib(p, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(Name(which));
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side) * Side);
}
BENCHMARK(BM_GiflibEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same 100 frames through giflib, each with the grey table as its own.
void BM_GiflibEncodeAnimation(benchmark::State& state) {
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    const std::vector<Picture>& frames = AnimationFrames();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        out.clear();
        int err = 0;
        GifFileType* gif = EGifOpen(&out, ToVector, &err);
        ColorMapObject* map = GifMakeMapObject(256, colors);
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, AnimW, AnimH, 8, 0, map);
        for (const Picture& p : frames) {
            // No colour map is passed here, so every frame is read through the screen's table
            // given once above.
            EGifPutImageDesc(gif, 0, 0, AnimW, AnimH, false, nullptr);
            for (int y = 0; y < AnimH; ++y)
                EGifPutLine(gif, const_cast<GifPixelType*>(p.Pixels.data() + static_cast<std::size_t>(y) * AnimW),
                            AnimW);
        }
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(out.data());
    }
    // out still holds the last iteration's file, which is the size reported.
    state.counters["bytes"] = static_cast<double>(out.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(AnimW) * AnimH * AnimFrames);
}
BENCHMARK(BM_GiflibEncodeAnimation)->Unit(benchmark::kMillisecond);
#else
// No oracle to read the files back without giflib: timings only.
bool SameIndexes(int) { return true; }
#endif

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
