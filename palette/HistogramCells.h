// A second way to count for the most-frequent-colours method, used once the
// masks keep at most 6 bits a channel: one pass files every pixel into a
// direct table of 64 x 64 x 64 cell counts, noting the order in which cells
// first appear, and
// every coarser mask is then answered from the occupied cells alone instead
// of another pass over the picture. The histogram it fills is the one a
// counting pass with the same masks would fill.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "palette/Histogram.h"

inline constexpr int CellBits = 6;
inline constexpr int CellCount = 1 << (3 * CellBits);

struct TCellCounts {
    std::vector<std::uint32_t> Counts;    // pixels a cell
    std::vector<std::uint32_t> Occupied;  // cell numbers, in order of first appearance
    std::vector<std::uint16_t> EntryOf;   // scratch of the counts by mask, all 0 between them
};

// True when every mask leaves the two lowest bits of its channel out.
inline bool MasksFitCells(std::uint8_t redMask, std::uint8_t greenMask, std::uint8_t blueMask) {
    return ((redMask | greenMask | blueMask) & 3) == 0;
}

std::unique_ptr<TCellCounts> CountCells(const TBitmapInfoHeader& header, const std::uint8_t* rows24);
// As CountColors for the histogram's masks, which must fit the cells.
bool CountColorsFromCells(ColorHistogram& histogram, TCellCounts& cells);
// As MapToFrequentColors, one table look-up a pixel.
void MapCellsToFrequentColors(const ColorHistogram& histogram, const TCellCounts& cells,
                              const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8);
