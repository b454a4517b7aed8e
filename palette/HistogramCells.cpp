/*
 * Counts the picture once into a direct table of cells holding the top six bits of each channel,
 * then answers the most-frequent-colours count for any mask that drops each channel's two low bits
 * from the occupied cells alone. CountCells runs first. CountColorsFromCells merges cells by
 * masked colour in the order a pixel pass would meet them. After PickFrequentColors has set the
 * palette indices, MapCellsToFrequentColors resolves each occupied cell once. EntryOf is scratch
 * shared between calls.
 */
#include "palette/HistogramCells.h"

#include <algorithm>

namespace {

// Packs the top six bits of red, green and blue as r << 12 | g << 6 | b, an 18-bit number below
// CellCount.
inline std::uint32_t CellOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t(r >> 2) << 12) | (std::uint32_t(g >> 2) << 6) | std::uint32_t(b >> 2);
}

// In cell form the mask works directly on cells: with the two low bits out of every mask, cell &
// mask is the cell of the masked colour; a mask of 0xF0 becomes 0x3C, four of the six cell bits.
inline std::uint32_t CellMask(const ColorHistogram& h) { return CellOf(h.RedMask, h.GreenMask, h.BlueMask); }

}  // namespace

std::unique_ptr<TCellCounts> CountCells(const TBitmapInfoHeader& header, const std::uint8_t* rows24) {
    auto cells = std::make_unique<TCellCounts>();
    cells->Counts.assign(CellCount, 0);
    const int w = header.biWidth, height = header.biHeight;
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(w, 24));
    std::uint32_t* counts = cells->Counts.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows24 + y * stride;
        for (int x = 0; x < w; ++x, p += 3) {
            const std::uint32_t cell = CellOf(p[2], p[1], p[0]);
            // The post-increment tests the old count, so a cell joins Occupied only with its first
            // pixel.
            if (counts[cell]++ == 0) cells->Occupied.push_back(cell);
        }
    }
    return cells;
}

bool CountColorsFromCells(ColorHistogram& h, TCellCounts& cells) {
    const std::uint32_t mask = CellMask(h);
    // Masked colours met in the cells' order of first appearance: that is
    // the order their first pixels come in, since a masked colour first
    // appears with the first pixel of its earliest cell.
    // Entry number + 1 of every masked colour met so far; 0 for none.
    std::vector<std::uint16_t>& entryOf = cells.EntryOf;
    // resize fills new elements with 0, so the first call starts from an all-zero scratch; later
    // calls rely on the clearing below.
    entryOf.resize(CellCount);
    std::vector<std::uint32_t> keys;
    // Sums are 64-bit because one masked colour collects the 32-bit counts of many cells.
    std::vector<std::int64_t> counts;
    keys.reserve(HistogramEntries);
    counts.reserve(HistogramEntries);
    bool fits = true;
    for (std::uint32_t cell : cells.Occupied) {
        const std::uint32_t key = cell & mask;
        std::uint16_t& e = entryOf[key];
        if (e == 0) {
            // The 2050th distinct masked colour stops the merge, the same point at which
            // CountColors gives up.
            if (keys.size() == HistogramEntries) {
                fits = false;
                break;
            }
            keys.push_back(key);
            counts.push_back(0);
            e = static_cast<std::uint16_t>(keys.size());
        }
        counts[e - 1] += cells.Counts[cell];
    }
    // This runs before the early return, so the scratch is cleared on failure too.
    for (std::uint32_t key : keys) entryOf[key] = 0;  // leave the table empty for the next call
    if (!fits) {
        h.EntryCount = HistogramEntries;
        return false;
    }
    h.Slots.fill(EmptySlot);
    h.EntryCount = static_cast<std::int32_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ColorHistogramEntry& e = h.Entries[i];
        // Shifting the six cell bits back up gives the masked 8-bit channel (0x3C becomes 0xF0),
        // the value a counting pass would store.
        e.Red = static_cast<std::uint8_t>(((keys[i] >> 12) & 63) << 2);
        e.Green = static_cast<std::uint8_t>(((keys[i] >> 6) & 63) << 2);
        e.Blue = static_cast<std::uint8_t>((keys[i] & 63) << 2);
        e.PixelCount = static_cast<std::int32_t>(counts[i]);
        // Entries go in entry order with the same hash and linear probing that Probe uses, so
        // later look-ups find them.
        int slot = ColorSlotHash(e.Red, e.Green, e.Blue);
        while (h.Slots[slot] != EmptySlot)
            if (++slot == HistogramSlots) slot = 0;
        h.Slots[slot] = static_cast<std::uint16_t>(i);
    }
    return true;
}

void MapCellsToFrequentColors(const ColorHistogram& h, const TCellCounts& cells, const TBitmapInfoHeader& header,
                              const std::uint8_t* rows24, std::uint8_t* rows8) {
    // Palette index of every occupied cell, found once through the histogram.
    std::vector<std::uint8_t> index(CellCount, 0);
    const std::uint8_t rm = h.RedMask, gm = h.GreenMask, bm = h.BlueMask;
    for (std::uint32_t cell : cells.Occupied) {
        // Every occupied cell's masked colour is an entry of the histogram, so the probe below
        // ends on it.
        const std::uint8_t r = static_cast<std::uint8_t>(((cell >> 12) & 63) << 2) & rm;
        const std::uint8_t g = static_cast<std::uint8_t>(((cell >> 6) & 63) << 2) & gm;
        const std::uint8_t b = static_cast<std::uint8_t>((cell & 63) << 2) & bm;
        int slot = ColorSlotHash(r, g, b);
        for (;;) {
            const ColorHistogramEntry& e = h.Entries[h.Slots[slot]];
            if (e.Red == r && e.Green == g && e.Blue == b) break;
            if (++slot == HistogramSlots) slot = 0;
        }
        index[cell] = h.Entries[h.Slots[slot]].PaletteIndex;
    }
    const int w = header.biWidth, height = header.biHeight;
    const std::size_t in = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::size_t out = static_cast<std::size_t>(DibRowBytes(w, 8));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows24 + y * in;
        std::uint8_t* q = rows8 + y * out;
        // rows24 must be the picture CountCells read, so that each pixel's cell is occupied and
        // has its index set.
        for (int x = 0; x < w; ++x, p += 3) q[x] = index[CellOf(p[2], p[1], p[0])];
    }
}
