// GIF's variable-length-code LZW decompression into the stored rows of a
// 1, 4 or 8 bits-per-pixel device-independent bitmap, and the interlaced
// row order shared with the encoder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Stream.h"

// Layout of the pixel buffer the decoder fills: the frame's size and the
// bits of one stored pixel (1, 4 or 8). Rows are stored bottom-up, each
// DibRowBytes(Width, BitCount) long.
struct TLzwTarget {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;
};

using TLzwProgress = std::function<void(TProgressStage stage, int percent, const std::string& msg)>;

// Raised instead of marking damage when damaged data is not tolerated.
inline constexpr const char* LzwDamagedDataMsg = "GIF image data is damaged";

// Decodes the image data block at the stream's position (code size byte,
// data sub-blocks, terminator) into pixels, a zeroed buffer of
// Height * DibRowBytes(Width, BitCount) bytes. colorBits is the frame's
// colour-table exponent (1..8). Returns the damage mark: with tolerate set,
// damaged data ends the decoding and is reported here instead of raised.
// "Stream read error" when the code size byte is missing or a sub-block is
// shorter than its length byte says. Leaves the stream after the last byte
// read.
bool DecodeImageData(TStream& encoded, const TLzwTarget& target, bool interlaced, const TLzwProgress& progress,
                     std::uint8_t* pixels, int colorBits, bool tolerate);

// The row after `row` in interlaced order (passes 0, 8, 16...; 4, 12...;
// 2, 6...; 1, 3...). Updates pass; a result not below height is the end.
int NextInterlacedRow(int row, int height, int& pass);
