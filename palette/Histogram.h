// The colour histogram behind the most-frequent-colours method: a hash table
// of up to 2049 masked colours with their pixel counts.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "palette/ColorReduce.h"

inline constexpr int HistogramEntries = 2049;
inline constexpr int HistogramSlots = 5191;
inline constexpr std::uint16_t EmptySlot = 0xFFFF;

struct ColorHistogramEntry {
    std::uint8_t Blue = 0, Green = 0, Red = 0;
    std::uint8_t PaletteIndex = 0;
    std::int32_t PixelCount = 0;
};

struct ColorHistogram {
    std::int32_t EntryCount = 0;
    std::uint8_t RedMask = 0, GreenMask = 0, BlueMask = 0;
    std::array<ColorHistogramEntry, HistogramEntries> Entries;
    std::array<std::uint16_t, HistogramSlots> Slots;
};

// ((r + g) * (g + b) * (b + r)) mod 5191 of the masked channels.
inline int ColorSlotHash(int r, int g, int b) { return ((r + g) * (g + b) * (b + r)) % HistogramSlots; }

std::unique_ptr<ColorHistogram> NewColorHistogram(std::uint8_t redMask, std::uint8_t greenMask, std::uint8_t blueMask);
// New masks, no entries, every slot empty; the entries keep their bytes.
void ResetColorHistogram(ColorHistogram& histogram, std::uint8_t redMask, std::uint8_t greenMask,
                         std::uint8_t blueMask);
// True when every pixel was counted; false as soon as a colour past the
// 2049th is met.
bool CountColors(ColorHistogram& histogram, const TBitmapInfoHeader& header, const std::uint8_t* rows24);
// Palette positions 0.. take the most frequent entries (first met wins a
// tie), the rest of the palette is grey 128, and every entry left out maps
// to its nearest palette colour.
void PickFrequentColors(ColorHistogram& histogram, TDibPalette& palette, int wanted);
void MapToFrequentColors(const ColorHistogram& histogram, const TBitmapInfoHeader& header,
                         const std::uint8_t* rows24, std::uint8_t* rows8);
