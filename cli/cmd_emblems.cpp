// sigilcraft-cli emblems: a contact sheet of the centre emblems for review,
// and their ink counts (the weight each gives the seal).
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/Stream.h"
#include "seal/render/EmblemSource.h"

namespace {

const char* const kHelp =
    "Options:\n"
    "  -o, --output FILE   contact sheet to write, .png or .bmp: every emblem in its\n"
    "                      own red on white with its index and name\n"
    "  --scale N           pixels per emblem pixel, 1..8 (2)\n"
    "  --counts            print, per emblem, its ink pixels (not pure white in\n"
    "                      the 92 x 92 raster) and how many of them are pure red\n"
    "At least one of -o and --counts is needed.\n";

// Emblems per row of the contact sheet.
constexpr int kColumns = 5;

struct InkCount {
    // PureRed is a subset of Ink: a pure red pixel is also not white.
    int Ink = 0, PureRed = 0;
};

// The raster is read as three bytes a pixel, blue first: (0, 0, 255) is pure red and counts in
// both fields, (255, 255, 255) in neither.
InkCount CountInk(const TBitmap& raster) {
    InkCount c;
    for (int y = 0; y < raster.Height(); ++y) {
        const std::uint8_t* p = raster.ScanLine(y);
        for (int x = 0; x < raster.Width(); ++x, p += 3) {
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            if (!white) ++c.Ink;
            if (p[0] == 0 && p[1] == 0 && p[2] == 255) ++c.PureRed;
        }
    }
    return c;
}

QImage ContactSheet(int scale) {
    // Cell sizes scale with --scale; at scale 2 the label strip is 14 + 8 = 22 pixels and the
    // padding 8 on each side.
    const int cell = EmblemSide * scale;
    const int label = 14 + 4 * scale;
    const int pad = 4 * scale;
    // Rows are rounded up: 25 emblems make (25 + 4) / 5 = 5 rows, a 26th would start a sixth.
    const int rows = (EmblemCount + kColumns - 1) / kColumns;
    QImage sheet(kColumns * (cell + 2 * pad), rows * (cell + label + 2 * pad), QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    QFont font;
    font.setPixelSize(5 + 3 * scale);
    p.setFont(font);
    for (int i = 0; i < EmblemCount; ++i) {
        // Emblem i sits in column i % 5 and row i / 5; for i = 7 that is column 2 of row 1.
        const int x = (i % kColumns) * (cell + 2 * pad) + pad;
        const int y = (i / kColumns) * (cell + label + 2 * pad) + pad;
        // The picture on white, as the render pass sees it; upscaled without
        // smoothing so that every pixel can be judged.
        p.fillRect(x, y, cell, cell, Qt::white);
        p.drawImage(QRect(x, y, cell, cell), EmblemImage(i));
        p.setPen(QColor(90, 90, 90));
        // The frame runs from x - 1 to x + cell, one pixel outside the cell on every side, so it
        // borders the emblem without covering it.
        p.drawRect(x - 1, y - 1, cell + 1, cell + 1);
        p.setPen(Qt::black);
        // The label goes in the strip under the cell, two pixels below it.
        p.drawText(QRect(x, y + cell + 2, cell, label - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(i) + QStringLiteral("  ") + QString::fromStdString(EmblemName(i)));
    }
    // Painting is ended before the image is returned and saved.
    p.end();
    return sheet;
}

struct EmblemsCall {
    std::string output, scaleText;
    bool scaleGiven = false, counts = false;
};

int Emblems(const EmblemsCall& c) {
    // The default scale of 2 stands unless --scale was given; the text is checked here so the
    // error quotes what was typed.
    int scale = 2;
    if (c.scaleGiven && (!TryStrToInt(c.scaleText, scale) || scale < 1 || scale > 8))
        throw cli::UsageError("--scale must be 1..8, not '" + c.scaleText + "'");
    const std::string& output = c.output;
    const bool counts = c.counts;
    if (output.empty() && !counts) throw cli::UsageError("nothing to do: give -o FILE or --counts");
    // An extension is only checked when a sheet is asked for; --counts alone writes no file.
    const std::string format = output.empty() ? std::string() : cli::OutputExtension(output, {"png", "bmp"});

    if (counts) {
        std::cout << "index   ink  pure-red  name\n";
        for (int i = 0; i < EmblemCount; ++i) {
            const InkCount c = CountInk(EmblemRaster(i));
            char line[64];
            // The widths 5, 5 and 9 line the numbers up under the header's index, ink and pure-red
            // columns.
            std::snprintf(line, sizeof line, "%5d %5d %9d  ", i, c.Ink, c.PureRed);
            std::cout << line << EmblemName(i) << "\n";
        }
    }
    if (!output.empty()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Qt is given the format name in capitals, "PNG" or "BMP".
        const QByteArray qtFormat = QByteArray::fromStdString(format).toUpper();
        if (!ContactSheet(scale).save(&buffer, qtFormat.constData()))
            throw EInvalidGraphic("Cannot encode the contact sheet as " + qtFormat.toStdString());
        // The encoded sheet is held whole in memory and only then written.
        WriteFileAtomically(output, bytes.constData(), bytes.size());
    }
    return 0;
}

cli::Action DefineEmblems(CLI::App& parser) {
    auto call = std::make_shared<EmblemsCall>();
    parser.add_option("-o,--output", call->output);
    // A callback rather than a bound int, so Emblems can tell an absent --scale from one given and
    // report the text as typed.
    parser.add_option_function<std::string>("--scale", [c = call.get()](const std::string& v) {
        c->scaleText = v;
        c->scaleGiven = true;
    });
    parser.add_flag("--counts", call->counts);
    return [call] { return Emblems(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("emblems", "emblems [--scale N] [--counts] -o FILE",
                  "Write a contact sheet of the 25 centre emblems (PNG), or list their ink counts.", kHelp,
                  DefineEmblems);
