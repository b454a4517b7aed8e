#include "seal/render/SealVector.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

#include "platform/Errors.h"
#include "seal/render/AgedLook.h"
#include "pdf/SealPage.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPtPerMm = 72 / kMmPerInch;

void CheckCanvas(const TVectorCanvas& c) {
    if (!(c.WidthMm > 0 && c.HeightMm > 0 && c.WidthMm < 10000 && c.HeightMm < 10000))
        throw EConvertError("A seal canvas must be larger than nothing and smaller than 10 m");
}

// The field, kept only near the ink: elsewhere it is plain white, which
// changes nothing and compresses to almost nothing in the file.
QImage MaskFor(const TVectorCanvas& c, const TSealDrawing& draw, const TDesignAged& aged) {
    const double pxPerMm = AgedMaskDpi / kMmPerInch;
    const int w = static_cast<int>(std::ceil(c.WidthMm * pxPerMm)), h = static_cast<int>(std::ceil(c.HeightMm * pxPerMm));
    QImage mask = AgedMask(aged, w, h, pxPerMm);
    QImage cover(w, h, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pxPerMm, pxPerMm);
        p.translate(c.WidthMm / 2, c.HeightMm / 2);
        draw(p);
    }
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && qAlpha(reinterpret_cast<const QRgb*>(cover.constScanLine(y))[x]);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) near = inked(x + dx, y + dy);
            if (!near) row[x] = 255;
        }
    }
    return mask;
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The mask as an SVG luminance mask: a white picture whose alpha is the
// field, which reads the same whether a viewer takes luminance in sRGB or
// in linear light.
std::string SvgMask(const TVectorCanvas& c, const TSealDrawing& draw, const TDesignAged& aged) {
    const QImage grey = MaskFor(c, draw, aged);
    QImage white(grey.size(), QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        const std::uint8_t* src = grey.constScanLine(y);
        QRgb* dst = reinterpret_cast<QRgb*>(white.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) dst[x] = qRgba(255, 255, 255, src[x]);
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    white.save(&buf, "PNG");
    const std::string w = Number(c.WidthMm), h = Number(c.HeightMm);
    return "<mask id=\"aged\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\">\n<image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," + png.toBase64().toStdString() +
           "\"/>\n</mask>\n";
}

// Text as XML character data: markup characters escaped, and characters
// XML 1.0 cannot hold at all (most control characters, U+FFFE, U+FFFF,
// half a surrogate pair) shown as U+FFFD.
std::string XmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (u == '&') out += QLatin1String("&amp;");
        else if (u == '<') out += QLatin1String("&lt;");
        else if (u == '>') out += QLatin1String("&gt;");
        else if (u == '"') out += QLatin1String("&quot;");
        else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
            out += QChar(0xFFFD);
        else out += c;
    }
    return out.toStdString();
}

// Qt's SVG writer copies the title into the file as it is; it is given a
// plain word and the escaped title is put in its place.
constexpr const char* kTitleMark = "SigilcraftTitleMark";

}  // namespace

std::string DrawingToSvg(const TVectorCanvas& c, const TSealDrawing& draw, const TDesignAged& aged,
                         const std::string& title) {
    CheckCanvas(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    {
        QSvgGenerator gen;
        gen.setOutputDevice(&buf);
        // A thousand units a millimetre, so that the written size in mm is
        // exact to a micrometre; drawing happens in the mm of the view box.
        gen.setResolution(static_cast<int>(1000 * kMmPerInch));
        gen.setSize(QSize(static_cast<int>(std::lround(c.WidthMm * 1000)),
                          static_cast<int>(std::lround(c.HeightMm * 1000))));
        gen.setViewBox(QRectF(0, 0, c.WidthMm, c.HeightMm));
        gen.setTitle(QString::fromLatin1(kTitleMark));
        gen.setDescription(QStringLiteral("Made with Sigilcraft"));
        QPainter p(&gen);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c.WidthMm / 2, c.HeightMm / 2);
        draw(p);
    }
    std::string svg = out.toStdString();
    const std::string mark = std::string("<title>") + kTitleMark + "</title>";
    const std::size_t at = svg.find(mark);
    if (at == std::string::npos) throw EInvalidGraphicOperation("The SVG writer's output has an unexpected form");
    svg.replace(at, mark.size(), "<title>" + XmlText(QString::fromStdString(title)) + "</title>");
    if (aged.Strength == 0) return svg;

    // Everything drawn goes under the mask.
    const std::size_t defsEnd = svg.find("</defs>");
    const std::size_t end = svg.rfind("</svg>");
    if (defsEnd == std::string::npos || end == std::string::npos || end < defsEnd)
        throw EInvalidGraphicOperation("The SVG writer's output has an unexpected form");
    const std::size_t body = svg.find('\n', defsEnd) + 1;
    svg.insert(end, "</g>\n");
    svg.insert(body, "<g mask=\"url(#aged)\">\n");
    svg.insert(defsEnd, SvgMask(c, draw, aged));
    return svg;
}

std::vector<std::uint8_t> DrawingToPdf(const TVectorCanvas& c, const TSealDrawing& draw, const TDesignAged& aged,
                                       const std::string& title) {
    CheckCanvas(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    constexpr int kResolution = 7200;  // device units an inch, for the painter only
    {
        QPdfWriter w(&buf);
        w.setCreator(QStringLiteral("Sigilcraft"));
        w.setTitle(QString::fromStdString(title));
        w.setResolution(kResolution);
        // Qt keeps page sizes in whole points; the page is made a little
        // larger here and cut to the exact size below.
        const QSizeF pt(std::ceil(c.WidthMm * kPtPerMm), std::ceil(c.HeightMm * kPtPerMm));
        const bool wide = pt.width() > pt.height();
        QPageLayout layout(QPageSize(wide ? pt.transposed() : pt, QPageSize::Point, QString(), QPageSize::ExactMatch),
                           wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        w.setPageLayout(layout);
        QPainter p(&w);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kResolution / kMmPerInch, kResolution / kMmPerInch);
        p.translate(c.WidthMm / 2, c.HeightMm / 2);
        draw(p);
    }
    std::vector<std::uint8_t> bytes(out.begin(), out.end());
    if (aged.Strength == 0) return FinishSealPage(bytes, c.WidthMm * kPtPerMm, c.HeightMm * kPtPerMm, nullptr);
    const QImage grey = MaskFor(c, draw, aged);
    TGreyMask mask{grey.width(), grey.height(), {}};
    mask.Pixels.reserve(static_cast<std::size_t>(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        mask.Pixels.insert(mask.Pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    return FinishSealPage(bytes, c.WidthMm * kPtPerMm, c.HeightMm * kPtPerMm, &mask);
}
