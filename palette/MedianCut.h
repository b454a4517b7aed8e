// Median cut over a 4-bit-a-channel histogram of 4096 cells.
#pragma once
#include <array>
#include <cstdint>

#include "palette/ColorReduce.h"

struct ColorCell {
    std::uint8_t Red = 0, Green = 0, Blue = 0;  // nibbles 0..15
    std::uint8_t PaletteIndex = 0;
    std::int32_t PixelCount = 0;
    ColorCell* Next = nullptr;
    std::uint8_t Nibble(int channel) const { return channel == 0 ? Red : channel == 1 ? Green : Blue; }
};

struct ColorBox {
    std::array<std::uint8_t, 3> Lower{};   // red, green, blue on the 0..255 scale
    std::array<std::uint8_t, 3> Extent{};  // the box covers Lower..Lower + Extent
    std::int32_t CellCount = 0;
    std::int32_t PixelCount = 0;
    ColorCell* First = nullptr;
};

// Ascending by the nibble of channel (0 red, 1 green, 2 blue); not stable.
void SortCells(ColorCell** list, int n, int channel);
void InsertSortCells(ColorCell** list, int n, int channel);
// Splits boxes until count reaches wanted or no box has two cells.
void SplitBoxes(ColorBox* boxes, int wanted, int& count, ColorCell** sortList);
