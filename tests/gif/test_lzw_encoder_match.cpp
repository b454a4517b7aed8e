// The LZW encoder against the one it replaced (kept as a reference in the
// tests): the same bytes for noise, runs, gradients, repeated patterns and
// photo-like pictures at every literal width, with the table filling and
// starting over many times, whole and fed in pieces of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "gif/LzwEncoder.h"
#include "gif/LzwReferenceEncoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Shape { Noise, FewColours, Runs, Gradient, Photo, Pattern, OneColour, Ramp };

const char* NameOf(Shape s) {
    switch (s) {
        case Shape::Noise: return "noise";
        case Shape::FewColours: return "few_colours";
        case Shape::Runs: return "runs";
        case Shape::Gradient: return "gradient";
        case Shape::Photo: return "photo";
        case Shape::Pattern: return "pattern";
        case Shape::OneColour: return "one_colour";
        case Shape::Ramp: return "ramp";
    }
    return "?";
}

// About 300,000 indexes below 1 << width: enough to fill a 4096-code table
// dozens of times even where strings grow long.
Bytes Make(Shape shape, int width, std::uint32_t seed) {
    // Fixed at 300,000 indexes per picture; each test call encodes this buffer several times, so
    // raising it multiplies the run time.
    const std::size_t n = 300000;
    // The largest index that fits in width bits, e.g. 3 for width 2 and 255 for width 8; since top
    // + 1 is a power of two, "& top" keeps any value in range.
    const int top = (1 << width) - 1;
    // Mixing the width into the seed gives each width its own stream, while the same seed and
    // width always rebuild the same pixels.
    std::mt19937 rng(seed * 977 + static_cast<std::uint32_t>(width));
    Bytes px(n);
    switch (shape) {
        case Shape::Noise:
            for (auto& p : px) p = static_cast<std::uint8_t>(rng() & static_cast<unsigned>(top));
            break;
        case Shape::FewColours:
            // About one pixel in three takes a value below min(top + 1, 3), the rest are top, so
            // few distinct strings ever appear.
            for (auto& p : px) p = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % std::min(top + 1, 3) : top);
            break;
        case Shape::Runs: {
            std::size_t i = 0;
            while (i < n) {
                // Runs are 1 to 40 long, with roughly one in eight up to 3000 long, so long
                // strings of one value build up in the table.
                const std::size_t len = 1 + rng() % (rng() % 8 == 0 ? 3000 : 40);
                const auto v = static_cast<std::uint8_t>(rng() & static_cast<unsigned>(top));
                for (std::size_t k = 0; k < len && i < n; ++k) px[i++] = v;
            }
            break;
        }
        case Shape::Gradient:
            // Each 1000-pixel line climbs from 0 to top, and odd lines are shifted up by one; the
            // mask wraps the overflow, e.g. width 2, i = 1999: 999 * 4 / 1000 + 1 = 4, and 4 & 3 =
            // 0.
            for (std::size_t i = 0; i < n; ++i)
                px[i] = static_cast<std::uint8_t>(((i % 1000) * (top + 1) / 1000 + (i / 1000) % 2) & top);
            break;
        case Shape::Photo: {
            // A smooth sine-times-cosine field over 640-wide rows plus Gaussian noise whose spread
            // grows with top, clamped into 0..top.
            std::normal_distribution<double> noise(0.0, 1.0 + top / 40.0);
            for (std::size_t i = 0; i < n; ++i) {
                const double x = static_cast<double>(i % 640), y = static_cast<double>(i / 640);
                const double base = top / 2.0 * (1 + std::sin(x / 90.0) * std::cos(y / 70.0));
                px[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(base + noise(rng)), 0, top));
            }
            break;
        }
        case Shape::Pattern: {
            // One random unit of 1 to 37 indexes repeated end to end, so the encoder keeps
            // matching ever longer strings.
            Bytes unit(1 + rng() % 37);
            for (auto& u : unit) u = static_cast<std::uint8_t>(rng() & static_cast<unsigned>(top));
            for (std::size_t i = 0; i < n; ++i) px[i] = unit[i % unit.size()];
            break;
        }
        case Shape::OneColour: std::fill(px.begin(), px.end(), static_cast<std::uint8_t>(top)); break;
        case Shape::Ramp:
            // Every pair of neighbours new for long stretches: a code a pixel.
            for (std::size_t i = 0; i < n; ++i)
                px[i] = static_cast<std::uint8_t>(((i / (top + 1)) * (i % (top + 1) + 1) + i) & top);
            break;
    }
    return px;
}

