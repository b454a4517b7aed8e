// The centre emblems: 25 pictures of 92 x 92 pixels, red on white.
#pragma once
#include <QImage>

#include <string>

#include "platform/Graphics.h"

constexpr int EmblemCount = 25;
constexpr int EmblemSide = 92;

// Emblem i as a 24-bit raster of side pixels (EmblemSide unless a pass
// asks for more), white where the picture is transparent; the empty 0 x 0
// raster for an index outside 0..EmblemCount-1 or a side below 1.
TBitmap EmblemRaster(int index, int side = EmblemSide);

// Emblem i in its own red on a transparent ground (ARGB, EmblemSide square),
// as the picture chooser shows it; a null image outside 0..EmblemCount-1.
QImage EmblemImage(int index);

// Resource path of emblem i's SVG (":/emblems/00-solid-star.svg"), for
// drawing it as vectors at any size; empty outside 0..EmblemCount-1.
std::string EmblemSvgPath(int index);

// What emblem i shows, from its picture's file name ("solid-star");
// empty outside 0..EmblemCount-1.
std::string EmblemName(int index);
