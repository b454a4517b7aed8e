// sigilcraft-cli make: a seal from a preset or a design file, in
// millimetres, at print resolution.
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "cli/SealOptions.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/MessageText.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFormats.h"
#include "seal/render/SealJobs.h"
#include "seal/render/SealRaster.h"

namespace {

// Assembled on each call from the shared seal-option help and the list of seal formats.
std::string Help() {
    return std::string("Options:\n") + cli::SealOptionsHelp +
           "  --dpi N                resolution of the picture (600; 96 for a .gif)\n"
           "  --px N                 the picture's longer side in pixels, in place of --dpi\n"
           "  --strict               items that overlap or come within 1 mm, or characters\n"
           "                         narrower than half their height, are an error: exit 1,\n"
           "                         nothing written\n"
           "  --save-design OUT.json write the resulting design\n"
           "  --layout OUT.json      write the placed items (mm) as JSON\n"
           "  -o, --output FILE      .png (transparent, DPI recorded), .bmp or .jpg (on\n"
           "                         white, DPI recorded), .gif; or .svg or .pdf: vectors\n"
           "                         at true size, text as outlines;\n"
           "                         - for standard output, in the --format given\n"
           "  --format " + SealFormatList("", "|", "|") + "   the picture's format for -o - (png)\n"
           "Options override the design's fields, in the order given. Warnings (a face\n"
           "not installed, text compressed to fit) go to standard error.\n"
           "A GIF records no size: office programs place it at 96 pixels an inch, so a\n"
           ".gif is made at 96 DPI to land at true size; --dpi or --px changes that, with\n"
           "a warning.\n";
}

struct MakeCall {
    std::string output, saveDesign, layoutFile, format;
    cli::SealOptions seal;
    // Used only when dpiGiven is set; otherwise the job's own DPI stands.
    double dpi = DefaultSealDpi;
    bool dpiGiven = false;
    bool strict = false;
    // px and dpiGiven cannot both be set by the time Make has checked them.
    int px = 0;  // 0: from the DPI
};

// The DPI at which the canvas's longer side is exactly px pixels.
double DpiForPixels(const TPreparedSeal& seal, int px) {
    const double mm = std::max(seal.CanvasMm.width(), seal.CanvasMm.height());
    // dpi = px * 25.4 / mm: a 40 x 30 mm canvas at --px 1000 gives 1000 * 25.4 / 40 = 635 DPI.
    const double dpi = px * 25.4 / mm;
    // Written negated so that a result that is not a number also fails; a canvas of zero size
    // gives an infinite DPI, which fails the upper bound.
    if (!(dpi >= MinSealDpi && dpi <= MaxSealDpi)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "--px: %d pixels across %.2f mm is %.1f DPI; allowed %d to %d pixels", px, mm,
                      dpi, static_cast<int>(std::ceil(mm * MinSealDpi / 25.4)),
                      static_cast<int>(std::floor(mm * MaxSealDpi / 25.4)));
        throw cli::UsageError(buf);
    }
    return dpi;
}

void WriteToStdout(const std::vector<std::uint8_t>& bytes) {
    // A short write and a failed flush are both errors, with errno's text as the reason.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw EWriteError("Cannot write the picture to standard output", std::strerror(errno));
}

