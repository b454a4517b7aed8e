// Pixel helpers shared by the GIF tests.
#pragma once
#include <cstdint>

#include "platform/Graphics.h"

// Palette index of pixel (x, y) of an indexed bitmap; -1 for 24 bits.
inline int IndexAt(const TBitmap& b, int x, int y) {
    const std::uint8_t* row = b.ScanLine(y);
    switch (b.BitsPerPixel()) {
        case 8: return row[x];
        case 4: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return -1;
}
