// Helpers shared by the GIF writing tests: building stored rows, parsing the
// data sub-blocks, and decoding with giflib as an independent oracle.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "test_bit_packer.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace gifw {

using Bytes = std::vector<std::uint8_t>;

// Index pixels, row 0 at the top, one value a pixel.
struct IndexImage {
    // Bits picks the stored depth in StoredRows: 8, 4, or any other value, which is handled as 1
    // bit per pixel.
    int Width = 0, Height = 0, Bits = 8;
    std::vector<std::uint8_t> Pixels;
    // Row-major with y counted from the top; Pixels must hold Width * Height values.
    std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Bottom-up stored rows padded to 4 bytes, pixels packed most significant first.
// Filler is set to a junk value so an encoder reading it is caught.
inline Bytes StoredRows(const IndexImage& img) {
    // A width of 11 at 4 bits needs 6 bytes, which becomes 8 if DibRowBytes pads to 4 bytes as the
    // comment above says.
    int rowBytes = DibRowBytes(img.Width, img.Bits);
    Bytes rows(static_cast<std::size_t>(rowBytes) * img.Height, 0);
    for (int y = 0; y < img.Height; ++y) {
        // Image row y is stored at row Height-1-y, so the top image row is the last stored row.
        std::uint8_t* row = rows.data() + static_cast<std::size_t>(img.Height - 1 - y) * rowBytes;
        // At packed depths the whole row starts as junk, so the unused nibble or bits of the last
        // byte stay junk after packing.
        if (img.Bits != 8) std::memset(row, 0xA5, rowBytes);
        for (int x = 0; x < img.Width; ++x) {
            unsigned p = img.At(x, y);
            if (img.Bits == 8) {
                row[x] = static_cast<std::uint8_t>(p);
            } else if (img.Bits == 4) {
                std::uint8_t& b = row[x / 2];
                b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | p) : static_cast<std::uint8_t>((b & 0x0F) | (p << 4));
            } else {
                std::uint8_t& b = row[x / 8];
                // With x=3 the mask is 0x10; any nonzero index sets the bit, so only 0 is stored
                // as 0.
                std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
                b = p ? (b | mask) : (b & ~mask);
            }
        }
        // Only 8-bit rows get their padding filled here; for packed rows x starts at rowBytes and
        // the loop does nothing, since the memset already filled them.
        for (int x = (img.Bits == 8 ? img.Width : rowBytes); x < rowBytes; ++x) row[x] = 0xA5;
    }
    return rows;
}

inline IndexImage RandomImage(int w, int h, int bits, int distinct, std::uint32_t seed) {
    IndexImage img{w, h, bits, {}};
    std::mt19937 rng(seed);
    // Values are uniform over 0..min(2^bits, distinct)-1; bits 4 with distinct 3 gives 0..2, and
    // the fixed mt19937 seed makes each call repeatable.
    int maxValue = std::min((1 << bits), distinct) - 1;
    std::uniform_int_distribution<int> dist(0, maxValue);
    img.Pixels.resize(static_cast<std::size_t>(w) * h);
    for (auto& p : img.Pixels) p = static_cast<std::uint8_t>(dist(rng));
    return img;
}

// A seal-like drawing: white field, a ring, a star-ish centre and stripes of
// text-like strokes, with a few shades of ink at the edges.
inline IndexImage SealLikeImage(int side) {
    IndexImage img{side, side, 8, {}};
    img.Pixels.assign(static_cast<std::size_t>(side) * side, 255);
    // For side 100, c = 49.5 and r = 45.
    double c = (side - 1) / 2.0, r = side * 0.45;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
            // Pixels within 3 of the circle are ink 10; from 3 up to 4 they take a shade of 40, 41
            // or 42 by x mod 3.
            double ring = std::abs(d - r);
            std::uint8_t v = 255;
            if (ring < 3) v = 10;
            else if (ring < 4) v = static_cast<std::uint8_t>(40 + (x % 3));
            // The diamond |dx|+|dy| < r/4 forms the centre; later rules overwrite earlier ones.
            if (d < r * 0.25 && std::abs(dx) + std::abs(dy) < r * 0.25) v = 10;
            // Stripes of 12 lie in a band below the centre, between 0.3r and 0.5r down and within
            // 0.6r sideways, where (x/3 + y/5) mod 4 is 0.
            if (y > c + r * 0.3 && y < c + r * 0.5 && std::abs(dx) < r * 0.6 && ((x / 3 + y / 5) % 4 == 0)) v = 12;
            img.Pixels[static_cast<std::size_t>(y) * side + x] = v;
        }
    return img;
}

// Equal byte strings, or where they first part.
inline std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // The shared prefix is checked first, so a differing byte is reported before a size
    // difference; {1,2} against {1,3,4} gives "differ at byte 1: 2 vs 3 (sizes 2, 3)".
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "differ at byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]) +
                   " (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) + ")";
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    return "";
}

// Parses an image data block: minimum code size, sub-blocks, terminator.
struct BlockShape {
    int MinCodeSize = -1;
    std::vector<int> SubBlockSizes;
    bool Terminated = false;
    std::size_t Length = 0;  // bytes the block takes
};

