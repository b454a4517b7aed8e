// The classic settings as a design in millimetres: the window's seal at
// print quality. Measured from the classic pass itself, so the design's
// rendering lands where the window's preview draws.
#pragma once
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"
#include "seal/classic/SealSettings.h"

// The seal the classic pass draws for these settings at the geometry (the
// window's preview: its diameter at 96 pixels per inch). Lengths are taken
// to 0.05 mm and held inside the design's ranges. Raises what the classic
// pass raises (a shift that is not an integer: EConvertError).
TSealDesign ClassicToDesign(const TSealSettings& settings, const TSealGeometry& geometry);

// Makes a design the engine refuses for where its texts sit fit inside
// the border: a line outside it moves inward, or else is lowered; a title
// too tall for the ring is lowered. Returns a notice for each change
// (empty: the design was taken as it was). Other refusals are raised.
std::vector<TMessage> FitInsideTheBorder(TSealDesign& design);
