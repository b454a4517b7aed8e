// A seal raster as PNG bytes, written with libpng straight from the
// image's rows, the resolution in pHYs. A seal holds one colour for each
// alpha (pure ink at its coverage, clear pixels white), so it is written
// as palette indexes equal to the alpha, with the alpha in tRNS: the same
// pixels as 8-bit RGBA in a quarter of the bytes to filter and pack. Any
// other picture is written as 8-bit RGBA. The filter and the compression
// suit a seal, one ink and paper in long flat runs: Sub or Up, row by row,
// turns a coverage like its neighbour's (left, or above) into zeros, and
// zlib's run-length strategy packs those runs at a fraction of the CPU of
// its default search. Paeth packs the palette's indexes no tighter and
// costs more; Up alone is a little cheaper but leaves the round seal's
// file a tenth larger than the adaptive filter at zlib's default level.
// bench_png measures the choice against Qt's writer and the other filters
// and levels, as indexes and as RGBA.
#pragma once
#include <QImage>

#include <cstdint>
#include <vector>

// SubOrUp and Adaptive let libpng pick, row by row, the filter whose
// output looks smallest among those named.
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive, SubOrUp };
enum class TPngStrategy { Default, Filtered, Rle };

struct TPngSettings {
    TPngFilter Filter = TPngFilter::SubOrUp;
    int Level = 1;  // zlib's, 0-9; with Rle any level above 0 packs the same
    TPngStrategy Strategy = TPngStrategy::Rle;
    bool Palette = true;  // false: RGBA even for a picture that fits a palette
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
