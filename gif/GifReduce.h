// Colour reduction as seen from the GIF unit. The reduction header calls its
// 256-entry palette TColorTable, the name the GIF model gives its own colour
// table; here the palette goes by TDibPalette so both headers fit in one unit.
#pragma once
#define TColorTable TDibPalette
#include "palette/ColorReduce.h"
#undef TColorTable
