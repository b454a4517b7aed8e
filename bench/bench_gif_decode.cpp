// Decoding GIF files, every frame to palette indexes: our reader against
// giflib (DGifSlurp) and Wuffs (indexed canvas) on the same bytes in the
// same run. Inputs: a photo-like and a flat 1920 x 1080 picture, a
// 380-frame animation, 19 tiny frames, the small GIFs Debian packages
// install, 1920 x 1080 drawings in two, eight and 256 inks (stored at 1, 4
// and 8 bits) and the company seal at 600 DPI. Run with
// --benchmark_enable_random_interleaving and repetitions so that ours and
// the rivals share the machine's load. Before timing, every frame of every input is checked to give the
// same indexes in each decoder; a disagreement fails the benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchMain.h"
#include "gif/BitmapGif.h"
#include "gif/GifImage.h"
#include "gif/GifImageData.h"
#include "TestPixels.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif
#ifdef SIGIL_HAVE_WUFFS
#include "rivals/WuffsGif.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;
using Files = std::vector<Bytes>;

// ---- inputs ----------------------------------------------------------------

// Smooth colour fields with grain: many colours, short LZW strings.
TBitmap PhotoLike(int w, int h) {
    // Each pixel takes three bytes, written blue first, then green, then red. The generator is
    // seeded with 7, so every run builds the same picture and the decoders see identical bytes
    // from run to run.
    TBitmap b(w, h, TPixelFormat::pf24bit);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            double fx = x / double(w), fy = y / double(h);
            // Red and green stay within 16..240 (128 ± 100 ± 12) and blue within 26..230, so the
            // clamps only guard the byte casts.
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
    // The picture starts all white and only inked pixels are set, so most rows are long runs of
    // one index.
    b.Fill(clWhite);
    const TColor inks[] = {clRed, clBlue, clGreen, clPurple, clBlack};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double dx = x - w / 2.0, dy = y - h / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            TColor c = clWhite;
            // The tests run in order and the first match wins. For h = 1080 the red ring is 12 px
            // wide around radius 453.6. Inside radius 324 come dashed strokes that change ink
            // every 60 px, and the two centre lines are 6 px wide and black.
            if (std::fabs(r - h * 0.42) < 6) c = inks[0];
            else if ((y / 40) % 5 == 2 && (x / 7) % 3 == 0 && r < h * 0.3) c = inks[(x / 60) % 5];
            else if (std::fabs(dx) < 3 || std::fabs(dy) < 3) c = inks[4];
            if (c != clWhite) b.SetPixel(x, y, c);
        }
    }
    return b;
}

// 8-bit frames on a grey ramp: a disc moving over a soft gradient with a
// little grain, as a screen recording or a spinner gives.
std::vector<TBitmap> Animation(int count, int w, int h, int colours) {
    std::vector<TBitmap> frames;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> grain(0, 3);
    for (int i = 0; i < count; ++i) {
        // Each frame gets its own 256-entry palette. The grain generator is seeded once with 11
        // and keeps running across frames, so frames differ from each other while the whole
        // sequence repeats from run to run.
        TBitmap b(w, h, TPixelFormat::pf8bit);
        for (int c = 0; c < 256; ++c) {
            auto v = static_cast<std::uint8_t>(c);
            // Entry c has c in its first and third fields and 255 - c in its second: a two-way
            // ramp.
            b.Palette()[static_cast<std::size_t>(c)] = TRGBQuad{v, static_cast<std::uint8_t>(255 - c), v, 0};
        }
        // Over count frames, t goes once round the circle, so the disc's centre moves on an
        // ellipse with radii w/3 and h/3 around the middle.
        double t = 2 * 3.14159265 * i / count;
        double cx = w / 2.0 + w / 3.0 * std::cos(t), cy = h / 2.0 + h / 3.0 * std::sin(t);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                double d = std::hypot(x - cx, y - cy);
                // Inside radius h/6 a pixel takes the top index, colours - 1. Elsewhere the
                // gradient stays below colours/2, and grain(rng)/3 adds 1 only when the draw is 3.
                // For 240 x 180 with 64 colours at (239, 179): 418 * 32 / 420 = 31.
                int v = d < h / 6.0 ? colours - 1 : (x + y) * (colours / 2) / (w + h) + grain(rng) / 3;
                row[x] = static_cast<std::uint8_t>(std::clamp(v, 0, colours - 1));
            }
        }
        frames.push_back(std::move(b));
    }
    return frames;
}

