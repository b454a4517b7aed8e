// Median cut: colours cut to 4 bits a channel give 4096 cells; the box with
// the widest channel is split at the pixel median until there are enough
// boxes, and each box becomes the plain mean of its cells.
#include "palette/MedianCut.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// The inner loop also steps past equal keys, so a cell lands in front of its equals and equal
// cells come out in reverse order.
void InsertSortCells(ColorCell** list, int n, int channel) {
    for (int i = 1; i < n; ++i) {
        ColorCell* c = list[i];
        const int key = c->Nibble(channel);
        int j = i;
        // In front of every cell whose key is not below its own.
        while (j > 0 && list[j - 1]->Nibble(channel) >= key) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = c;
    }
}

// Lists below 8 cells go to InsertSortCells; after partitioning, positions before i hold nibbles
// not above the pivot and the rest hold nibbles not below it.
void SortCells(ColorCell** list, int n, int channel) {
    while (n >= 8) {
        const int pivot = list[n / 2]->Nibble(channel);
        int i = -1, j = n;
        for (;;) {
            do ++i;
            while (list[i]->Nibble(channel) < pivot);
            do --j;
            while (list[j]->Nibble(channel) > pivot);
            if (j <= i) break;
            std::swap(list[i], list[j]);
        }
        // Positions 0..i-1 then i..n-1; the second part loops here.
        SortCells(list, i, channel);
        list += i;
        n -= i;
    }
    InsertSortCells(list, n, channel);
}

void SplitBoxes(ColorBox* boxes, int wanted, int& count, ColorCell** sortList) {
    while (count < wanted) {
        // Only boxes of two or more cells qualify. best starts at -1, so even a box with zero
        // extents can be chosen, and the first box and channel to reach the widest extent win a
        // tie.
        int best = -1, chosen = 0, channel = 0;
        for (int b = 0; b < count; ++b) {
            if (boxes[b].CellCount <= 1) continue;
            for (int c = 0; c < 3; ++c)
                if (boxes[b].Extent[c] > best) {
                    best = boxes[b].Extent[c];
                    chosen = b;
                    channel = c;
                }
        }
        if (best < 0) return;

        ColorBox& box = boxes[chosen];
        int n = 0;
        // The box's cells are gathered, sorted by the chosen channel and relinked in that order,
        // so the split can take a prefix of the list.
        for (ColorCell* c = box.First; c; c = c->Next) sortList[n++] = c;
        SortCells(sortList, n, channel);
        for (int k = 0; k + 1 < n; ++k) sortList[k]->Next = sortList[k + 1];
        sortList[n - 1]->Next = nullptr;
        box.First = sortList[0];

        // Lower part: as many cells as fit in half the pixels, at least one,
        // always leaving one for the upper part.
        const int half = box.PixelCount / 2;
        int lowerCells = 1;
        std::int64_t lowerPixels = sortList[0]->PixelCount;
        // For a box of 100 pixels with sorted cells of 30, 15, 10 and 45 pixels, half is 50: the
        // lower part takes 30 + 15 = 45, since adding 10 would pass 50, and the upper part keeps
        // 55.
        while (lowerCells + 1 < n && lowerPixels + sortList[lowerCells]->PixelCount <= half) {
            lowerPixels += sortList[lowerCells]->PixelCount;
            ++lowerCells;
        }
        ColorCell* lastLower = sortList[lowerCells - 1];
        ColorCell* firstUpper = sortList[lowerCells];
        const int low = lastLower->Nibble(channel) * 16;
        const int high = firstUpper->Nibble(channel) * 16;

        // boxes holds 256 entries and count is below wanted, at most 256, so boxes[count] is in
        // range.
        ColorBox& added = boxes[count];
        added.First = firstUpper;
        lastLower->Next = nullptr;
        added.CellCount = box.CellCount - lowerCells;
        box.CellCount = lowerCells;
        added.PixelCount = box.PixelCount - static_cast<std::int32_t>(lowerPixels);
        box.PixelCount = static_cast<std::int32_t>(lowerPixels);

        added.Lower = box.Lower;
        added.Extent = box.Extent;
        // Splitting a box at Lower 0, Extent 255 with nibbles 5 and 9 gives low 80 and high 144:
        // the new box starts at 144 with Extent 111, and the old box keeps Extent 80.
        added.Extent[channel] = static_cast<std::uint8_t>(box.Lower[channel] + box.Extent[channel] - high);
        added.Lower[channel] = static_cast<std::uint8_t>(high);
        box.Extent[channel] = static_cast<std::uint8_t>(low - box.Lower[channel]);
        ++count;
    }
}

