/*
 * Turns a rendered seal into file bytes. PNG goes through the seal's own PNG writer. GIF is copied
 * into a 24-bit TBitmap and passed to the bitmap GIF writer. BMP and JPEG are first laid on white
 * with SealOnWhite and then saved through Qt's image writers. PlacedSizeWarning works out the
 * width an office program will show a GIF at when it was made at a DPI other than OfficeDpi.
 */
#include "seal/render/SealExport.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdio>
#include <cstring>

#include "gif/BitmapGif.h"
#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/Stream.h"
#include "seal/render/SealPng.h"
#include "seal/render/SealRaster.h"

namespace {

// Saves through QImage::save into an in-memory buffer. A save that fails raises EInvalidGraphic
// naming the format. A quality of -1 leaves the choice to Qt.
std::vector<std::uint8_t> QtEncode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) throw EInvalidGraphic(std::string("Cannot encode the seal as ") + format);
    return {bytes.begin(), bytes.end()};
}

// The seal on white as the window's 24-bit preview holds it: white is the
// transparent colour, anti-aliased edges are tints of the ink.
std::vector<std::uint8_t> EncodeGif(const QImage& seal) {
    const QImage white = SealOnWhite(seal);
    TBitmap bitmap(white.width(), white.height(), TPixelFormat::pf24bit);
    for (int y = 0; y < white.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(white.constScanLine(y));
        std::uint8_t* dst = bitmap.ScanLine(y);
        // Each bitmap row is written blue, green, red, three bytes a pixel, so dst steps by 3
        // while src steps by one QRgb.
        for (int x = 0; x < white.width(); ++x, dst += 3) {
            dst[0] = static_cast<std::uint8_t>(qBlue(src[x]));
            dst[1] = static_cast<std::uint8_t>(qGreen(src[x]));
            dst[2] = static_cast<std::uint8_t>(qRed(src[x]));
        }
    }
    bitmap.SetTransparent(true);
    return BitmapGifBytes(bitmap);
}

}  // namespace

std::vector<std::uint8_t> EncodeSeal(const QImage& seal, TSealFileFormat format) {
    switch (format) {
    case TSealFileFormat::Png: return SealPngBytes(seal);
    case TSealFileFormat::Gif: return EncodeGif(seal);
    // Converted to RGB888 so the file is written without an alpha channel.
    case TSealFileFormat::Bmp: return QtEncode(SealOnWhite(seal).convertToFormat(QImage::Format_RGB888), "BMP");
    // High quality: the default smears the ink's edges with ringing.
    case TSealFileFormat::Jpeg: return QtEncode(SealOnWhite(seal), "JPEG", 95);
    }
    return {};
}

std::optional<TMessage> PlacedSizeWarning(TSealFileFormat format, double dpi, double widthMm) {
    if (format != TSealFileFormat::Gif || dpi == OfficeDpi) return std::nullopt;
    auto mm = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", v);
        return std::string(buf);
    };
    // The placed width is widthMm scaled by dpi / OfficeDpi, e.g. 40 mm made at 300 DPI is placed
    // at 125.0 mm. The arguments are the placed width, then the true one.
    return TMessage(TMessageKind::GifPlacedSize, {mm(widthMm * dpi / OfficeDpi), mm(widthMm)});
}
