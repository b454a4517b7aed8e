// sigilcraft-cli presets: the shipped designs, each with its convention.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <memory>

#include "cli/Cli.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"

namespace {

// The flag is kept in a shared bool so that the returned action, which runs after parsing and
// after this function has returned, still reads the value the parser wrote.
cli::Action DefinePresets(CLI::App& parser) {
    auto json = std::make_shared<bool>(false);
    parser.add_flag("--json", *json);
    return [json] {
        if (*json) {
            QJsonArray list;
            // With --json each preset is loaded in full, and all of them are written as one
            // indented JSON array of objects holding the name, the convention and the design.
            for (const std::string& name : PresetNames()) {
                const TSealDesign d = LoadPreset(name);
                list.append(QJsonObject{{"name", QString::fromStdString(name)},
                                        {"convention", QString::fromStdString(d.Convention)},
                                        {"design", DesignToJson(d)}});
            }
            std::cout << QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString();
            return 0;
        }
        for (const std::string& name : PresetNames()) {
            const TSealDesign d = LoadPreset(name);
            // Pads the name to ten columns so the conventions line up. "company" (7 characters)
            // gets 3 spaces, while a name of ten or more characters still gets one space.
            std::cout << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << d.Convention << "\n";
        }
        return 0;
    };
}

}  // namespace

SIGIL_CLI_COMMAND("presets", "presets [--json]", "List the preset seal designs, each with the convention it follows.",
                  "Options:\n"
                  "  --json                 each preset's name, convention and whole design, as JSON\n"
                  "Use a preset with: make --preset NAME\n",
                  DefinePresets);
