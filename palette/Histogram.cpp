// Most frequent colours: count the distinct colours, coarsening the masks
// one bit at a time until they fit the table, keep the most frequent ones
// and map every other colour to its nearest kept colour.
#include "palette/Histogram.h"

#include "palette/HistogramCells.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A masked colour packed as 0x00RRGGBB, the key the table compares.
inline std::uint32_t Key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}
inline std::uint32_t EntryKey(const ColorHistogramEntry& e) { return Key(e.Red, e.Green, e.Blue); }

// Slot of the entry holding key, or the empty slot where it belongs.
inline int Probe(const ColorHistogram& h, std::uint32_t key, int r, int g, int b) {
    int slot = ColorSlotHash(r, g, b);
    for (;;) {
        std::uint16_t idx = h.Slots[slot];
        if (idx == EmptySlot || EntryKey(h.Entries[idx]) == key) return slot;
        if (++slot == HistogramSlots) slot = 0;
    }
}

// Direct-mapped memo of recent colours in front of the table: noisy
// pictures seldom repeat the previous pixel but keep meeting the same colours.
struct Memo {
    std::uint32_t Key = 0xFFFFFFFF;
    std::uint16_t Entry = 0;
};
constexpr int MemoBits = 12;
constexpr int MemoSize = 1 << MemoBits;
inline std::uint32_t MemoSlot(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - MemoBits); }

}  // namespace

std::unique_ptr<ColorHistogram> NewColorHistogram(std::uint8_t redMask, std::uint8_t greenMask,
                                                  std::uint8_t blueMask) {
    auto h = std::make_unique<ColorHistogram>();
    ResetColorHistogram(*h, redMask, greenMask, blueMask);
    return h;
}

void ResetColorHistogram(ColorHistogram& h, std::uint8_t redMask, std::uint8_t greenMask, std::uint8_t blueMask) {
    h.RedMask = redMask;
    h.GreenMask = greenMask;
    h.BlueMask = blueMask;
    h.EntryCount = 0;
    h.Slots.fill(EmptySlot);
}

bool CountColors(ColorHistogram& h, const TBitmapInfoHeader& header, const std::uint8_t* rows24) {
    const int w = header.biWidth, height = header.biHeight;
    const std::size_t stride = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::uint8_t rm = h.RedMask, gm = h.GreenMask, bm = h.BlueMask;
    int count = h.EntryCount;
    // Runs of one colour are common (a seal is mostly white): the previous
    // pixel's entry answers them without a probe, the memo most of the rest.
    std::uint32_t lastKey = 0xFFFFFFFF;
    ColorHistogramEntry* last = nullptr;
    std::vector<Memo> memo(MemoSize);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows24 + y * stride;
        for (int x = 0; x < w; ++x, p += 3) {
            const std::uint8_t b = p[0] & bm, g = p[1] & gm, r = p[2] & rm;
            const std::uint32_t key = Key(r, g, b);
            if (key == lastKey) {
                ++last->PixelCount;
                continue;
            }
            Memo& m = memo[MemoSlot(key)];
            if (m.Key == key) {
                last = &h.Entries[m.Entry];
                ++last->PixelCount;
                lastKey = key;
                continue;
            }
            const int slot = Probe(h, key, r, g, b);
            std::uint16_t idx = h.Slots[slot];
            if (idx != EmptySlot) {
                last = &h.Entries[idx];
                ++last->PixelCount;
                m.Key = key;
                m.Entry = idx;
            } else {
                if (count == HistogramEntries) {
                    h.EntryCount = count;
                    return false;
                }
                last = &h.Entries[count];
                last->Blue = b;
                last->Green = g;
                last->Red = r;
                last->PixelCount = 1;
                h.Slots[slot] = static_cast<std::uint16_t>(count);
                m.Key = key;
                m.Entry = static_cast<std::uint16_t>(count);
                ++count;
            }
            lastKey = key;
        }
    }
    h.EntryCount = count;
    return true;
}

