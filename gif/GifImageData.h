// A frame's image data block (code size byte, data sub-blocks, terminator)
// to and from stored pixel rows: GIF's sub-blocks, its interlaced row order
// and its progress reports around the LZW codec.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Stream.h"

// Stored rows of 1, 4 or 8 bits a pixel, each DibRowBytes(Width, BitCount)
// bytes long; bottom-up unless TopDown.
struct TGifRows {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;
    bool TopDown = false;
};

using TGifProgress = std::function<void(TProgressStage stage, int percent, const std::string& msg)>;

// Raised instead of marking damage when damaged data is not tolerated.
inline constexpr const char* GifDamagedDataMsg = "GIF image data is damaged";

// Writes the image data block of the rows to out. When interlaced, the rows
// go out in GIF's interlaced order. Progress, when given, hears stage 0, one
// stage-1 report per row and stage 2 (0 percent and the message when an
// error passes).
void EncodeImageData(TStream& out, const TGifRows& rows, bool interlaced, const TGifProgress& progress,
                     const std::uint8_t* pixels);

// Decodes the image data block at the stream's position into pixels, a
// buffer of Height * DibRowBytes(Width, BitCount) bytes that need not be
// cleared: every byte is written, pixels the data does not reach and row
// filler as zero (unless an error is raised). colorBits is
// the frame's colour-table exponent (1..8). Returns the damage mark: with
// tolerate set, damaged data ends the decoding and is reported here instead
// of raised. "Stream read error" when the code size byte is missing or a
// sub-block is shorter than its length byte says. Leaves the stream after
// the last byte read.
bool DecodeImageData(TStream& encoded, const TGifRows& rows, bool interlaced, const TGifProgress& progress,
                     std::uint8_t* pixels, int colorBits, bool tolerate);

// The row after `row` in interlaced order (passes 0, 8, 16...; 4, 12...;
// 2, 6...; 1, 3...). Updates pass; a result not below height is the end.
int NextInterlacedRow(int row, int height, int& pass);
