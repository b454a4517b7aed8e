#include "seal/render/EmblemSource.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <string>

namespace {

// The pictures are built in under :/emblems/; the two-digit prefix of each
// file name ("07-map-of-china.svg") is its index, so name order is index order.
const QStringList& EmblemFiles() {
    static const QStringList files =
        QDir(QStringLiteral(":/emblems")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    return files;
}

bool InRange(int index) { return index >= 0 && index < EmblemCount; }

// Premultiplied ARGB, so that compositing on white is exact integer work.
QImage RenderEmblem(int index, int side) {
    const QStringList& files = EmblemFiles();
    const QString path = index < files.size() ? QStringLiteral(":/emblems/") + files[index] : QString();
    QSvgRenderer renderer(path);
    if (path.isEmpty() || !renderer.isValid())
        throw EInvalidGraphic("Emblem picture " + std::to_string(index) + " is missing or not valid");
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return image;
}

}  // namespace

QImage EmblemImage(int index) {
    if (!InRange(index)) return QImage();
    return RenderEmblem(index, EmblemSide);
}

TBitmap EmblemRaster(int index, int side) {
    if (!InRange(index) || side < 1) return TBitmap();
    const QImage image = RenderEmblem(index, side);
    TBitmap bitmap(side, side, TPixelFormat::pf24bit);  // white
    for (int y = 0; y < side; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < side; ++x, dst += 3) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            if (a == 0) continue;  // transparent: stays white
            // Premultiplied over white: channel + (255 - alpha). A red pixel
            // with any coverage at all ends short of pure white, so its
            // anti-aliased edge stays ink.
            dst[0] = static_cast<std::uint8_t>(qBlue(p) + 255 - a);
            dst[1] = static_cast<std::uint8_t>(qGreen(p) + 255 - a);
            dst[2] = static_cast<std::uint8_t>(qRed(p) + 255 - a);
        }
    }
    return bitmap;
}

std::string EmblemName(int index) {
    const QStringList& files = EmblemFiles();
    if (!InRange(index) || index >= files.size()) return {};
    QString name = QFileInfo(files[index]).completeBaseName();
    const int dash = name.indexOf(QLatin1Char('-'));
    if (dash >= 0) name = name.mid(dash + 1);
    return name.toStdString();
}

std::string EmblemSvgPath(int index) {
    const QStringList& files = EmblemFiles();
    if (!InRange(index) || index >= files.size()) return {};
    return (QStringLiteral(":/emblems/") + files[index]).toStdString();
}
