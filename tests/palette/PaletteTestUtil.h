// Helpers for the colour-reduction tests: build bitmaps and read back the
// 8-bit BMP image a conversion returns.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "palette/ColorReduce.h"

inline std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// A 24-bit bitmap; rows given top-down as in the picture.
inline TBitmap MakeBitmap(const std::vector<std::vector<TColor>>& rows) {
    TBitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, rows[y][x]);
    return b;
}

struct Dib8 {
    int Width = 0, Height = 0;
    std::uint32_t ClrImportant = 0;
    std::vector<TRGBQuad> Palette;  // 256 entries
    std::vector<std::uint8_t> Bytes;
    // Index of the pixel at column x, row y counted from the top.
    int Index(int x, int y) const {
        return Bytes[1078 + std::size_t(Height - 1 - y) * DibRowBytes(Width, 8) + x];
    }
    TColor Color(int x, int y) const {
        const TRGBQuad& q = Palette[Index(x, y)];
        return RGBColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
};

inline Dib8 ReadDib8(TMemoryStream& s) {
    Dib8 d;
    d.Bytes = s.Bytes();
    const std::uint8_t* p = d.Bytes.data();
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(Le32(p + 10), 1078u);
    EXPECT_EQ(p[28], 8);
    d.Width = static_cast<int>(Le32(p + 18));
    d.Height = static_cast<int>(Le32(p + 22));
    d.ClrImportant = Le32(p + 50);
    EXPECT_EQ(d.Bytes.size(), 1078u + std::size_t(DibRowBytes(d.Width, 8)) * d.Height);
    for (int i = 0; i < 256; ++i)
        d.Palette.push_back(TRGBQuad{p[54 + 4 * i], p[55 + 4 * i], p[56 + 4 * i], p[57 + 4 * i]});
    return d;
}

inline Dib8 Reduce(TBitmap& b, TReductionMethod method) {
    auto s = BitmapToDibStream(&b, rf8Bit, method);
    EXPECT_EQ(s->Position(), 0);
    return ReadDib8(*s);
}

inline TRGBQuad Quad(int r, int g, int b, int reserved = 0) {
    return TRGBQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(reserved)};
}

// Small deterministic generator so failures reproduce.
struct TestRng {
    std::uint32_t s;
    explicit TestRng(std::uint32_t seed) : s(seed ? seed : 1) {}
    std::uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};
