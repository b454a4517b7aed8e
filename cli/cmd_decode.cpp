// sigilcraft-cli decode: one frame of a GIF file, decoded on its own (its own
// rectangle, nothing composited), written as a BMP file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstring>
#include <utility>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/GifDecoder.h"
#include "platform/BmpFormat.h"
#include "platform/Errors.h"
#include "platform/PictureFormats.h"
#include "platform/Stream.h"

namespace {

// What a frame is written as.
constexpr TPictureFormats kOutputs{&BmpPictureFormat, &PngPictureFormat};

// The frame as Qt holds a picture of its depth: 1 bit as a mono image, 4
// and 8 bits as 8-bit indexes, over the whole 1 << bits table. A two-colour
// table goes lighter entry first, its bits flipped to match, as Qt's own
// BMP reader has always handed it to the PNG writer: the PNG files stay the
// bytes they were.
QImage FrameQImage(const TIndexedImage& frame) {
    QImage picture(frame.Width, frame.Height, frame.BitsPerPixel == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (picture.isNull()) return picture;
    QList<QRgb> colors;
    const std::size_t entries = std::size_t(1) << frame.BitsPerPixel;
    for (std::size_t i = 0; i < entries; ++i) {
        const TRGBQuad q = i < frame.Palette.size() ? frame.Palette[i] : TRGBQuad{};
        colors.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    const bool flip = frame.BitsPerPixel == 1 && qGray(colors[0]) < qGray(colors[1]);
    if (flip) std::swap(colors[0], colors[1]);
    picture.setColorTable(colors);
    const std::size_t monoBytes = static_cast<std::size_t>(frame.Width + 7) / 8;
    for (int y = 0; y < frame.Height; ++y) {
        const std::uint8_t* row = frame.Row(y);
        uchar* to = picture.scanLine(y);
        if (frame.BitsPerPixel == 4) {
            for (int x = 0; x < frame.Width; ++x) to[x] = static_cast<uchar>(frame.IndexIn(row, x));
        } else if (flip) {
            for (std::size_t i = 0; i < monoBytes; ++i) to[i] = static_cast<uchar>(~row[i]);
        } else {
            std::memcpy(to, row, frame.BitsPerPixel == 1 ? monoBytes : static_cast<std::size_t>(frame.Width));
        }
    }
    return picture;
}

struct DecodeCall {
    std::vector<std::string> files;
    std::string out, frameText;
    bool frameGiven = false;
};

int Decode(const DecodeCall& c) {
    int frame = 0;
    if (c.frameGiven && (!TryStrToInt(c.frameText, frame) || frame < 0))
        throw cli::UsageError("--frame wants a frame number from 0 on, not '" + c.frameText + "'");
    if (c.files.size() > 1) throw cli::UsageError("only one file, please");
    if (c.files.empty()) throw cli::UsageError("no GIF file given");
    const std::string& file = c.files[0];
    const std::string& out = c.out;
    if (out.empty()) throw cli::UsageError("no output file given (-o OUT.bmp)");

    const std::string format = cli::OutputExtension(out, PictureExtensions(kOutputs));

    // Parsed without decoding: only the frame asked for gets pixels.
    const std::vector<std::uint8_t> input = cli::ReadInput(file);
    TGifDecoder decoder(input);
    const int count = decoder.FrameCount();
    if (frame >= count)
        throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " does not exist: the file has " +
                                       std::to_string(count) + " frame" + (count == 1 ? "" : "s"));
    const TGifFrameImage decoded = decoder.Frame(frame);
    const TIndexedImage& image = decoded.Image;
    if (image.Width == 0 || image.Height == 0)
        throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " has no pixels");
    if (format == PngPictureFormat.Extension) {
        // Indexed as it stands, so the PNG keeps the palette.
        const QImage picture = FrameQImage(image);
        if (picture.isNull()) throw EInvalidGraphic("Cannot encode frame " + std::to_string(frame) + " as PNG");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            throw EInvalidGraphic("Cannot encode frame " + std::to_string(frame) + " as PNG");
        WriteFileAtomically(out, png.constData(), png.size());
    } else {
        TMemoryStream bmp;
        WriteIndexedBmp(bmp, image);
        WriteFileAtomically(out, bmp.Memory(), bmp.Size());
    }
    if (decoded.Damaged) std::cerr << "sigilcraft-cli: frame " << frame << " is damaged; undecoded pixels are index 0\n";
    return 0;
}

cli::Action DefineDecode(CLI::App& parser) {
    auto call = std::make_shared<DecodeCall>();
    parser.add_option("-o,--output", call->out);
    parser.add_option_function<std::string>("--frame", [c = call.get()](const std::string& v) {
        c->frameText = v;
        c->frameGiven = true;
    });
    parser.add_option("file", call->files);
    return [call] { return Decode(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("decode", "decode FILE.gif -o OUT.bmp [--frame N]",
                  "Write one frame of a GIF file, decoded on its own, as a " + PictureFormatList(kOutputs) + " file.",
                  "Options:\n  -o, --output OUT.bmp   the file to write: " + PictureFormatList(kOutputs, true) +
                      "\n"
                      "  --frame N              frame number, from 0 (default 0)\n",
                  DefineDecode, "unknown option {}", "{} needs a value");