// Writes px in pieces taken from the list in turn, trimming the last to what remains, e.g. pieces
// {3, 5} over 10 indexes writes 3, 5, 2; every piece must be at least 1 or the loop never
// advances.
template <class Encoder>
Bytes Encode(int width, const Bytes& px, const std::vector<std::size_t>& pieces) {
    Encoder e(width);
    std::size_t at = 0, k = 0;
    while (at < px.size()) {
        const std::size_t n = std::min(pieces[k++ % pieces.size()], px.size() - at);
        e.Write(px.data() + at, n);
        at += n;
    }
    // Finish runs even when px is empty, so an empty input still yields the encoder's closing
    // output.
    e.Finish();
    return e.Output();
}

// The four-iterator mismatch compares both lengths, so a result that is a prefix of the other
// still reports a difference, at the shorter length.
std::string FirstDifference(const Bytes& got, const Bytes& want) {
    const auto m = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (m.first == got.end() && m.second == want.end()) return "";
    return "first difference at byte " + std::to_string(m.first - got.begin()) + " of " +
           std::to_string(got.size()) + " (reference " + std::to_string(want.size()) + ")";
}

class LzwMatchesReference : public ::testing::TestWithParam<std::tuple<Shape, int>> {};

TEST_P(LzwMatchesReference, SameBytesWholeAndInPieces) {
    const auto [shape, width] = GetParam();
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Bytes px = Make(shape, width, seed);
        // The reference encoder fed in one piece gives the expected bytes for all three ways of
        // feeding the new encoder.
        const Bytes want = Encode<TLzwReferenceEncoder>(width, px, {px.size()});
        ASSERT_GT(want.size(), 2u);
        EXPECT_EQ(FirstDifference(Encode<TLzwEncoder>(width, px, {px.size()}), want), "") << "whole";
        // Pieces that end anywhere: inside strings, on clears, on width changes.
        std::mt19937 rng(seed);
        std::vector<std::size_t> pieces;
        // Every third piece is 1 to 7 indexes and the rest up to 5000, cycled through 64 sizes.
        for (int i = 0; i < 64; ++i) pieces.push_back(1 + rng() % (i % 3 == 0 ? 7 : 5000));
        EXPECT_EQ(FirstDifference(Encode<TLzwEncoder>(width, px, pieces), want), "") << "random pieces";
        EXPECT_EQ(FirstDifference(Encode<TLzwEncoder>(width, px, {1}), want), "") << "one at a time";
    }
}

// Range(2, 9) excludes 9, so each of the eight shapes runs at widths 2 to 8: 56 cases.
INSTANTIATE_TEST_SUITE_P(Inputs, LzwMatchesReference,
                         ::testing::Combine(::testing::Values(Shape::Noise, Shape::FewColours, Shape::Runs,
                                                              Shape::Gradient, Shape::Photo, Shape::Pattern,
                                                              Shape::OneColour, Shape::Ramp),
                                            ::testing::Range(2, 9)),
                         [](const auto& info) {
                             return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "bit";
                         });

// Short inputs, where the end code and the last partial byte decide it.
TEST(LzwMatchesReference, EveryShortLength) {
    std::mt19937 rng(7);
    for (int width = 2; width <= 8; ++width)
        for (std::size_t n = 0; n < 300; ++n) {
            Bytes px(n);
            // Odd lengths use only indexes 0 and 1, and even lengths the full range for the width.
            for (auto& p : px) p = static_cast<std::uint8_t>(rng() % (n % 2 ? 2 : (1u << width)));
            // At least 1 so that the piece list never holds a zero; for n = 0 the write loop does
            // not run at all.
            const std::vector<std::size_t> whole{std::max<std::size_t>(n, 1)};
            ASSERT_EQ(FirstDifference(Encode<TLzwEncoder>(width, px, whole), Encode<TLzwReferenceEncoder>(width, px, whole)),
                      "")
                << width << " bits, " << n << " indexes";
        }
}

}  // namespace
