/*
 * Declares the seal options on a CLI11 parser, records their values in command-line order, and
 * turns them into a design by starting from a preset or design file and applying each recorded
 * field. The help lines for these options are built once, at static initialization, from the
 * design field table and the composed options.
 */
#include "cli/SealOptions.h"

#include <algorithm>
#include <functional>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "seal/model/DesignFields.h"
#include "seal/model/SealPresets.h"

namespace cli {

namespace {

// "  --title TEXT           title along the upper arc"
std::string HelpLine(const std::string& option, const std::string& help) {
    std::string line = "  --" + option;
    // Pads the option to column 25 so the helps line up: "  --title TEXT" is 14 characters and
    // gets 11 spaces, while an option already 25 or longer gets 3.
    if (!help.empty()) line += std::string(line.size() < 25 ? 25 - line.size() : 3, ' ') + help;
    return line + "\n";
}

std::string BuildHelp() {
    std::string s = HelpLine("preset NAME", "start from a preset (default: company); see 'presets'") +
                    HelpLine("design FILE.json", "start from a design file instead");
    // The design's fields first where a field has its own option, the
    // options made of several fields in their place among them.
    for (const char* name : {"title", "code", "line", "name", "shape", "size", "ink", "font", "emblem"}) {
        if (const TDesignField* f = FindDesignOption(name)) {
            // The value's form comes from the field's own text, else from its list of choices,
            // else the word VALUE.
            const std::string value = f->OptionValue ? f->OptionValue : f->Choices ? f->Choices() : "VALUE";
            s += HelpLine(std::string(name) + " " + value, f->Help ? f->Help : "");
        } else {
            // Names FindDesignOption does not know are taken as composed options.
            const TComposedOption& o = ComposedOption(name);
            s += HelpLine(std::string(name) + " " + o.Value, o.Help);
        }
    }
    return s + HelpLine("set FIELD=VALUE", "any design field, e.g. title.height=6, lines[0].offset=9") +
           "                         or title.arc=-115,115\n";
}

const std::string Help = BuildHelp();

}  // namespace

// Help is defined earlier in this file, so it is built before this pointer is taken, and as a
// static it keeps the text alive for the program's life.
const char* const SealOptionsHelp = Help.c_str();

void SealOptions::Add(CLI::App& parser) {
    // field(name) makes a callback that records the option's value under that short name, for
    // ApplyDesignField to apply later.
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
             // Splits at the first '=', so the value may hold more: "title.arc=-115,115" gives
             // field title.arc and value -115,115. An empty field name is refused.
             const std::size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0) throw UsageError("--set takes FIELD=VALUE, not '" + v + "'");
             fields.emplace_back(v.substr(0, eq), v.substr(eq + 1));
         }},
    };
    // trigger_on_parse runs the callback as each occurrence is parsed, so fields keeps the command
    // line's order across different options.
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
    // A design file, when given, replaces the preset entirely; nameOnly picks the name preset only
    // when no preset was named.
    TSealDesign design = !designFile.empty() ? ReadDesignFile(designFile) : LoadPreset(nameOnly ? "name" : preset);
    // Fields are applied in the order recorded, so a later option or --set overrides an earlier
    // one for the same field.
    for (const auto& [name, value] : fields) ApplyDesignField(design, name, value);
    return design;
}

}  // namespace cli