void PickFrequentColors(ColorHistogram& h, TDibPalette& palette, int wanted) {
    wanted = std::clamp(wanted, 1, 256);
    const int n = h.EntryCount;
    // Descending pixel count, the lower entry number first among equals:
    // the same order as taking the strict maximum again and again.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return h.Entries[a].PixelCount > h.Entries[b].PixelCount; });
    const int taken = std::min(wanted, n);
    for (int i = 0; i < taken; ++i) {
        ColorHistogramEntry& e = h.Entries[order[i]];
        e.PaletteIndex = static_cast<std::uint8_t>(i);
        e.PixelCount = 0;
        palette[i] = TRGBQuad{e.Blue, e.Green, e.Red, 0};
    }
    for (int i = taken; i < 256; ++i) palette[i] = TRGBQuad{128, 128, 128, 0};

    for (int k = 0; k < n; ++k) {
        ColorHistogramEntry& e = h.Entries[k];
        if (e.PixelCount == 0) continue;
        int best = 0x30000, bestIndex = 0;
        for (int i = 0; i < wanted; ++i) {
            const int dr = e.Red - palette[i].rgbRed, dg = e.Green - palette[i].rgbGreen,
                      db = e.Blue - palette[i].rgbBlue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        e.PaletteIndex = static_cast<std::uint8_t>(bestIndex);
    }
}

void MapToFrequentColors(const ColorHistogram& h, const TBitmapInfoHeader& header, const std::uint8_t* rows24,
                         std::uint8_t* rows8) {
    const int w = header.biWidth, height = header.biHeight;
    const std::size_t in = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::size_t out = static_cast<std::size_t>(DibRowBytes(w, 8));
    const std::uint8_t rm = h.RedMask, gm = h.GreenMask, bm = h.BlueMask;
    std::uint32_t lastKey = 0xFFFFFFFF;
    std::uint8_t lastIndex = 0;
    std::vector<Memo> memo(MemoSize);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows24 + y * in;
        std::uint8_t* q = rows8 + y * out;
        for (int x = 0; x < w; ++x, p += 3) {
            const std::uint8_t b = p[0] & bm, g = p[1] & gm, r = p[2] & rm;
            const std::uint32_t key = Key(r, g, b);
            if (key != lastKey) {
                Memo& m = memo[MemoSlot(key)];
                if (m.Key != key) {
                    // Every colour was counted with these masks, so the probe ends on it.
                    m.Key = key;
                    m.Entry = h.Entries[h.Slots[Probe(h, key, r, g, b)]].PaletteIndex;
                }
                lastIndex = static_cast<std::uint8_t>(m.Entry);
                lastKey = key;
            }
            q[x] = lastIndex;
        }
    }
}

void ReduceToFrequentColors(const TBitmapInfoHeader& header, TDibPalette& palette, const std::uint8_t* rows24,
                            std::uint8_t redMask, std::uint8_t greenMask, std::uint8_t blueMask, int wanted,
                            std::uint8_t* rows8) {
    auto h = NewColorHistogram(redMask, greenMask, blueMask);
    // Pictures with many colours go on to coarse masks; from 6 bits a
    // channel on, one pass into the cell table answers every further count.
    std::unique_ptr<TCellCounts> cells;
    auto count = [&] {
        if (!MasksFitCells(redMask, greenMask, blueMask)) return CountColors(*h, header, rows24);
        if (!cells) cells = CountCells(header, rows24);
        return CountColorsFromCells(*h, *cells);
    };
    while (!count()) {
        // Drop the lowest kept bit of one channel: blue, red, green in turn
        // from full masks.
        if (redMask < greenMask)
            greenMask = static_cast<std::uint8_t>(greenMask << 1);
        else if (redMask > blueMask)
            redMask = static_cast<std::uint8_t>(redMask << 1);
        else
            blueMask = static_cast<std::uint8_t>(blueMask << 1);
        ResetColorHistogram(*h, redMask, greenMask, blueMask);
    }
    PickFrequentColors(*h, palette, wanted);
    if (cells)
        MapCellsToFrequentColors(*h, *cells, header, rows24, rows8);
    else
        MapToFrequentColors(*h, header, rows24, rows8);
}