// A drawing in `colours` inks (2, 8 or 256) stored at 1, 4 or 8 bits: rings,
// strokes and a soft shade where there are inks enough for one.
TBitmap Inks(int w, int h, int colours) {
    // The storage depth follows the ink count: 2 inks give 1 bit, up to 16 give 4 bits, anything
    // more gives 8 bits, so the 8-ink drawing is stored at 4 bits.
    const TPixelFormat format = colours <= 2 ? TPixelFormat::pf1bit
                                             : colours <= 16 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
    TBitmap b(w, h, format);
    for (int c = 0; c < colours; ++c) {
        // Indexes are spread evenly over 0..255; with 8 inks, index 3 gets 3 * 255 / 7 = 109.
        // colours - 1 is a divisor, so colours must be at least 2.
        const auto v = static_cast<std::uint8_t>(c * 255 / (colours - 1));
        b.Palette()[static_cast<std::size_t>(c)] = TRGBQuad{v, static_cast<std::uint8_t>(255 - v), 200, 0};
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    // Below, this value is read as bits per pixel: 8, 4, or anything else treated as 1.
    const int bits = static_cast<int>(format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - w / 2.0, dy = y - h / 2.0, r = std::sqrt(dx * dx + dy * dy);
            int v = 0;
            // The ring, 18 px wide, takes the top ink. The striped strokes cycle through inks
            // 1..colours-1 in 50-px columns. With more than two inks, the centre within 0.2h gets
            // a radial shade; with 8 inks, r = 0.1h gives int(0.1h * 7 / 0.2h) = 3.
            if (std::fabs(r - h * 0.42) < 9) v = colours - 1;
            else if ((y / 30) % 4 == 1 && (x / 9) % 3 != 0 && r < h * 0.32) v = 1 + (x / 50) % (colours - 1);
            else if (colours > 2 && r < h * 0.2) v = static_cast<int>(r * (colours - 1) / (h * 0.2));
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
        }
        std::uint8_t* line = b.ScanLine(y);
        // The row is zeroed first because the 4- and 1-bit packing below ORs values into bytes;
        // this also leaves the padding up to DibRowBytes at zero.
        std::memset(line, 0, static_cast<std::size_t>(DibRowBytes(w, bits)));
        for (int x = 0; x < w; ++x) {
            const unsigned v = row[static_cast<std::size_t>(x)];
            if (bits == 8) line[x] = static_cast<std::uint8_t>(v);
            else if (bits == 4) line[x / 2] |= static_cast<std::uint8_t>(v << ((x & 1) ? 0 : 4));
            else line[x / 8] |= static_cast<std::uint8_t>(v << (7 - (x & 7)));
        }
    }
    return b;
}

// The company seal at 600 DPI as sigilcraft-cli saves it, when the program
// is built beside this one; none otherwise.
Files SealGifs() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // /proc/self/exe names this program's file, and the CLI is looked for beside it. A read error
    // or a missing CLI leaves this input with no files, so its benchmarks decode nothing.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path cli = self.parent_path() / "sigilcraft-cli";
    if (ec || !fs::exists(cli)) return {};
    // The process id in the name keeps benchmark runs held at the same time from sharing one
    // temporary file.
    const fs::path out = fs::temp_directory_path() / ("sigil_bench_seal_" + std::to_string(::getpid()) + ".gif");
    // The offscreen platform lets the CLI run without a display. Its output is discarded and only
    // the exit status decides whether the file is read.
    const std::string cmd = "QT_QPA_PLATFORM=offscreen '" + cli.string() +
                            "' make --preset company --dpi 600 -o '" + out.string() + "' >/dev/null 2>&1";
    Files files;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(out, std::ios::binary);
        files.push_back(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    fs::remove(out, ec);
    return files;
}

// Writes the whole image to an in-memory stream and returns the bytes; WriteAnimation uses it for
// multi-frame files.
Bytes Save(TGIFImage& img) {
    for (int i = 0; i < img.Count(); ++i) img.Frames(i)->TransparentColor = clNone;
    TMemoryStream s;
    img.SaveToStream(s);
    return s.Bytes();
}

Bytes WriteGif(TBitmap bmp) { return BitmapGifBytes(bmp, TGifTransparency::Opaque); }

Bytes WriteAnimation(std::vector<TBitmap> frames) {
    TGIFImage img;
    // The frames live in the by-value vector for the whole call, so each address given to AddFrame
    // stays valid until Save has written the file.
    for (auto& f : frames) img.AddFrame(&f);
    return Save(img);
}

