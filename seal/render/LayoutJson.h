// The placed items of a layout as JSON, for other programs and for review:
//   {"format": "sigilcraft-seal-layout", "version": 1, "unit": "mm",
//    "shape", "width", "height", "cornerRadius", "ink": "#RRGGBB",
//    "rings": [{"shape", "width", "height", "cornerRadius", "stroke"}],
//    "emblem": null or {"builtin" | "file", "x", "y", "size"},
//    "glyphs": [{"char", "face", "family", "role", "run", "x", "y",
//                "rotation", "width", "height"}],
//    "warnings": [...]}
// Coordinates as in SealLayout.h: origin at the centre, y down, degrees clockwise.
#pragma once
#include <QJsonObject>

#include <string>

#include "seal/render/SealFonts.h"
#include "seal/render/SealLayout.h"

// faces, when given, adds each glyph's installed family.
QJsonObject LayoutToJson(const TSealLayout& layout, const TDesignFaces* faces = nullptr);
std::string LayoutToJsonText(const TSealLayout& layout, const TDesignFaces* faces = nullptr);
