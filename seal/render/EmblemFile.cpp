/*
 * Reads an emblem's picture, either built in or from a user's file. A built-in emblem is read from
 * its SVG path. A user file is read capped at FileBytes and then read by its suffix: an SVG has
 * its elements counted before it is turned into vector areas, and anything else is decoded as a
 * raster after its header size is checked, then reduced to ink alpha. Every refusal becomes an
 * EDesignError on "emblem.file". EmblemOutsideWarning separately tests a placed emblem's box
 * against the seal outline.
 */
#include "seal/render/EmblemFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/SealDesign.h"
#include "seal/render/EmblemSource.h"
#include "seal/render/SealLayout.h"
#include "seal/render/ShapeGeometry.h"

namespace {

[[noreturn]] void Refuse(const std::string& file, const std::string& why) {
    throw EDesignError("emblem.file", TMessageKind::EmblemUnreadable, {file, why});
}

// Elements are counted before the renderer sees the file: the renderer
// keeps every one in memory and the vector pass visits each.
void CheckSvgElements(const QByteArray& bytes, const std::string& file) {
    // A gzip-compressed SVG is left to the renderer, which inflates it.
    if (bytes.startsWith("\x1f\x8b")) return;
    QXmlStreamReader xml(bytes);
    int elements = 0;
    // Only start tags count, so a file with 50,001 elements is refused as soon as the last one is
    // read, before the rest is parsed.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && ++elements > EmblemCaps::SvgElements)
            Refuse(file, "more than " + std::to_string(EmblemCaps::SvgElements) + " SVG elements");
    }
    // Malformed XML stops the loop early; the parser's reason goes into the refusal.
    if (xml.hasError()) Refuse(file, "not an SVG picture (" + xml.errorString().toStdString() + ")");
}

QImage ReadRaster(const QByteArray& bytes, const std::string& file) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size is checked before any pixel is decoded.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) Refuse(file, "not a PNG or SVG picture");
    // Widened to 64 bits so a header claiming, say, 65536 x 65536 cannot overflow int; 3000 x 2000
    // = 6,000,000 is over the 4,194,304 cap and refused, reported as 4 megapixels.
    if (static_cast<std::int64_t>(size.width()) * size.height() > EmblemCaps::Pixels)
        Refuse(file, std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                         " pixels; allowed at most " + std::to_string(EmblemCaps::Pixels >> 20) + " megapixels");
    QImage picture;
    if (!reader.read(&picture)) Refuse(file, "not a PNG or SVG picture (" + reader.errorString().toStdString() + ")");
    return picture;
}

// The picture as it shows on white: white is paper, any colour or darkness
// ink, a light tint light ink; the ink becomes the alpha of a black picture.
QImage InkOf(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage ink(argb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(ink.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            // Over white: each channel c*a + 255*(1-a).
            const int lightest = std::min({qRed(p), qGreen(p), qBlue(p)});
            // The lightest channel composited over white becomes the paper level. Opaque white
            // gives 255 and so alpha 0, and opaque black or pure red gives 0 and full ink.
            // Half-transparent black (a = 128) gives (255·127 + 127) / 255 = 127, which is alpha
            // 128.
            const int onWhite = (lightest * a + 255 * (255 - a) + 127) / 255;
            dst[x] = static_cast<QRgb>(255 - onWhite) << 24;
        }
    }
    return ink;
}

}  // namespace

std::shared_ptr<const TEmblemPicture> LoadEmblemPicture(const TPlacedEmblem& e) {
    auto picture = std::make_shared<TEmblemPicture>();
    if (e.Kind == TEmblemKind::Builtin) {
        try {
            picture->Vectors = InkPictureFromSvg(QString::fromStdString(EmblemSvgPath(e.Index)));
        } catch (const EInvalidGraphic&) {
            // The parse error is replaced by one naming the built-in index.
            throw EInvalidGraphic("Emblem picture " + std::to_string(e.Index) + " is missing or not valid");
        }
        return picture;
    }
    std::vector<std::uint8_t> data;
    try {
        data = ReadRegularFile(e.File, EmblemCaps::FileBytes);
    } catch (const EFOpenError& error) {
        // The file error's reason is used when it has one, its whole message otherwise.
        Refuse(e.File, error.Reason().empty() ? error.Message() : error.Reason());
    }
    return EmblemPictureFromData(
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())), e.File);
}

std::shared_ptr<const TEmblemPicture> EmblemPictureFromData(const QByteArray& bytes, const std::string& name) {
    auto picture = std::make_shared<TEmblemPicture>();
    // The suffix is compared case-insensitively: "logo.SVG" takes the vector path, "logo.png" or a
    // name without suffix the raster path.
    if (QFileInfo(QString::fromStdString(name)).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        CheckSvgElements(bytes, name);
        try {
            picture->Vectors = InkPictureFromSvgData(bytes);
        } catch (const EInvalidGraphic& e) {
            Refuse(name, e.Message());
        }
    } else {
        picture->Ink = InkOf(ReadRaster(bytes, name));
    }
    return picture;
}

std::optional<TMessage> EmblemOutsideWarning(const TSealLayout& l) {
    const TPlacedEmblem& e = l.Emblem;
    if (e.Kind == TEmblemKind::None || !(e.Size > 0)) return {};
    // a and b are the outline's half width and half height, and h is half the box's side; only the
    // four side midpoints are tested, not the corners.
    const double a = l.Width / 2, b = l.Height / 2, h = e.Size / 2;
    const QPointF sides[] = {{e.X - h, e.Y}, {e.X + h, e.Y}, {e.X, e.Y - h}, {e.X, e.Y + h}};
    // A hair of slack, so that a box drawn to touch the outline passes.
    constexpr double kSlack = 0.01;
    bool outside = false;
    // Once one point is outside, the || skips testing the rest.
    for (const QPointF& p : sides) {
        outside = outside || !ShapeGeometry(l.Shape).Inside(a + kSlack, b + kSlack, p.x(), p.y());
    }
    if (!outside) return {};
    auto mm = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    // Sizes print with two decimals: a 14 mm box at 16 mm below centre in a 42 mm round seal
    // reaches 23 mm > 21 and gives "14.00", "16.00", "42.00", "42.00".
    return TMessage(TMessageKind::EmblemOutside, {mm(e.Size), mm(e.Y), mm(l.Width), mm(l.Height)}, "emblem");
}
