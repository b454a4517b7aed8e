// Pixels as the stages hand them to each other: the row storage a bitmap
// holds, and a picture of palette indexes with its colour table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/Types.h"

struct TRGBQuad {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};
static_assert(sizeof(TRGBQuad) == 4, "colour tables are copied as they lie in memory");

// Leaves new elements as they come instead of clearing them: rows that are
// about to be written whole are not zeroed first (clearing a large frame
// costs as much as decoding much of it). assign(n, 0) still clears.
template <class T>
struct TUnclearedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = TUnclearedAllocator<U>;
    };
    TUnclearedAllocator() = default;
    template <class U>
    TUnclearedAllocator(const TUnclearedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
template <class T, class U>
bool operator==(const TUnclearedAllocator<T>&, const TUnclearedAllocator<U>&) {
    return true;
}

// Pixel rows, one after the other; resize() does not clear.
using TPixelRows = std::vector<std::uint8_t, TUnclearedAllocator<std::uint8_t>>;

// A picture of palette indexes at 1, 4 or 8 bits a pixel. Rows run from the
// top, each DibRowBytes(Width, BitsPerPixel) long, as a bitmap holds them,
// so a bitmap takes them over without a copy. Pixels sit in a byte from the
// most significant bits down.
struct TIndexedImage {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    // At most 1 << BitsPerPixel entries; indexes beyond it have no colour.
    std::vector<TRGBQuad> Palette;
    // How many entries the indexes use, when the maker knows it; 0 for all.
    std::uint32_t ColorsImportant = 0;
    TPixelRows Rows;

    TIndexedImage() = default;
    // Rows allocated, not written.
    TIndexedImage(int width, int height, int bitsPerPixel)
        : Width(width), Height(height), BitsPerPixel(bitsPerPixel),
          Rows(static_cast<std::size_t>(DibRowBytes(width, bitsPerPixel)) * static_cast<std::size_t>(height)) {}

    int RowBytes() const { return DibRowBytes(Width, BitsPerPixel); }
    std::uint8_t* Row(int y) { return Rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(RowBytes()); }
    const std::uint8_t* Row(int y) const {
        return Rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(RowBytes());
    }
    // The index at x of a row of this image.
    unsigned IndexIn(const std::uint8_t* row, int x) const {
        switch (BitsPerPixel) {
            case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
            case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
            default: return row[x];
        }
    }
    unsigned Index(int x, int y) const { return IndexIn(Row(y), x); }
};
