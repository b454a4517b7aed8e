#include "seal/render/AgedLook.h"

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"
#include "seal/model/DesignLimits.h"
#include "seal/render/SealRaster.h"

namespace {

// A well-mixed 32-bit hash of a lattice point, a seed and a layer, so that
// every layer and every seed has a pattern of its own.
inline std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed, std::uint32_t layer) {
    std::uint32_t h = seed * 0x9E3779B1u ^ layer * 0x85EBCA77u;
    h ^= static_cast<std::uint32_t>(x) * 0xC2B2AE3Du;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    return h ^ (h >> 15);
}

inline double Unit(std::uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }

// Value noise in [0, 1): random values on a unit lattice, blended smoothly.
double Noise(double u, double v, std::uint32_t seed, std::uint32_t layer) {
    const double fu = std::floor(u), fv = std::floor(v);
    const auto x = static_cast<std::int32_t>(fu), y = static_cast<std::int32_t>(fv);
    double tu = u - fu, tv = v - fv;
    tu = tu * tu * (3 - 2 * tu);
    tv = tv * tv * (3 - 2 * tv);
    const double a = Unit(Hash(x, y, seed, layer)), b = Unit(Hash(x + 1, y, seed, layer));
    const double c = Unit(Hash(x, y + 1, seed, layer)), d = Unit(Hash(x + 1, y + 1, seed, layer));
    const double top = a + (b - a) * tu, bottom = c + (d - c) * tu;
    return top + (bottom - top) * tv;
}

inline double SmoothStep(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Feature sizes, millimetres.
constexpr double kPatchMm = 4.0;    // uneven ink
constexpr double kBreakMm = 0.45;   // one break
constexpr double kClusterMm = 1.7;  // breaks come in worn stretches
constexpr double kGrainMm = 0.07;   // paper fibre

// The multiplier at (x, y) mm for strength s in (0, 1].
double Field(double x, double y, double s, std::uint32_t seed) {
    // Uneven ink: two octaves of broad patches, the light ones lighter.
    double patch = 0.65 * Noise(x / kPatchMm, y / kPatchMm, seed, 1) +
                   0.35 * Noise(x / (kPatchMm / 2.3), y / (kPatchMm / 2.3), seed, 2);
    double uneven = 1 - s * 0.6 * SmoothStep(0.25, 0.85, patch);
    // Breaks: small spots where a finer noise, raised in worn stretches,
    // passes a threshold that falls as the strength rises.
    // The lattices are turned off the axes so that no break looks square.
    const double bx = 0.8 * x - 0.6 * y, by = 0.6 * x + 0.8 * y;
    const double cx = 0.92 * x + 0.39 * y, cy = -0.39 * x + 0.92 * y;
    double wear = 0.55 * Noise(bx / kBreakMm, by / kBreakMm, seed, 3) +
                  0.45 * Noise(cx / kClusterMm, cy / kClusterMm, seed, 4);
    double threshold = 0.86 - 0.2 * s;
    double broken = 1 - SmoothStep(threshold, threshold + 0.03, wear);
    // Grain: fine speckle, a touch lighter.
    double g = Noise(x / kGrainMm, y / kGrainMm, seed, 5);
    double grain = 1 - s * 0.35 * g * g;
    return uneven * broken * grain;
}

void CheckStrength(const TDesignAged& look) {
    if (look.Strength < Limits::AgedStrength.Min || look.Strength > Limits::AgedStrength.Max)
        throw EDesignError("aged.strength", RangeProblem(std::to_string(look.Strength), Limits::AgedStrength));
    if (look.Seed < Limits::AgedSeed.Min || look.Seed > Limits::AgedSeed.Max)
        throw EDesignError("aged.seed", RangeProblem(std::to_string(look.Seed), Limits::AgedSeed));
}

}  // namespace

QImage AgedMask(const TDesignAged& look, int width, int height, double pxPerMm) {
    CheckStrength(look);
    QImage mask(width, height, QImage::Format_Grayscale8);
    if (mask.isNull()) throw EOutOfResources("Cannot make a mask of " + std::to_string(width) + " x " +
                                             std::to_string(height) + " pixels");
    const double s = look.Strength / 100.0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = mask.scanLine(y);
        const double my = (y + 0.5) / pxPerMm;
        for (int x = 0; x < width; ++x)
            row[x] = s == 0 ? 255
                            : static_cast<std::uint8_t>(std::lround(255 * Field((x + 0.5) / pxPerMm, my, s, static_cast<std::uint32_t>(look.Seed))));
    }
    return mask;
}

void ApplyAgedLook(QImage& seal, const TDesignAged& look, double pxPerMm, QPoint at) {
    CheckStrength(look);
    if (look.Strength == 0) return;
    if (seal.format() != QImage::Format_ARGB32) seal = seal.convertToFormat(QImage::Format_ARGB32);
    const double s = look.Strength / 100.0;
    for (int y = 0; y < seal.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(seal.scanLine(y));
        const double my = (at.y() + y + 0.5) / pxPerMm;
        for (int x = 0; x < seal.width(); ++x) {
            const unsigned a = qAlpha(row[x]);
            if (!a) continue;
            // The same rounding as the mask, so raster and vector agree.
            const long m = std::lround(255 * Field((at.x() + x + 0.5) / pxPerMm, my, s, static_cast<std::uint32_t>(look.Seed)));
            const unsigned out = static_cast<unsigned>((a * m + 127) / 255);
            // Ink worn away entirely becomes paper, as around the seal.
            row[x] = out ? (row[x] & 0x00FFFFFFu) | (out << 24) : kClearPixel;
        }
    }
}
