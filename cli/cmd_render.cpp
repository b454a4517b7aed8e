// sigilcraft-cli render: the seal through the window's render pass, to a file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/BitmapGif.h"
#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/Stream.h"
#include "platform/PictureFormats.h"
#include "seal/classic/BitmapImage.h"
#include "seal/render/EmblemSource.h"
#include "seal/render/FontResolve.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"
#include "seal/model/MessageText.h"

namespace {

// ---- output formats: the file extension picks the encoder ------------------

// The preview and the resolution it was drawn at.
using EncodeFn = std::function<std::vector<std::uint8_t>(TBitmap& preview, int dpi)>;

// Pairs a picture format with the function that turns the rendered preview into file bytes. The
// format's Extension is what the output path is matched against.
struct OutputFormat {
    const TPictureFormat* Format;
    EncodeFn Encode;
};

// Writes the raster as the bitmap's own stream form holds it; the dpi argument is ignored and no
// resolution is recorded.
std::vector<std::uint8_t> EncodeBmp(TBitmap& preview, int) {
    TMemoryStream stream;
    preview.SaveToStream(stream);
    return stream.Bytes();
}

std::vector<std::uint8_t> EncodePng(TBitmap& preview, int dpi) {
    QImage image = BitmapImage(preview);
    // The pHYs chunk, so that the file prints at the seal's size.
    const int perMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    // The QBuffer writes into bytes, so the encoded PNG stays in memory until it is copied into
    // the returned vector.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw EInvalidGraphic("Cannot encode the seal as PNG");
    return {bytes.begin(), bytes.end()};
}

// The save command's road: a new GIF image, the preview (marked
// transparent) assigned to it, the file built in memory.
std::vector<std::uint8_t> EncodeGif(TBitmap& preview, int) {
    // The preview is passed by reference, so marking it transparent changes the caller's bitmap
    // too, not only the GIF built from it.
    preview.SetTransparent(true);
    return BitmapGifBytes(preview);
}

// Add a format here to make render write it.
const std::vector<OutputFormat>& OutputFormats() {
    // A function-local static, built on the first call; FormatFor searches these entries in this
    // order.
    static const std::vector<OutputFormat> formats{
        {&BmpPictureFormat, EncodeBmp},
        {&PngPictureFormat, EncodePng},
        {&GifPictureFormat, EncodeGif},
    };
    return formats;
}

// Gathers every known extension so cli::OutputExtension can judge the path against them. The
// format whose Extension equals the result is returned.
const OutputFormat& FormatFor(const std::string& path) {
    std::vector<std::string> known;
    for (const auto& f : OutputFormats()) known.emplace_back(f.Format->Extension);
    const std::string ext = cli::OutputExtension(path, known);
    return *std::find_if(OutputFormats().begin(), OutputFormats().end(),
                         [&](const OutputFormat& f) { return ext == f.Format->Extension; });
}

// ---- options ---------------------------------------------------------------

const char* const kHelp =
    "Options (defaults are the window's):\n"
    "  -o, --output FILE      file to write: .bmp (the 24-bit preview raster), .png,\n"
    "                         or .gif (as the designer saves it)\n"
    "  --font NAME            type face (default: the first installed Song face;\n"
    "                         a face that is not installed is replaced by it,\n"
    "                         with a warning)\n"
    "  --color red|green|blue|purple   ink (red)\n"
    "  --emblem N             centre emblem 0..24, -1 for none (0)\n"
    "  --emblem-size PT       size of the star that sizes the emblem (44)\n"
    "  --diameter MM          seal diameter (40)\n"
    "  --title TEXT           title along the upper arc\n"
    "  --title-size PT        (22)\n"
    "  --word-width PX        title character width (6)\n"
    "  --word-space DEG       extra angle between title characters (12)\n"
    "  --circle-space PX      inset of the title from the ring (5)\n"
    "  --rider1 TEXT          first line below the emblem (empty)\n"
    "  --rider1-size PT       (9)\n"
    "  --rider1-width PX      character width, 0 for the face's own (6)\n"
    "  --rider1-shift PX      downward shift (0)\n"
    "  --rider2 TEXT          second line (专用章)\n"
    "  --rider2-size PT       (22)\n"
    "  --rider2-width PX      (10)\n"
    "  --rider2-shift PX      (10)\n"
    "  --dpi N                pixels per inch (96; 300 or 600 for print): the same\n"
    "                         seal with more pixels, every pixel value above\n"
    "                         scaled by N / 96; a PNG records N\n"
    "Numbers are used as typed, also outside the window's ranges; a value that\n"
    "is not an integer is an error.\n";

// Whole-number options: checked as integers, then held as text as the window does.
std::string IntegerText(const std::string& value) {
    // StrToInt is called only so that text which is not an integer fails here. Its result is
    // dropped, and the text is kept exactly as typed because the settings hold these values as
    // strings.
    StrToInt(value);
    return value;
}

// Everything the options set; the action renders it.
struct RenderCall {
    // Starts from TSealSettings' defaults, which the help calls the window's; each option
    // overwrites only the field it names.
    TSealSettings s;
    // The diameter stays out of the settings until Render, where it is also turned into a number
    // for the output geometry.
    std::string output, font, diameter = "40";
    // Tells an explicit --font apart from no --font at all. An explicit empty name skips face
    // resolution in Render and is used as given.
    bool fontGiven = false;
    // DefaultDpiY, whose value the help gives as 96.
    int dpi = DefaultDpiY;
};

int Render(RenderCall& c) {
    TSealSettings& s = c.s;
    std::string& font = c.font;
    // The output is checked first, then the dpi, then the extension, so a missing -o is the first
    // error reported.
    cli::RequireOutput(c.output);
    if (c.dpi < 1) throw cli::UsageError("--dpi must be at least 1");

    const OutputFormat& format = FormatFor(c.output);

    // A face that is not installed is replaced, with a warning; characters
    // no face has would come out as blanks or boxes, so they stop the run.
    if (!c.fontGiven || !font.empty()) {
        const TFaceChoice face = ResolveFace(c.fontGiven ? font : std::string());
        if (face.Substituted)
            std::cerr << "sigilcraft-cli: warning: " << MessageText(SubstitutionMessage(face)).toStdString() << "\n";
        font = face.Family;
    }
    // The title and both rider texts are joined and checked against the chosen face before
    // anything is drawn, so a missing glyph stops the run before any file is written.
    const std::vector<std::string> missing = MissingCharacters(s.SignTitle + s.Rider1Text + s.Rider2Text, font);
    if (!missing.empty()) throw EInvalidGraphic(MissingCharactersProblem(missing));
    s.FontName = font;
    // The settings receive the resolved face and the diameter only here, once every check above
    // has passed.
    s.DiameterMm = c.diameter;

    TBitmap preview;
    // Past 96 DPI the same seal, only sharper: its pixel quantities scale too.
    RenderSeal(s, OutputGeometry(StrToInt(c.diameter), c.dpi), preview);
    // A small diameter at a low dpi can leave the bitmap with no pixels; this is reported as an
    // error rather than written as an empty image.
    if (preview.Empty())
        throw EInvalidGraphic("Nothing to write: a seal of " + c.diameter + " mm at " + std::to_string(c.dpi) +
                              " DPI has no pixels");

    std::vector<std::uint8_t> bytes = format.Encode(preview, c.dpi);
    // The file is written only after encoding has fully succeeded, and it goes through
    // WriteFileAtomically.
    WriteFileAtomically(c.output, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return 0;
}

// The RenderCall is held in a shared_ptr, so the objects the option callbacks refer to stay alive
// until the returned action has run.
cli::Action DefineRender(CLI::App& parser) {
    auto call = std::make_shared<RenderCall>();
    RenderCall& c = *call;
    TSealSettings& s = c.s;
    // Each value is taken as it is met, so the first bad one is the one reported.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"-o,--output", [&](const std::string& v) { c.output = v; }},
        {"--font", [&](const std::string& v) { c.font = v; c.fontGiven = true; }},
        {"--color",
         [&](const std::string& v) {
             // InkByName gives clNone for any other name, which becomes a usage error listing the
             // four inks.
             TColor ink = InkByName(v);
             if (ink == clNone) throw cli::UsageError("unknown colour '" + v + "' (red, green, blue or purple)");
             s.SealColor = ink;
         }},
        {"--emblem",
         [&](const std::string& v) {
             s.EmblemIndex = StrToInt(v);
             // Valid values run from -1 (no emblem) to EmblemCount - 1. The index is stored before
             // it is checked.
             if (s.EmblemIndex < -1 || s.EmblemIndex >= EmblemCount)
                 throw cli::UsageError("--emblem must be -1.." + std::to_string(EmblemCount - 1) + ", not '" + v +
                                       "'");
         }},
        {"--emblem-size", [&](const std::string& v) { s.EmblemSize = IntegerText(v); }},
        {"--diameter", [&](const std::string& v) { c.diameter = IntegerText(v); }},
        {"--title", [&](const std::string& v) { s.SignTitle = v; }},
        {"--title-size", [&](const std::string& v) { s.TitleSize = IntegerText(v); }},
        {"--word-width", [&](const std::string& v) { s.WordWidth = IntegerText(v); }},
        {"--word-space", [&](const std::string& v) { s.WordSpace = IntegerText(v); }},
        {"--circle-space", [&](const std::string& v) { s.CircleSpace = IntegerText(v); }},
        {"--rider1", [&](const std::string& v) { s.Rider1Text = v; }},
        {"--rider1-size", [&](const std::string& v) { s.Rider1Size = IntegerText(v); }},
        {"--rider1-width", [&](const std::string& v) { s.Rider1Width = IntegerText(v); }},
        {"--rider1-shift", [&](const std::string& v) { s.Rider1Shift = IntegerText(v); }},
        {"--rider2", [&](const std::string& v) { s.Rider2Text = v; }},
        {"--rider2-size", [&](const std::string& v) { s.Rider2Size = IntegerText(v); }},
        {"--rider2-width", [&](const std::string& v) { s.Rider2Width = IntegerText(v); }},
        {"--rider2-shift", [&](const std::string& v) { s.Rider2Shift = IntegerText(v); }},
        {"--dpi", [&](const std::string& v) { c.dpi = StrToInt(v); }},
    };
    // Each names string, such as "-o,--output", gives CLI11 both the short and the long form.
    // Every option is registered as a string, so numbers are converted only inside the callbacks.
    for (const auto& [names, apply] : options) parser.add_option_function<std::string>(names, apply)->trigger_on_parse();
    // Rendering happens only when the returned action is called, after every option has been
    // applied.
    return [call] { return Render(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("render", "render [options] -o FILE",
                  "Draw the seal through the designer's render pass and write it to FILE.", kHelp, DefineRender);
