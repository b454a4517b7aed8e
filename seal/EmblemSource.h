// The centre emblems: 25 pictures of 92 x 92 pixels, red on white.
#pragma once
#include "platform/Graphics.h"

constexpr int EmblemCount = 25;
constexpr int EmblemSide = 92;

// Emblem i as a 24-bit raster, white where the picture is transparent;
// the empty 0 x 0 raster for an index outside 0..EmblemCount-1.
TBitmap EmblemRaster(int index);