// Length is set to the offset just past the block, which equals its byte count only when at is 0;
// {2, 3, a, b, c, 0} gives code size 2, sizes {3}, Terminated true, Length 6. Empty input leaves
// MinCodeSize at -1.
inline BlockShape ParseBlock(const Bytes& b, std::size_t at = 0) {
    BlockShape s;
    if (at >= b.size()) return s;
    s.MinCodeSize = b[at++];
    while (at < b.size()) {
        int n = b[at++];
        if (n == 0) {
            s.Terminated = true;
            break;
        }
        s.SubBlockSizes.push_back(n);
        // A length that runs past the end makes at exceed size, which ends the loop with
        // Terminated false.
        at += static_cast<std::size_t>(n);
    }
    s.Length = at;
    return s;
}

// Packs (code, width) pairs least significant bit first into sub-blocks.
inline Bytes PackCodes(int minCodeSize, const std::vector<std::pair<unsigned, int>>& codes) {
    TestBitPacker packer;
    for (auto [code, width] : codes) packer.Put(code, width);
    const Bytes data = packer.Finish();
    Bytes out{static_cast<std::uint8_t>(minCodeSize)};
    // The data is cut into sub-blocks of at most 255 bytes: 600 bytes become 255, 255 and 90, then
    // the 0 terminator. Empty data gives just the code size byte and 0.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    return out;
}

// A minimal GIF around one image data block, with a grey global table of
// 2^bits entries.
inline Bytes WrapBlock(const Bytes& block, int width, int height, int bits, bool interlaced = false) {
    Bytes g = {'G', 'I', 'F', '8', '9', 'a'};
    auto w16 = [&](int v) {
        g.push_back(static_cast<std::uint8_t>(v & 0xFF));
        g.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    w16(width);
    w16(height);
    // Sets the global table flag, a colour resolution of bits-1 and a table size of bits-1, which
    // means 2^bits entries; bits 2 gives 0x91.
    g.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    g.push_back(0);
    g.push_back(0);
    for (int i = 0; i < (1 << bits); ++i)
        for (int k = 0; k < 3; ++k) g.push_back(static_cast<std::uint8_t>(i * 255 / ((1 << bits) - 1)));
    // The image descriptor places the image at 0,0 at full size; its flags byte sets only the
    // interlace bit, 0x40, so there is no local table.
    g.push_back(0x2C);
    w16(0);
    w16(0);
    w16(width);
    w16(height);
    g.push_back(interlaced ? 0x40 : 0);
    g.insert(g.end(), block.begin(), block.end());
    g.push_back(0x3B);
    return g;
}

#ifdef SIGIL_HAVE_GIFLIB
struct DecodedFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<std::uint8_t> Pixels;  // top-down, one index a pixel
    std::vector<std::uint32_t> Colors; // 0xRRGGBB of the frame's table (local or global)
    // This stays -1 when the frame has no graphic control block; giflib also gives -1 for a block
    // that has no transparent colour.
    int TransparentIndex = -1;
    // The delay, in hundredths of a second.
    int DelayCs = 0;
};
struct Decoded {
    // Set only once giflib has read the whole file; otherwise Error says why.
    bool Ok = false;
    std::string Error;
    int ScreenWidth = 0, ScreenHeight = 0;
    std::vector<DecodedFrame> Frames;
};

inline Decoded DecodeWithGiflib(const Bytes& file) {
    // src lives on the stack for the whole decode, and giflib passes it back to reader as
    // UserData.
    struct Src { const Bytes* b; std::size_t pos; } src{&file, 0};
    auto reader = [](GifFileType* gif, GifByteType* buf, int n) -> int {
        auto* s = static_cast<Src*>(gif->UserData);
        // Near the end the reader copies fewer bytes than asked, and 0 once the data is used up,
        // so truncated input ends up as a giflib error.
        int k = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), s->b->size() - s->pos));
        std::memcpy(buf, s->b->data() + s->pos, static_cast<std::size_t>(k));
        s->pos += static_cast<std::size_t>(k);
        return k;
    };
    Decoded d;
    int err = 0;
    GifFileType* gif = DGifOpen(&src, reader, &err);
    if (!gif) {
        // GifErrorString can return null, so a fixed text is used in its place.
        d.Error = GifErrorString(err) ? GifErrorString(err) : "open failed";
        return d;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        d.Error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "slurp failed";
        // The handle is closed on this path as well, so a failed decode frees what giflib
        // allocated.
        DGifCloseFile(gif, &err);
        return d;
    }
    d.ScreenWidth = gif->SWidth;
    d.ScreenHeight = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& si = gif->SavedImages[i];
        DecodedFrame f;
        f.Left = si.ImageDesc.Left;
        f.Top = si.ImageDesc.Top;
        f.Width = si.ImageDesc.Width;
        f.Height = si.ImageDesc.Height;
        f.Interlaced = si.ImageDesc.Interlace;
        f.Pixels.assign(si.RasterBits, si.RasterBits + static_cast<std::size_t>(f.Width) * f.Height);
        // A frame's local table is used when present; otherwise the global table.
        const ColorMapObject* map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
        if (map)
            for (int c = 0; c < map->ColorCount; ++c)
                f.Colors.push_back((map->Colors[c].Red << 16) | (map->Colors[c].Green << 8) | map->Colors[c].Blue);
        GraphicsControlBlock gcb;
        // If the frame has no graphic control block this call fails, and TransparentIndex and
        // DelayCs keep their defaults of -1 and 0.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            f.TransparentIndex = gcb.TransparentColor;
            f.DelayCs = gcb.DelayTime;
        }
        d.Frames.push_back(std::move(f));
    }
    DGifCloseFile(gif, &err);
    d.Ok = true;
    return d;
}
#endif

}  // namespace gifw
