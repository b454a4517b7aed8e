// The seal options every command that draws a seal takes (make, stamp):
// where the design starts and the fields changed, in the order given.
#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

#include "seal/model/SealDesign.h"

namespace cli {

// Lines for a command's --help, one option a line.
extern const char* const SealOptionsHelp;

struct SealOptions {
    std::string preset = "company", designFile;
    bool presetGiven = false;
    std::vector<std::pair<std::string, std::string>> fields;  // in the order given
    int lines = 0;

    // Declares --preset, --design, --title, --code, --line, --name, --shape,
    // --size, --ink, --font, --emblem and --set on parser. Keep this object
    // alive as long as the parser.
    void Add(CLI::App& parser);
    // The design: the preset or design file, then each field in order.
    // Raises UsageError when both a preset and a design file are given.
    TSealDesign Design() const;
};

}  // namespace cli
