// A laid-out seal as a vector file: drawn by the one painting of a layout
// (PaintSeal) through the SVG or PDF writer. A design comes here through
// TPreparedSeal::VectorBytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"
#include "seal/render/SealFonts.h"
#include "seal/render/SealLayout.h"

enum class TSealVectorFormat { Svg, Pdf };

// The layout drawn on a canvas of its outline plus CanvasMarginMm a side.
std::vector<std::uint8_t> SealVectorBytes(const TSealLayout& layout, const TDesignFaces& faces,
                                          const TDesignAged& aged, TSealVectorFormat format,
                                          const std::string& title);

// What a seal is called in its files (an SVG's or PDF's title) and what its
// files are named after: the name's text, else the title's, else "Seal".
std::string SealTitle(const TSealDesign& design);