int Make(MakeCall& c) {
    // Any one of the three outputs is enough; each of them alone makes the job worth running.
    if (c.output.empty() && c.saveDesign.empty() && c.layoutFile.empty())
        throw cli::UsageError("no output given (-o FILE, --save-design FILE or --layout FILE)");
    // The format is checked before any work, so a wrong name costs nothing.
    const bool toStdout = c.output == "-";
    if (!c.format.empty() && !toStdout) throw cli::UsageError("--format is for -o -; a file's name gives its format");
    TMakeJob job;
    if (!c.output.empty())
        job.Format = SealFormatForPath(toStdout ? "seal." + (c.format.empty() ? std::string("png") : c.format) : c.output);
    // With no -o the job has no format, and the seal is not treated as vector.
    const bool vector = job.Format && SealFormatInfo(*job.Format).Vector;
    if (c.px && c.dpiGiven) throw cli::UsageError("give --dpi or --px, not both");
    if (c.px && vector) throw cli::UsageError("--px sets a picture's size; an .svg or .pdf is drawn at true size");
    job.Output = c.output;
    job.DesignFile = c.saveDesign;
    job.LayoutFile = c.layoutFile;
    job.WithDesign = !c.saveDesign.empty();
    job.WithLayout = !c.layoutFile.empty();
    job.Strict = c.strict;

    // The design is built from the options and prepared once; its warnings go to standard error
    // before anything is rendered.
    const auto seal = TPreparedSeal::Prepare(c.seal.Design(), TEmblemTrouble::Refuse);
    for (const TMessage& w : seal->Warnings) std::cerr << "sigilcraft-cli: warning: " << MessageText(w).toStdString() << "\n";
    // --px only counts when a picture is made; with neither option the job's DPI is left as
    // TMakeJob sets it.
    if (c.px && job.Format) job.Dpi = DpiForPixels(*seal, c.px);
    else if (c.dpiGiven) job.Dpi = c.dpi;
    // Every output is made before any is written, and they are written as
    // one: a failure leaves none of them, and no file replaced.
    const TMakeOutput made = RunMakeJob(*seal, job);
    for (const TMessage& w : made.Warnings) std::cerr << "sigilcraft-cli: warning: " << MessageText(w).toStdString() << "\n";
    WriteMakeOutputs(job, made);
    // The picture goes to standard output only after the other outputs are written.
    if (toStdout) WriteToStdout(made.Bytes);
    return 0;
}

double ParseDpi(const std::string& v) {
    bool ok = false;
    // Parsed as a double, so fractional resolutions are accepted; the negated range check also
    // refuses a value that is not a number.
    const double dpi = QString::fromStdString(v).toDouble(&ok);
    if (!ok || !(dpi >= MinSealDpi && dpi <= MaxSealDpi))
        throw cli::UsageError("--dpi: '" + v + "' is not a resolution from " + std::to_string(int(MinSealDpi)) +
                              " to " + std::to_string(int(MaxSealDpi)));
    return dpi;
}

int ParsePx(const std::string& v) {
    bool ok = false;
    // Anything that is not a whole number from 1 to 60000 is refused, including 0, which MakeCall
    // reserves for deriving the size from the DPI.
    const int px = QString::fromStdString(v).toInt(&ok);
    if (!ok || px < 1 || px > 60000) throw cli::UsageError("--px: '" + v + "' is not a number of pixels from 1 to 60000");
    return px;
}

cli::Action DefineMake(CLI::App& parser) {
    auto call = std::make_shared<MakeCall>();
    MakeCall& c = *call;
    c.seal.Add(parser);
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"-o,--output", [&](const std::string& v) { c.output = v; }},
        {"--save-design", [&](const std::string& v) { c.saveDesign = v; }},
        {"--layout", [&](const std::string& v) { c.layoutFile = v; }},
        {"--dpi", [&](const std::string& v) { c.dpi = ParseDpi(v); c.dpiGiven = true; }},
        {"--px", [&](const std::string& v) { c.px = ParsePx(v); }},
        {"--format",
         [&](const std::string& v) {
             const auto& known = SealFormats();
             // The format name is checked against the known seal formats at parse time, before
             // Make runs.
             if (std::none_of(known.begin(), known.end(), [&v](const TSealFormatInfo& f) { return f.Name == v; }))
                 throw cli::UsageError("--format: '" + v + "' is not one of " + SealFormatList("", ", ", ", "));
             c.format = v;
         }},
    };
    // Each option runs its callback as soon as it is parsed and on every repetition, so the last
    // of several wins and options interleave with the seal options in command-line order.
    for (const auto& [names, apply] : options)
        parser.add_option_function<std::string>(names, apply)
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    parser.add_flag("--strict", c.strict);
    // The action owns the shared MakeCall the callbacks above write into.
    return [call] { return Make(*call); };
}

}  // namespace

// Help() is called once, when the command is registered.
SIGIL_CLI_COMMAND("make", "make [--preset NAME | --design FILE.json] [options] -o FILE",
                  "Make a seal in millimetres from a preset or design file, at print resolution.", Help(),
                  DefineMake);