void ReduceByMedianCut(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8,
                       TDibPalette& palette, int& colors) {
    const int w = header.biWidth, h = header.biHeight;
    const int wanted = std::clamp(colors, 1, 256);
    const std::size_t in = static_cast<std::size_t>(DibRowBytes(w, 24));
    const std::size_t out = static_cast<std::size_t>(DibRowBytes(w, 8));

    std::vector<ColorCell> cells(4096);
    std::vector<ColorBox> boxes(256);
    std::vector<ColorCell*> sortList(4096, nullptr);
    std::vector<std::uint16_t> cellMap(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));

    for (int n = 0; n < 4096; ++n) {
        cells[n].Red = static_cast<std::uint8_t>(n >> 8);
        cells[n].Green = static_cast<std::uint8_t>((n >> 4) & 15);
        cells[n].Blue = static_cast<std::uint8_t>(n & 15);
    }

    // Count. Every pixel keeps its cell in the map, so the index rows may
    // overwrite the 24-bit rows afterwards.
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* p = rows24 + y * in;
        std::uint16_t* m = cellMap.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x, p += 3) {
            // Packs the top nibbles as cells[] numbers them: red 200, green 100, blue 30 give
            // 0xC00 + 0x60 + 1 = 3169.
            const int cell = (p[2] & 0xF0) * 16 + (p[1] & 0xF0) + (p[0] & 0xF0) / 16;
            ++cells[cell].PixelCount;
            m[x] = static_cast<std::uint16_t>(cell);
        }
    }

    for (auto& b : boxes) {
        b.Lower = {0, 0, 0};
        b.Extent = {255, 255, 255};
    }
    // tail points at the link still to fill, so the non-empty cells chain into box 0 in ascending
    // cell number with no special first case.
    ColorCell** tail = &boxes[0].First;
    for (auto& c : cells) {
        if (c.PixelCount <= 0) continue;
        *tail = &c;
        tail = &c.Next;
        ++boxes[0].CellCount;
    }
    boxes[0].PixelCount = static_cast<std::int32_t>(std::int64_t(w) * h);
    int count = 1;

    SplitBoxes(boxes.data(), wanted, count, sortList.data());

    // Entries count..wanted-1 get TRGBQuad{}; entries past wanted are not written.
    for (int k = count; k < wanted; ++k) palette[k] = TRGBQuad{};
    for (int k = 0; k < count; ++k) {
        int sr = 0, sg = 0, sb = 0;
        for (ColorCell* c = boxes[k].First; c; c = c->Next) {
            c->PaletteIndex = static_cast<std::uint8_t>(k);
            sr += c->Red;
            sg += c->Green;
            sb += c->Blue;
        }
        const int n = boxes[k].CellCount;
        // Unweighted by pixels; the +15 means a lone cell with nibble 12 gives 16 * 12 + 15 = 207,
        // the top of its 192..207 range.
        const int r = (16 * sr + 15) / n, g = (16 * sg + 15) / n, b = (16 * sb + 15) / n;
        // Means of 16 or less on all three channels become TRGBQuad{}, like the unused entries.
        if (r <= 16 && g <= 16 && b <= 16)
            palette[k] = TRGBQuad{};
        else
            palette[k] = TRGBQuad{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(r), 0};
    }

    // Zeroes the row padding as well; it follows every read of rows24, which cellMap has replaced.
    std::memset(rows8, 0, out * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const std::uint16_t* m = cellMap.data() + static_cast<std::size_t>(y) * w;
        std::uint8_t* q = rows8 + y * out;
        for (int x = 0; x < w; ++x) q[x] = cells[m[x]].PaletteIndex;
    }
    // Reports the number of boxes made, fewer than requested when no box had two cells left to
    // split.
    colors = count;
}
