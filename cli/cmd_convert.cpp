// sigilcraft-cli convert: a BMP or PNG picture to a one-frame GIF with a
// choice of colour reduction, the same bytes the designer saves.
#include <QByteArray>
#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/GifEncoder.h"
#include "palette/ColorReduce.h"
#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/PictureFormats.h"
#include "platform/Stream.h"

namespace {

// What convert reads and writes.
constexpr TPictureFormats kInputs{&BmpPictureFormat, &PngPictureFormat};
constexpr TPictureFormats kOutputs{&GifPictureFormat};

// The help text takes the GIF format's name from GifPictureFormat, so it always names the one
// entry of kOutputs; the method names below must match the keys of Methods() and the list in
// Convert's error message.
const std::string kHelp =
    std::string("Options:\n"
                "  -o, --output FILE      ") + GifPictureFormat.Name + " file to write (required)\n" +
    "  --method NAME          colour reduction for true-colour pictures:\n"
    "                         frequent (default), median-cut, levels784, levels666,\n"
    "                         mosaic or gray\n"
    "  --opaque               no transparent colour (by default the colour of the\n"
    "                         picture's bottom-left pixel is transparent)\n"
    "Input: BMP (1, 4, 8, 16, 24 or 32 bits) or PNG. A BMP of 1, 4 or 8 bits keeps\n"
    "its own palette and is not reduced. A PNG's transparent parts are laid on white.\n";

// Built on the first call and shared after that; the keys are the words --method accepts, each
// mapped to its reduction method.
const std::map<std::string, TReductionMethod>& Methods() {
    static const std::map<std::string, TReductionMethod> methods{
        {"frequent", rmFrequentColors}, {"median-cut", rmMedianCut}, {"levels784", rmLevels784},
        {"levels666", rmLevels666},     {"mosaic", rmChannelMosaic}, {"gray", rmGrayRamp},
    };
    return methods;
}

// A PNG as a 24-bit bitmap; transparency is laid on white.
void LoadPng(const std::string& name, const std::vector<std::uint8_t>& bytes, TBitmap& bmp) {
    // fromRawData wraps the vector's bytes without copying, so bytes must outlive data, buffer and
    // reader, which it does since all three are locals here.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // The size from the header is checked against the bitmap's limits
    // before any pixel is decoded.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > TBitmap::MaxSide || size.height() > TBitmap::MaxSide ||
                           static_cast<std::int64_t>(size.width()) * size.height() > TBitmap::MaxPixels))
        throw EInvalidGraphic("'" + name + "' is too large (" + std::to_string(size.width()) + " x " +
                              std::to_string(size.height()) + ")");
    // Qt's own cap (128 MB) would refuse pictures our limits allow: four
    // bytes a pixel of the largest bitmap, in megabytes.
    QImageReader::setAllocationLimit(static_cast<int>((TBitmap::MaxPixels * 4) >> 20));
    // The header check above is skipped when the reader reports no valid size; the decode then
    // runs under the allocation limit just set.
    QImage image = reader.read();
    if (image.isNull()) throw EInvalidGraphic("'" + name + "' is not a readable PNG picture");
    // Every source format is brought to ARGB32, so the loop below reads one QRgb per pixel
    // whatever the PNG's depth or palette.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Whatever the bitmap held is dropped before its format is set and it is sized to the picture.
    bmp.SetSize(0, 0);
    bmp.SetPixelFormat(TPixelFormat::pf24bit);
    bmp.SetSize(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = bmp.ScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = src[x];
            int a = qAlpha(p);
            // Composites over white with rounding: a = 255 gives c unchanged, a = 0 gives 255, and
            // c = 0 at a = 128 gives (0 + 255 * 127 + 127) / 255 = 127.
            auto over = [a](int c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
            // The 24-bit scanline is written blue, green, red.
            dst[3 * x] = over(qBlue(p));
            dst[3 * x + 1] = over(qGreen(p));
            dst[3 * x + 2] = over(qRed(p));
        }
    }
}

// Filled by the parser before Convert runs; inputs is a list so a second picture reaches Convert
// and is refused there with both names.
struct ConvertCall {
    std::vector<std::string> inputs;
    std::string output, methodName = "frequent";
    bool opaque = false;
};

int Convert(const ConvertCall& c) {
    // The count of inputs is checked first, then the output and its extension, then the method:
    // every usage error comes before the input is read.
    if (c.inputs.size() > 1)
        throw cli::UsageError("more than one input picture ('" + c.inputs[0] + "', '" + c.inputs[1] + "')");
    if (c.inputs.empty()) throw cli::UsageError("no input picture given");
    cli::RequireOutput(c.output);
    // The output's extension must be one of kOutputs'; the name it returns is not used here.
    cli::OutputExtension(c.output, PictureExtensions(kOutputs));
    const std::string& input = c.inputs[0];
    const std::string& output = c.output;
    const std::string& methodName = c.methodName;
    const bool opaque = c.opaque;
    auto method = Methods().find(methodName);
    if (method == Methods().end())
        throw cli::UsageError("unknown method '" + methodName +
                              "' (frequent, median-cut, levels784, levels666, mosaic or gray)");

    TMemoryStream file(cli::ReadInput(input));
    TBitmap picture;
    // The format is found from the file's bytes, not from the input's name.
    const TPictureFormat* format = PictureFormatOf(kInputs, file.Memory(), file.Bytes().size());
    if (format == &BmpPictureFormat)
        picture.LoadFromStream(file);
    else if (format == &PngPictureFormat)
        LoadPng(input, file.Bytes(), picture);
    else
        throw EInvalidGraphic("'" + input + "' is not a " + PictureFormatList(kInputs) + " picture");
    // Refusing an empty picture here means the image below has at least one row, so Height - 1 is
    // a valid row.
    if (picture.Empty()) throw EInvalidGraphic("'" + input + "' has no pixels");

    // A true-colour picture is reduced with the chosen method, an indexed
    // one kept as it is. The transparent colour is the bottom-left pixel's
    // after reduction, which is sure to be in the table.
    const TIndexedImage image = GifIndexedImage(picture, method->second);
    TGifEncodeOptions options;
    // Row Height - 1 at column 0 is the bottom-left pixel; with --opaque, Transparent keeps
    // TGifEncodeOptions' default.
    if (!opaque) options.Transparent = IndexedPixelColor(image, 0, image.Height - 1);
    TMemoryStream gif;
    EncodeGif(image, options, gif);
    // The whole GIF is built in memory first, so nothing is written if encoding fails.
    WriteFileAtomically(output, gif.Memory(), gif.Size());
    return 0;
}

cli::Action DefineConvert(CLI::App& parser) {
    // The options are bound to fields of a shared object, which the returned action keeps alive
    // until Convert runs after parsing.
    auto call = std::make_shared<ConvertCall>();
    parser.add_option("-o,--output", call->output);
    parser.add_option("--method", call->methodName);
    parser.add_flag("--opaque", call->opaque);
    parser.add_option("input", call->inputs);
    return [call] { return Convert(*call); };
}

}  // namespace

// Registers the command under its name with usage line, summary, help text and the function that
// defines its options.
SIGIL_CLI_COMMAND("convert", "convert IN -o OUT.gif [--method NAME] [--opaque]",
                  "Turn a " + PictureFormatList(kInputs) +
                      " picture into a one-frame GIF as the designer saves seals.",
                  kHelp, DefineConvert);
