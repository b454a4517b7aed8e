// The aged look: a seal stamped with uneven ink on real paper. It is one
// multiplier over the ink's coverage, a field in millimetres (so a seal at
// 300 and at 1200 DPI wears the same way), fixed by a seed:
//   - uneven ink: broad patches a few millimetres across print lighter;
//   - breaks: small spots, under a millimetre, where no ink took, which
//     cut strokes and the ring here and there;
//   - paper grain: a fine speckle of slightly lighter ink.
// Strength 0 is the clean seal, exactly; the colour is never touched.
//
// Because it is a multiplier, vector output wears it the same way: the
// vector seal is drawn under this field as a soft mask.
#pragma once
#include <QImage>

#include "seal/model/SealDesign.h"

// The field as an 8-bit grey picture (255: ink as drawn, 0: none), width x
// height pixels at pxPerMm, its top-left pixel at the canvas's top-left.
// Raises EDesignError for a strength or seed out of range.
QImage AgedMask(const TDesignAged& look, int width, int height, double pxPerMm);

// Multiplies the alpha of a seal raster (Format_ARGB32, not premultiplied,
// pure ink) by the field; its colour stays as it is. Strength 0 leaves
// every byte as it was. A raster of part of the canvas gives the canvas
// pixel of its top-left pixel as `at`, so that the part wears as the whole.
void ApplyAgedLook(QImage& seal, const TDesignAged& look, double pxPerMm, QPoint at = QPoint());
