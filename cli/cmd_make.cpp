// sigilcraft-cli make: a seal from a preset or a design file, in
// millimetres, at print resolution.
#include <QString>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/render/AgedLook.h"
#include "seal/model/DesignJson.h"
#include "seal/render/LayoutJson.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealFiles.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealRaster.h"

namespace {

const char* const kHelp =
    "Options:\n"
    "  --preset NAME          start from a preset (default: company); see 'presets'\n"
    "  --design FILE.json     start from a design file instead\n"
    "  --title TEXT           title along the upper arc\n"
    "  --code TEXT            code along the lower arc (the 13-digit seal code)\n"
    "  --line TEXT            text of the next line (repeat for more lines)\n"
    "  --name TEXT            personal name seal (a rect shape); 之印 or 印 is added\n"
    "  --shape round|oval|rect\n"
    "  --size MM|WxH          diameter, or width x height in mm\n"
    "  --ink red|green|blue|purple|#RRGGBB\n"
    "  --font FACE            face of every text\n"
    "  --emblem none|0..24|FILE   centre emblem: built in, or an SVG or PNG file\n"
    "  --set FIELD=VALUE      any design field, e.g. title.height=6 or lines[0].offset=9\n"
    "  --dpi N                resolution of the picture (600)\n"
    "  --save-design OUT.json write the resulting design\n"
    "  --layout OUT.json      write the placed items (mm) as JSON\n"
    "  -o, --output FILE      .png (transparent, DPI recorded), .gif or .bmp; or\n"
    "                         .svg or .pdf: vectors at true size, text as outlines\n"
    "Options override the design's fields, in the order given. Warnings (a face\n"
    "not installed, text compressed to fit) go to standard error.\n";

struct MakeCall {
    std::string preset, designFile, output, saveDesign, layoutFile;
    bool presetGiven = false;
    std::vector<std::pair<std::string, std::string>> fields;  // in the order given
    int lines = 0;
    double dpi = DefaultSealDpi;
};

int Make(MakeCall& c) {
    if (c.output.empty() && c.saveDesign.empty() && c.layoutFile.empty())
        throw cli::UsageError("no output given (-o FILE, --save-design FILE or --layout FILE)");
    if (c.presetGiven && !c.designFile.empty()) throw cli::UsageError("give --preset or --design, not both");
    // The format is checked before any work, so a wrong name costs nothing.
    TSealFileFormat format = TSealFileFormat::Png;
    TSealVectorFormat vectorFormat = TSealVectorFormat::Svg;
    const bool vector = !c.output.empty() && SealVectorFormatFor(c.output, vectorFormat);
    if (!c.output.empty() && !vector) format = SealFileFormatFor(c.output);

    TSealDesign design = c.designFile.empty() ? LoadPreset(c.preset) : cli::ReadDesignFile(c.designFile);
    for (const auto& [name, value] : c.fields) cli::ApplyDesignField(design, name, value);

    // Every output is made before any is written, and they are written as
    // one: a failure leaves none of them, and no file replaced.
    TFileSet files;
    auto add = [&files](const std::string& path, const void* data, std::size_t size) {
        files.Add(path, data, static_cast<std::int64_t>(size));
    };
    std::string designText, layoutText;
    if (!c.saveDesign.empty()) designText = DesignToJsonText(design);
    const TDesignFaces faces(design);
    const TSealLayout layout = LayoutSeal(design, faces.Advance());
    for (const std::string& w : faces.Warnings()) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
    for (const std::string& w : layout.Warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
    if (!c.layoutFile.empty()) layoutText = LayoutToJsonText(layout, &faces);
    std::vector<std::uint8_t> bytes;
    if (vector) {
        const std::string title = !design.Name.Text.empty() ? design.Name.Text : design.Title.Text;
        bytes = SealVectorBytes(layout, faces, design.Aged, vectorFormat, title.empty() ? "Seal" : title);
    } else if (!c.output.empty()) {
        QImage image = RasterizeSeal(layout, faces, c.dpi);
        ApplyAgedLook(image, design.Aged, c.dpi / 25.4);
        bytes = EncodeSeal(image, format);
    }
    if (!c.saveDesign.empty()) add(c.saveDesign, designText.data(), designText.size());
    if (!c.layoutFile.empty()) add(c.layoutFile, layoutText.data(), layoutText.size());
    if (!c.output.empty()) add(c.output, bytes.data(), bytes.size());
    files.Commit();
    return 0;
}

double ParseDpi(const std::string& v) {
    bool ok = false;
    const double dpi = QString::fromStdString(v).toDouble(&ok);
    if (!ok || !(dpi >= MinSealDpi && dpi <= MaxSealDpi))
        throw cli::UsageError("--dpi: '" + v + "' is not a resolution from " + std::to_string(int(MinSealDpi)) +
                              " to " + std::to_string(int(MaxSealDpi)));
    return dpi;
}

cli::Action DefineMake(CLI::App& parser) {
    auto call = std::make_shared<MakeCall>();
    call->preset = "company";
    MakeCall& c = *call;
    auto field = [&c](const char* name) {
        return [&c, name](const std::string& v) { c.fields.emplace_back(name, v); };
    };
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"-o,--output", [&](const std::string& v) { c.output = v; }},
        {"--preset", [&](const std::string& v) { c.preset = v; c.presetGiven = true; }},
        {"--design", [&](const std::string& v) { c.designFile = v; }},
        {"--save-design", [&](const std::string& v) { c.saveDesign = v; }},
        {"--layout", [&](const std::string& v) { c.layoutFile = v; }},
        {"--dpi", [&](const std::string& v) { c.dpi = ParseDpi(v); }},
        {"--title", field("title")},
        {"--code", field("code")},
        {"--name", field("name")},
        {"--shape", field("shape")},
        {"--size", field("size")},
        {"--ink", field("ink")},
        {"--font", field("font")},
        {"--emblem", field("emblem")},
        {"--line", [&](const std::string& v) { c.fields.emplace_back("line" + std::to_string(++c.lines), v); }},
        {"--set",
         [&](const std::string& v) {
             const std::size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0) throw cli::UsageError("--set takes FIELD=VALUE, not '" + v + "'");
             c.fields.emplace_back(v.substr(0, eq), v.substr(eq + 1));
         }},
    };
    for (const auto& [names, apply] : options) {
        auto* o = parser.add_option_function<std::string>(names, apply)->trigger_on_parse();
        // Repeated options are each applied: the last one wins for plain
        // fields, --line and --set add.
        o->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    return [call] { return Make(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("make", "make [--preset NAME | --design FILE.json] [options] -o FILE",
                  "Make a seal in millimetres from a preset or design file, at print resolution.", kHelp,
                  DefineMake);
