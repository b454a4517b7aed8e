// Shipped designs for the standard seal types. Each is a design file in
// seal/model/presets/, built in under :/presets/, and states its convention in
// its "convention" field.
#pragma once
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"

// Names in alphabetical order: "classic", "company", ...
std::vector<std::string> PresetNames();

// The preset of that name; EDesignError (field "preset") naming the
// presets there are when there is none.
TSealDesign LoadPreset(const std::string& name);
