// The classic settings as a design in millimetres: the window's seal at
// print quality. Measured from the classic pass itself, so the design's
// rendering lands where the window's preview draws.
#pragma once
#include "seal/model/SealDesign.h"
#include "seal/classic/SealSettings.h"

// The seal the classic pass draws for these settings at the geometry (the
// window's preview: its diameter at 96 pixels per inch). Lengths are taken
// to 0.05 mm and held inside the design's ranges. Raises what the classic
// pass raises (a shift that is not an integer: EConvertError).
TSealDesign ClassicToDesign(const TSealSettings& settings, const TSealGeometry& geometry);
