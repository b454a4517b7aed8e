// sigilcraft-cli presets: the shipped designs, each with its convention.
#include <iostream>

#include "cli/Cli.h"
#include "seal/model/SealPresets.h"

namespace {

cli::Action DefinePresets(CLI::App&) {
    return [] {
        for (const std::string& name : PresetNames()) {
            const TSealDesign d = LoadPreset(name);
            std::cout << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << d.Convention << "\n";
        }
        return 0;
    };
}

}  // namespace

SIGIL_CLI_COMMAND("presets", "presets", "List the preset seal designs, each with the convention it follows.",
                  "No options. Use a preset with: make --preset NAME\n", DefinePresets);