// The GIF files Debian packages put under /usr: icons, logos, doc pictures.
Files PackageGifs() {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    // Roots that are absent on this machine are skipped, so this input's contents depend on the
    // packages installed.
    for (const char* root : {"/usr/share", "/usr/lib/x86_64-linux-gnu/perl5", "/usr/lib/aarch64-linux-gnu/perl5"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        // The error_code overloads and skip_permission_denied keep the walk from throwing. The
        // first error ends the walk of that root, and the paths already found are kept.
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file(ec) && it->path().extension() == ".gif") paths.push_back(it->path());
        }
    }
    // Sorting makes the file order, and so the "file n" in disagreement messages, the same on
    // every run whatever order the directories list in.
    std::sort(paths.begin(), paths.end());
    Files files;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only files every decoder reads whole compare like with like.
        TMemoryStream s(b);
        TGIFImage img;
        try {
            img.LoadFromStream(s);
            bool sound = !img.Corrupted;
            for (int i = 0; i < img.Count(); ++i) sound = sound && !img.Frames(i)->GetBitmap()->Empty() &&
                                                             !img.Frames(i)->Corrupted;
            if (sound && img.Count() > 0) files.push_back(std::move(b));
        } catch (const std::exception&) {
        }
    }
    return files;
}

const Files& Input(int which) {
    // This is a function-local static, so all nine inputs are built together on the first call.
    // Run calls Input before its timed loop, so that cost falls outside any timing.
    static const Files inputs[] = {
        {WriteGif(PhotoLike(1920, 1080))},
        {WriteGif(FlatDrawing(1920, 1080))},
        {WriteAnimation(Animation(380, 240, 180, 64))},
        {WriteAnimation(Animation(19, 30, 20, 4))},
        PackageGifs(),
        {WriteGif(Inks(1920, 1080, 2))},
        {WriteGif(Inks(1920, 1080, 8))},
        {WriteGif(Inks(1920, 1080, 256))},
        SealGifs(),
    };
    return inputs[which];
}

// The order must match the inputs array in Input, and kInputs must equal the count of both.
const char* const kInputNames[] = {"photo_1080p", "flat_1080p",   "animation_380", "tiny_19x30x20", "package_gifs",
                                   "1bit_1080p",  "4bit_1080p",   "8bit_1080p",    "seal_600dpi"};
constexpr int kInputs = 9;

// ---- one decoded frame, for the agreement check ------------------------------

struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // One palette index per byte.
    std::vector<std::uint8_t> Index;  // top-down, Width a row
};

// Reads every frame's indexes through IndexAt, pixel by pixel, into the same layout giflib's
// RasterBits use, with the frame's Origin as its left and top.
std::vector<Frame> OursFrames(const Bytes& file) {
    TMemoryStream s(file);
    TGIFImage img;
    img.LoadFromStream(s);
    std::vector<Frame> out;
    for (int i = 0; i < img.Count(); ++i) {
        TGIFFrame* f = img.Frames(i);
        TBitmap* b = f->GetBitmap();
        Frame fr{f->Origin.X, f->Origin.Y, b->Width(), b->Height(), {}};
        for (int y = 0; y < fr.Height; ++y)
            for (int x = 0; x < fr.Width; ++x) fr.Index.push_back(static_cast<std::uint8_t>(IndexAt(*b, x, y)));
        out.push_back(std::move(fr));
    }
    return out;
}

// ---- the decoders, as timed ------------------------------------------------

std::int64_t OursDecode(const Bytes& file) {
    // Loads every frame and returns the pixel count of all frames. Passing the bits pointer to
    // DoNotOptimize keeps the decoded result from being discarded.
    TMemoryStream s(file);
    TGIFImage img;
    img.LoadFromStream(s);
    std::int64_t pixels = 0;
    for (int i = 0; i < img.Count(); ++i) {
        TBitmap* bmp = img.Frames(i)->GetBitmap();
        benchmark::DoNotOptimize(bmp->Bits());
        pixels += std::int64_t(bmp->Width()) * bmp->Height();
    }
    return pixels;
}

#ifdef SIGIL_HAVE_GIFLIB
// A read cursor over the file's bytes, handed to giflib as UserData.
struct MemReader {
    const Bytes* data;
    std::size_t pos;
};

int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<MemReader*>(gif->UserData);
    // Copies at most what is left of the buffer, so at the end giflib gets a short count rather
    // than bytes past the data.
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), r->data->size() - r->pos);
    std::memcpy(buf, r->data->data() + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
}

