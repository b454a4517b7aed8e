// sigilcraft-cli decode: one frame of a GIF file, decoded on its own (its own
// rectangle, nothing composited), written as a BMP file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/GifImage.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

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

    const std::string format = cli::OutputExtension(out, {"bmp", "png"});

    // Parsed without decoding: only the frame asked for gets pixels.
    TGIFImage image;
    {
        TMemoryStream input(cli::ReadInput(file));
        image.ParseGifData(input, input.Size(), false);
    }
    if (frame >= image.Count())
        throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " does not exist: the file has " +
                                       std::to_string(image.Count()) + " frame" + (image.Count() == 1 ? "" : "s"));
    TGIFFrame* f = image.Frames(frame);
    TBitmap* bitmap = f->GetBitmap();
    if (bitmap->Empty()) throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " has no pixels");
    TMemoryStream bmp;
    bitmap->SaveToStream(bmp);
    if (format == "png") {
        // Through Qt's BMP reader, which keeps a palette as a palette.
        QImage picture;
        if (!picture.loadFromData(bmp.Memory(), static_cast<int>(bmp.Size()), "BMP"))
            throw EInvalidGraphic("Cannot encode frame " + std::to_string(frame) + " as PNG");
        bmp.Clear();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            throw EInvalidGraphic("Cannot encode frame " + std::to_string(frame) + " as PNG");
        WriteFileAtomically(out, png.constData(), png.size());
    } else {
        WriteFileAtomically(out, bmp.Memory(), bmp.Size());
    }
    if (f->Corrupted) std::cerr << "sigilcraft-cli: frame " << frame << " is damaged; undecoded pixels are index 0\n";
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
                  "Write one frame of a GIF file, decoded on its own, as a BMP or PNG file.",
                  "Options:\n  -o, --output OUT.bmp   the file to write: .bmp or .png\n"
                  "  --frame N              frame number, from 0 (default 0)\n",
                  DefineDecode, "unknown option {}", "{} needs a value");
