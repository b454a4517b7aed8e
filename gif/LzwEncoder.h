// GIF's variable-length-code LZW compressor: stored pixel rows of 1, 4 or 8
// bits in, the image data block of a GIF file out (minimum code size byte,
// data sub-blocks of at most 255 bytes, zero terminator).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Stream.h"

// The part of a BMP info header the compressor reads.
struct TLzwImageInfo {
    int Width = 0;
    int Height = 0;    // rows are stored bottom-up
    int BitCount = 8;  // 1, 4 or 8
    bool TopDown = false;  // rows from the top instead of stored bottom-up
};

using TLzwProgress = std::function<void(TProgressStage stage, int percent, const std::string& msg)>;

// Writes the image data block of the pixel rows to out. rows points at the
// first stored row (the bottom row of the picture, or the top one with
// TopDown); every row takes
// DibRowBytes(Width, BitCount) bytes. When interlaced, the rows go out in
// GIF's interlaced order. Progress, when given, hears stage 0, one stage-1
// report per row and stage 2 (0 percent and the message when an error passes).
void EncodeImageData(TStream& out, const TLzwImageInfo& info, bool interlaced, const TLzwProgress& progress,
                     const std::uint8_t* rows);

// Sizes the compressor works with: slots of the string table, codes, and
// the last code assigned before the table starts over.
inline constexpr int LzwHashSize = 17777;
inline constexpr int LzwTableSize = 4096;
inline constexpr int LzwLastCode = 4094;