// Frames as giflib gives them, or none when it fails.
template <class Fn>
bool GiflibSlurp(const Bytes& file, Fn&& each) {
    // each is called once per saved image, in file order, only when DGifSlurp succeeds. The file
    // is closed on both paths, and a failed open returns false without calling each.
    MemReader r{&file, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&r, ReadMem, &err);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok)
        for (int i = 0; i < gif->ImageCount; ++i) each(gif->SavedImages[i]);
    DGifCloseFile(gif, &err);
    return ok;
}

std::int64_t GiflibDecode(const Bytes& file) {
    std::int64_t pixels = 0;
    bool ok = GiflibSlurp(file, [&](const SavedImage& s) {
        benchmark::DoNotOptimize(s.RasterBits);
        pixels += std::int64_t(s.ImageDesc.Width) * s.ImageDesc.Height;
    });
    // A count of -1 tells Run that the decoder failed.
    return ok ? pixels : -1;
}
#endif

#ifdef SIGIL_HAVE_WUFFS
void CountFrame(void* context, const std::uint8_t* canvas, std::uint32_t, std::uint32_t, std::uint32_t left,
                std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    // The frame's rectangle is left..right by top..bottom on the canvas, and its area is the pixel
    // count for this frame.
    benchmark::DoNotOptimize(canvas);
    *static_cast<std::int64_t*>(context) += std::int64_t(right - left) * (bottom - top);
}

std::int64_t WuffsDecode(const Bytes& file) {
    std::int64_t pixels = 0;
    return WuffsGifDecode(file.data(), file.size(), CountFrame, &pixels) < 0 ? -1 : pixels;
}
#endif

// ---- agreement --------------------------------------------------------------

// Empty when every decoder there gives the same indexes for every frame of
// every file of the input; otherwise what differs first.
std::string Disagreement(const Files& files) {
    // For each file, giflib is checked first and then Wuffs, and the first difference returns at
    // once, naming the file's index.
    for (std::size_t n = 0; n < files.size(); ++n) {
        const Bytes& file = files[n];
        std::string where = "file " + std::to_string(n);
        std::vector<Frame> ours = OursFrames(file);
#ifdef SIGIL_HAVE_GIFLIB
        // k counts giflib's frames. Once wrong is set, later frames are skipped, but the count
        // still decides "more" or "fewer".
        std::size_t k = 0;
        std::string wrong;
        bool ok = GiflibSlurp(file, [&](const SavedImage& s) {
            if (!wrong.empty()) return;
            const GifImageDesc& d = s.ImageDesc;
            if (k >= ours.size()) {
                wrong = "giflib has more frames";
                return;
            }
            const Frame& f = ours[k];
            // The || short-circuit runs memcmp only when origin and size agree, so it compares
            // exactly Width * Height indexes.
            if (f.Left != d.Left || f.Top != d.Top || f.Width != d.Width || f.Height != d.Height ||
                std::memcmp(f.Index.data(), s.RasterBits, f.Index.size()) != 0)
                wrong = "giflib differs at frame " + std::to_string(k);
            ++k;
        });
        if (!ok) return where + ": giflib fails";
        if (!wrong.empty()) return where + ": " + wrong;
        if (k != ours.size()) return where + ": giflib has fewer frames";
#endif
#ifdef SIGIL_HAVE_WUFFS
        struct Check {
            const std::vector<Frame>* ours;
            std::size_t k = 0;
            std::string wrong;
        } check{&ours, 0, {}};
        // Wuffs hands over a whole canvas w wide, and only the frame's rectangle is compared.
        // Canvas positions are shifted by ours' Left and Top; for example, canvas (12, 7) with a
        // frame at Left 10, Top 5 compares ours' index (2, 2).
        auto compare = [](void* context, const std::uint8_t* canvas, std::uint32_t w, std::uint32_t, std::uint32_t left,
                          std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
            auto& c = *static_cast<Check*>(context);
            // k is taken and incremented before the early return, so c.k still counts every frame
            // Wuffs reports.
            std::size_t k = c.k++;
            if (!c.wrong.empty()) return;
            if (k >= c.ours->size()) {
                c.wrong = "Wuffs has more frames";
                return;
            }
            const Frame& f = (*c.ours)[k];
            for (std::uint32_t y = top; y < bottom; ++y)
                for (std::uint32_t x = left; x < right; ++x) {
                    int fx = static_cast<int>(x) - f.Left, fy = static_cast<int>(y) - f.Top;
                    if (fx >= f.Width || fy >= f.Height ||
                        canvas[std::size_t(y) * w + x] != f.Index[std::size_t(fy) * f.Width + fx]) {
                        c.wrong = "Wuffs differs at frame " + std::to_string(k);
                        return;
                    }
                }
        };
        int frames = WuffsGifDecode(file.data(), file.size(), compare, &check);
        if (frames < 0) return where + ": Wuffs fails";
        if (!check.wrong.empty()) return where + ": " + check.wrong;
        // Fewer or more frames than ours both fail here, after the per-frame comparison.
        if (static_cast<std::size_t>(frames) != ours.size()) return where + ": Wuffs has another frame count";
#endif
    }
    return {};
}

