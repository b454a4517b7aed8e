// Design fields set from the command line and from batch table columns.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "seal/model/SealDesign.h"

namespace cli {

// Sets one field by a short name or a full path, the value as text:
//   title, code, name, ink, font (every text's face), shape, size ("42" or
//   "40x30"), emblem ("none", 0..24 or a picture file), line1..line8 (the
//   texts of the lines; a missing line is added below the last), bold,
//   or any path SetDesignField takes ("title.height", "lines[0].offset").
// Raises EDesignError naming the field.
void ApplyDesignField(TSealDesign& design, const std::string& name, const std::string& value);

// A short name that sets several fields, or one in a way of its own
// (size, font, emblem); line is the option that adds the next line.
struct TComposedOption {
    const char* Name;
    const char* Value;  // the value's form in the help
    const char* Help;
    void (*Apply)(TSealDesign& d, const std::string& value);  // nullptr: --line, numbered as lineN
};
const TComposedOption& ComposedOption(std::string_view name);

// The short names, for help texts.
const std::vector<std::string>& ShortFieldNames();

// The seal a command draws: a preset (or the design file when one is
// given), then each "FIELD=VALUE" of --set in order. Raises UsageError for
// a --set without '='.
TSealDesign DesignFromOptions(const std::string& preset, const std::string& designFile,
                              const std::vector<std::string>& sets);

// The design file at path (EFOpenError when it cannot be read,
// EDesignError naming the file and field when it is not a design).
TSealDesign ReadDesignFile(const std::string& path);

}  // namespace cli
