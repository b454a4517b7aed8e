// sigilcraft-cli decode: one frame of a GIF file, decoded on its own (its own
// rectangle, nothing composited), written as a BMP file.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "gif/GifImage.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

int RunDecode(const std::vector<std::string>& args) {
    std::string file, out;
    int frame = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--output" || a == "--frame") {
            if (i + 1 >= args.size()) throw cli::UsageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--frame") {
                if (!TryStrToInt(v, frame) || frame < 0)
                    throw cli::UsageError("--frame wants a frame number from 0 on, not '" + v + "'");
            } else {
                out = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            throw cli::UsageError("unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            throw cli::UsageError("only one file, please");
        }
    }
    if (file.empty()) throw cli::UsageError("no GIF file given");
    if (out.empty()) throw cli::UsageError("no output file given (-o OUT.bmp)");

    TGIFImage image;
    image.LoadFromFile(file);
    if (frame >= image.Count())
        throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " does not exist: the file has " +
                                       std::to_string(image.Count()) + " frame" + (image.Count() == 1 ? "" : "s"));
    TGIFFrame* f = image.Frames(frame);
    TBitmap* bitmap = f->GetBitmap();
    if (bitmap->Empty()) throw EInvalidGraphicOperation("Frame " + std::to_string(frame) + " has no pixels");
    TMemoryStream bmp;
    bitmap->SaveToStream(bmp);
    WriteFileAtomically(out, bmp.Memory(), bmp.Size());
    if (f->Corrupted) std::cerr << "sigilcraft-cli: frame " << frame << " is damaged; undecoded pixels are index 0\n";
    return 0;
}

}  // namespace

SIGIL_CLI_COMMAND("decode", "decode FILE.gif -o OUT.bmp [--frame N]",
                  "Write one frame of a GIF file, decoded on its own, as a BMP file.",
                  "Options:\n  -o, --output OUT.bmp   the BMP file to write\n"
                  "  --frame N              frame number, from 0 (default 0)\n",
                  RunDecode);