bool Agree(benchmark::State& state, int which) {
    // The verdicts are cached per input, so the check runs once per input, although each decoder's
    // benchmark and each repetition calls Agree.
    static std::string verdict[kInputs];
    static bool checked[kInputs] = {};
    if (!checked[which]) {
        verdict[which] = Disagreement(Input(which));
        checked[which] = true;
    }
    if (verdict[which].empty()) return true;
    state.SkipWithError(verdict[which].c_str());
    return false;
}

template <std::int64_t (*Decode)(const Bytes&)>
void Run(benchmark::State& state) {
    int which = static_cast<int>(state.range(0));
    const Files& files = Input(which);
    // The input is built and checked before the timed loop, so neither adds to the measured time.
    if (!Agree(state, which)) return;
    std::int64_t pixels = 0, bytes = 0;
    for (auto _ : state) {
        for (const Bytes& f : files) {
            // Any failure stops the whole benchmark rather than skipping the one file.
            std::int64_t p = Decode(f);
            if (p < 0) {
                state.SkipWithError("decoder failed");
                return;
            }
            pixels += p;
            bytes += static_cast<std::int64_t>(f.size());
        }
    }
    state.SetLabel(kInputNames[which]);
    // kIsRate divides the total by the measured time, giving megapixels a second;
    // SetBytesProcessed likewise reports file bytes a second.
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
    state.counters["files"] = double(files.size());
    state.SetBytesProcessed(bytes);
}

void Inputs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < kInputs; ++i) b->Arg(i);
    // Process CPU time counts every thread of the process, not only the calling one.
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void BM_Decode_Ours(benchmark::State& s) { Run<OursDecode>(s); }
BENCHMARK(BM_Decode_Ours)->Apply(Inputs);
#ifdef SIGIL_HAVE_GIFLIB
void BM_Decode_Giflib(benchmark::State& s) { Run<GiflibDecode>(s); }
BENCHMARK(BM_Decode_Giflib)->Apply(Inputs);
#endif
#ifdef SIGIL_HAVE_WUFFS
void BM_Decode_Wuffs(benchmark::State& s) { Run<WuffsDecode>(s); }
BENCHMARK(BM_Decode_Wuffs)->Apply(Inputs);
#endif

// The LZW stage alone, frame 0 of the large pictures into a ready buffer.
void BM_Decode_OursLzwOnly(benchmark::State& state) {
    // Only inputs 0 and 1, the photo-like and flat 1080p pictures, are registered, and each has
    // one file.
    const Bytes& file = Input(static_cast<int>(state.range(0)))[0];
    TMemoryStream s(file);
    TGIFImage img;
    img.LoadFromStream(s);
    TGIFFrame* f = img.Frames(0);
    TGIFItem& item = *f->Item;
    int w = item.FrameWidth, h = item.FrameHeight;
    // The buffer holds h rows of DibRowBytes(w, 8) bytes and is allocated once outside the loop,
    // so only decoding is timed.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(DibRowBytes(w, 8)) * h);
    // Top-down, as frames are decoded: bottom-up rows would add a pass that reverses them.
    TGifRows rows{w, h, 8};
    rows.TopDown = true;
    std::int64_t done = 0;
    for (auto _ : state) {
        // The encoded data is rewound each iteration because each decode reads it to the end.
        item.EncodedData->SetPosition(0);
        bool damaged = DecodeImageData(*item.EncodedData, rows, f->Interlaced, {}, pixels.data(),
                                       item.BitsPerPixel, true);
        benchmark::DoNotOptimize(damaged);
        done += std::int64_t(w) * h;
    }
    state.SetLabel(kInputNames[state.range(0)]);
    state.counters["Mpx/s"] = benchmark::Counter(double(done) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode_OursLzwOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Unlike the other benchmarks, this program creates no Qt application object; RunBenchmarks still
// registers the GIF format first.
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
