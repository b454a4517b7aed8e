// sigilcraft-cli make: a seal from a preset or a design file, in
// millimetres, at print resolution.
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    "  --dpi N                resolution of the picture (600; 96 for a .gif)\n"
    "  --px N                 the picture's longer side in pixels, in place of --dpi\n"
    "  --strict               items that overlap or come within 1 mm, or characters\n"
    "                         narrower than half their height, are an error: exit 1,\n"
    "                         nothing written\n"
    "  --save-design OUT.json write the resulting design\n"
    "  --layout OUT.json      write the placed items (mm) as JSON\n"
    "  -o, --output FILE      .png (transparent, DPI recorded), .bmp or .jpg (on\n"
    "                         white, DPI recorded), .gif; or .svg or .pdf: vectors\n"
    "                         at true size, text as outlines\n"
    "Options override the design's fields, in the order given. Warnings (a face\n"
    "not installed, text compressed to fit) go to standard error.\n"
    "A GIF records no size: office programs place it at 96 pixels an inch, so a\n"
    ".gif is made at 96 DPI to land at true size; --dpi or --px changes that, with\n"
    "a warning.\n";

struct MakeCall {
    std::string preset, designFile, output, saveDesign, layoutFile;
    bool presetGiven = false;
    std::vector<std::pair<std::string, std::string>> fields;  // in the order given
    int lines = 0;
    double dpi = DefaultSealDpi;
    bool dpiGiven = false;
    bool strict = false;
    int px = 0;  // 0: from the DPI
};

// Office programs place a picture that records no size at this many pixels an inch.
constexpr double kOfficeDpi = 96;

// The DPI at which the canvas's longer side is exactly px pixels.
double DpiForPixels(const TSealLayout& layout, int px) {
    const double mm = std::max(layout.Width, layout.Height) + 2 * CanvasMarginMm;
    const double dpi = px * 25.4 / mm;
    if (!(dpi >= MinSealDpi && dpi <= MaxSealDpi)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "--px: %d pixels across %.2f mm is %.1f DPI; allowed %d to %d pixels", px, mm,
                      dpi, static_cast<int>(std::ceil(mm * MinSealDpi / 25.4)),
                      static_cast<int>(std::floor(mm * MaxSealDpi / 25.4)));
        throw cli::UsageError(buf);
    }
    return dpi;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text.data(), static_cast<std::int64_t>(text.size()));
}

int Make(MakeCall& c) {
    if (c.output.empty() && c.saveDesign.empty() && c.layoutFile.empty())
        throw cli::UsageError("no output given (-o FILE, --save-design FILE or --layout FILE)");
    if (c.presetGiven && !c.designFile.empty()) throw cli::UsageError("give --preset or --design, not both");
    // The format is checked before any work, so a wrong name costs nothing.
    TSealFileFormat format = TSealFileFormat::Png;
    TSealVectorFormat vectorFormat = TSealVectorFormat::Svg;
    const bool vector = !c.output.empty() && SealVectorFormatFor(c.output, vectorFormat);
    if (!c.output.empty() && !vector) format = SealFileFormatFor(c.output);
    if (c.px && c.dpiGiven) throw cli::UsageError("give --dpi or --px, not both");
    if (c.px && vector) throw cli::UsageError("--px sets a picture's size; an .svg or .pdf is drawn at true size");

    TSealDesign design = c.designFile.empty() ? LoadPreset(c.preset) : cli::ReadDesignFile(c.designFile);
    for (const auto& [name, value] : c.fields) cli::ApplyDesignField(design, name, value);

    if (!c.strict && !c.saveDesign.empty()) WriteText(c.saveDesign, DesignToJsonText(design));
    const TDesignFaces faces(design);
    const TSealLayout layout = LayoutSeal(design, faces.Advance());
    for (const std::string& w : faces.Warnings()) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
    for (const std::string& w : layout.Warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
    if (c.strict && layout.Collides)
        throw EConvertError("--strict: the seal's items overlap or come too near (see the warnings); nothing written");
    if (c.strict && !c.saveDesign.empty()) WriteText(c.saveDesign, DesignToJsonText(design));
    if (!c.layoutFile.empty()) WriteText(c.layoutFile, LayoutToJsonText(layout, &faces));
    if (vector) {
        const std::string title = !design.Name.Text.empty() ? design.Name.Text : design.Title.Text;
        const std::vector<std::uint8_t> bytes =
            SealVectorBytes(layout, faces, design.Aged, vectorFormat, title.empty() ? "Seal" : title);
        WriteFileAtomically(c.output, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } else if (!c.output.empty()) {
        double dpi = c.dpi;
        if (c.px) dpi = DpiForPixels(layout, c.px);
        else if (format == TSealFileFormat::Gif && !c.dpiGiven) dpi = kOfficeDpi;
        if (format == TSealFileFormat::Gif && dpi != kOfficeDpi) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "a GIF records no size; office programs place this one at %.1f mm wide, not its true %.1f mm",
                          layout.Width * dpi / kOfficeDpi, layout.Width);
            std::cerr << "sigilcraft-cli: warning: " << buf << "\n";
        }
        QImage image = RasterizeSeal(layout, faces, dpi);
        ApplyAgedLook(image, design.Aged, dpi / 25.4);
        const std::vector<std::uint8_t> bytes = EncodeSeal(image, format);
        WriteFileAtomically(c.output, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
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

int ParsePx(const std::string& v) {
    bool ok = false;
    const int px = QString::fromStdString(v).toInt(&ok);
    if (!ok || px < 1 || px > 60000) throw cli::UsageError("--px: '" + v + "' is not a number of pixels from 1 to 60000");
    return px;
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
        {"--dpi", [&](const std::string& v) { c.dpi = ParseDpi(v); c.dpiGiven = true; }},
        {"--px", [&](const std::string& v) { c.px = ParsePx(v); }},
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
    parser.add_flag("--strict", c.strict);
    return [call] { return Make(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("make", "make [--preset NAME | --design FILE.json] [options] -o FILE",
                  "Make a seal in millimetres from a preset or design file, at print resolution.", kHelp,
                  DefineMake);
