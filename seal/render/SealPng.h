// A seal raster as PNG bytes, written with libpng straight from the
// image's rows: 8-bit RGBA, the resolution in pHYs. The filter and the
// compression suit a seal, one ink and paper in long flat runs: the Paeth
// filter turns a pixel like its neighbours (left, above) into zeros, and
// zlib's run-length strategy packs those runs at a fraction of the CPU of
// its default search, in files no larger than Qt's writer makes at its
// defaults. Up or Sub alone is cheaper still but leaves the square name
// seal's straight strokes half again larger. bench_png measures the
// choice against Qt's writer and the other filters and levels.
#pragma once
#include <QImage>

#include <cstdint>
#include <vector>

// SubOrUp and Adaptive let libpng pick, row by row, the filter whose
// output looks smallest among those named.
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive, SubOrUp };
enum class TPngStrategy { Default, Filtered, Rle };

struct TPngSettings {
    TPngFilter Filter = TPngFilter::Paeth;
    int Level = 1;  // zlib's, 0-9; with Rle any level above 0 packs the same
    TPngStrategy Strategy = TPngStrategy::Rle;
};

// What the seal's files are written with. A small picture (a seal at
// screen resolution) takes libpng's adaptive filter at zlib's default
// level: a tenth smaller there, for a millisecond or two.
inline constexpr long long kSmallPngPixels = 100'000;
TPngSettings SealPngSettings(QSize size);

// image: Format_ARGB32 (any other format is converted first). Raises
// EInvalidGraphic naming libpng's complaint if it refuses.
std::vector<std::uint8_t> SealPngBytes(const QImage& image);
std::vector<std::uint8_t> SealPngBytes(const QImage& image, const TPngSettings& settings);
