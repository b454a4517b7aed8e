#include "cli/SealOptions.h"

#include <algorithm>
#include <functional>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "seal/model/SealPresets.h"

namespace cli {

const char* const SealOptionsHelp =
    "  --preset NAME          start from a preset (default: company); see 'presets'\n"
    "  --design FILE.json     start from a design file instead\n"
    "  --title TEXT           title along the upper arc\n"
    "  --code TEXT            code along the lower arc (the 13-digit seal code)\n"
    "  --line TEXT            text of the next line (repeat for more lines)\n"
    "  --name TEXT            personal name seal (the name preset unless another is given); 之印 or 印 is added\n"
    "  --shape round|oval|rect\n"
    "  --size MM|WxH          diameter, or width x height in mm\n"
    "  --ink red|green|blue|purple|#RRGGBB\n"
    "  --font FACE            face of every text\n"
    "  --emblem none|0..24|FILE   centre emblem: built in, or an SVG or PNG file\n"
    "  --set FIELD=VALUE      any design field, e.g. title.height=6, lines[0].offset=9\n"
    "                         or title.arc=-115,115\n";

void SealOptions::Add(CLI::App& parser) {
    auto field = [this](const char* name) {
        return [this, name](const std::string& v) { fields.emplace_back(name, v); };
    };
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"--preset", [this](const std::string& v) { preset = v, presetGiven = true; }},
        {"--design", [this](const std::string& v) { designFile = v; }},
        {"--title", field("title")},
        {"--code", field("code")},
        {"--name", field("name")},
        {"--shape", field("shape")},
        {"--size", field("size")},
        {"--ink", field("ink")},
        {"--font", field("font")},
        {"--emblem", field("emblem")},
        {"--line", [this](const std::string& v) { fields.emplace_back("line" + std::to_string(++lines), v); }},
        {"--set",
         [this](const std::string& v) {
             const std::size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0) throw UsageError("--set takes FIELD=VALUE, not '" + v + "'");
             fields.emplace_back(v.substr(0, eq), v.substr(eq + 1));
         }},
    };
    for (const auto& [names, apply] : options)
        // Each occurrence is applied: the last one wins for plain fields,
        // --line and --set add.
        parser.add_option_function<std::string>(names, apply)
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

TSealDesign SealOptions::Design() const {
    if (presetGiven && !designFile.empty()) throw UsageError("give --preset or --design, not both");
    // A name alone asks for a name seal: the company preset's round shape
    // would only refuse it.
    const bool nameOnly = !presetGiven && std::any_of(fields.begin(), fields.end(),
                                                      [](const auto& f) { return f.first == std::string("name"); });
    TSealDesign design = !designFile.empty() ? ReadDesignFile(designFile) : LoadPreset(nameOnly ? "name" : preset);
    for (const auto& [name, value] : fields) ApplyDesignField(design, name, value);
    return design;
}

}  // namespace cli
