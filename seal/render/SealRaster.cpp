#include "seal/render/SealRaster.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

#include "platform/Errors.h"
#include "seal/model/DesignFields.h"
#include "seal/render/AgedLook.h"
#include "seal/render/ShapeGeometry.h"
#include "seal/render/EmblemFile.h"

namespace {

constexpr double kMmPerInch = 25.4;


// The emblem in its box, keeping its proportions, centred. An SVG picture
// (every built-in one) is drawn as vectors: its areas, each filled in the
// ink at its strength, so that an SVG or PDF of the seal keeps it as
// outlines. A PNG's ink is drawn into the box at its own resolution and
// resampled smoothly.
void DrawEmblem(QPainter& painter, const TPlacedEmblem& e, const TEmblemPicture& picture, const QColor& ink) {
    const QSizeF natural = picture.Size();
    if (natural.isEmpty()) return;

    const double k = e.Size / std::max(natural.width(), natural.height());
    const QSizeF size(natural.width() * k, natural.height() * k);
    const QRectF box(QPointF(e.X - size.width() / 2, e.Y - size.height() / 2), size);
    painter.save();
    if (picture.Vectors) {
        painter.translate(box.topLeft());
        painter.scale(k, k);
        painter.setPen(Qt::NoPen);
        for (const TInkArea& a : picture.Vectors->Areas) {
            QColor c = ink;
            c.setAlphaF(ink.alphaF() * a.Strength);
            painter.fillPath(a.Path, c);
        }
    } else {
        QImage mask = picture.Ink;
        {
            QPainter p(&mask);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(mask.rect(), QColor(ink.red(), ink.green(), ink.blue()));
        }
        painter.drawImage(box, mask);
    }
    painter.restore();
}

// The glyph's outline in millimetres, where the layout placed it.
QPainterPath GlyphPath(const TPlacedGlyph& g, const TDesignFaces& faces) {
    const TGlyphShape shape = faces.Shape(g.Face, g.Char);
    if (shape.Outline.isEmpty() || !(shape.Advance > 0) || g.Width <= 0 || g.Height <= 0) return {};
    QTransform t;
    t.translate(g.X, g.Y);
    t.rotate(g.Rotation);
    t.scale(g.Width / shape.Advance, g.Height);
    t.translate(-shape.Advance / 2, -shape.MiddleY);
    return t.map(shape.Outline);
}

void DrawGlyph(QPainter& painter, const TPlacedGlyph& g, const TDesignFaces& faces, const QColor& ink) {
    const QPainterPath path = GlyphPath(g, faces);
    if (!path.isEmpty()) painter.fillPath(path, ink);
}

// 阴文: the ground inside the frame in ink, the name's characters cut out
// of it as paper; one path, so every writer (raster, SVG, PDF) shows holes.
void DrawCutOutName(QPainter& painter, const TSealLayout& l, const TDesignFaces& faces, const QColor& ink) {
    QPainterPath ground;
    ground.addRoundedRect(QRectF(-l.GroundWidth / 2, -l.GroundHeight / 2, l.GroundWidth, l.GroundHeight),
                          l.GroundCorner, l.GroundCorner);
    QPainterPath holes;
    holes.setFillRule(Qt::WindingFill);
    for (const TPlacedGlyph& g : l.Glyphs)
        if (g.Role == TGlyphRole::Name) holes.addPath(GlyphPath(g, faces));
    painter.fillPath(ground.subtracted(holes.simplified()), ink);
}

}  // namespace

void PaintSeal(QPainter& painter, const TSealLayout& l, const TDesignFaces& faces, const QColor& ink) {
    // Read before painting starts, so that a refusal leaves the painter as it was.
    std::shared_ptr<const TEmblemPicture> emblem;
    if (l.Emblem.Kind != TEmblemKind::None) emblem = l.Emblem.Picture ? l.Emblem.Picture : LoadEmblemPicture(l.Emblem);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (const TPlacedRing& r : l.Rings) {
        QPen pen(ink, r.StrokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(OutlinePath(r.Shape, r.Width, r.Height, r.CornerRadius), pen);
    }
    if (emblem) DrawEmblem(painter, l.Emblem, *emblem, ink);
    if (l.Intaglio) DrawCutOutName(painter, l, faces, ink);
    for (const TPlacedGlyph& g : l.Glyphs)
        if (!l.Intaglio || g.Role != TGlyphRole::Name) DrawGlyph(painter, g, faces, ink);
    painter.restore();
}

namespace {
std::string Num(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
}  // namespace

void CheckSealDpi(double dpi) {
    if (!(dpi >= MinSealDpi && dpi <= MaxSealDpi))
        throw EConvertError(TMessage(TMessageKind::DpiOutOfRange, {Num("%g", dpi), Num("%g", MinSealDpi), Num("%g", MaxSealDpi)}));
}

QSize SealCanvasSize(const TSealLayout& l, double dpi) {
    auto px = [&](double mm) { return static_cast<int>(std::ceil((mm + 2 * CanvasMarginMm) * dpi / kMmPerInch - 1e-9)); };
    return {px(l.Width), px(l.Height)};
}

namespace {

// The canvas's size at dpi; raises the errors RasterizeSeal names for a dpi
// out of range or a canvas too large.
QSize CheckedCanvasSize(const TSealLayout& l, double dpi) {
    CheckSealDpi(dpi);
    const QSize size = SealCanvasSize(l, dpi);
    if (static_cast<long long>(size.width()) * size.height() > MaxSealPixels) {
        // The highest whole DPI whose canvas fits, found from the area and
        // stepped down past rounding.
        const double areaMm = (l.Width + 2 * CanvasMarginMm) * (l.Height + 2 * CanvasMarginMm);
        double fit = std::floor(std::sqrt(MaxSealPixels / areaMm) * kMmPerInch);
        while (fit > MinSealDpi) {
            const QSize s = SealCanvasSize(l, fit);
            if (static_cast<long long>(s.width()) * s.height() <= MaxSealPixels) break;
            fit -= 1;
        }
        const QSize fitSize = SealCanvasSize(l, fit);
        throw EOutOfResources(TMessage(
            TMessageKind::PixelCap,
            {Num("%g", l.Width), Num("%g", l.Height), Num("%g", dpi), std::to_string(size.width()),
             std::to_string(size.height()), Num("%.1f", static_cast<double>(size.width()) * size.height() / 1e6),
             Num("%g", MaxSealPixels / 1e6), Num("%g", fit), std::to_string(std::max(fitSize.width(), fitSize.height()))}));
    }
    return size;
}

}  // namespace

// From this size on a canvas is mapped and filled in at once (glibc's
// calloc maps blocks this large too, but leaves each page to fault alone).
constexpr std::size_t kPopulatedCanvasBytes = 1 << 20;

struct TSealCanvas::TBlock {
    QRgb* Pixels = nullptr;
    std::size_t Capacity = 0;  // pixels
    std::size_t Mapped = 0;    // bytes, for memory of its own mapping
    bool Clear = false;        // every pixel still 0, as fresh pages are

    ~TBlock() {
        if (Mapped) munmap(Pixels, Mapped);
        else std::free(Pixels);
    }
};

namespace {

// Each image drawn in a block holds a reference to it until its last copy goes.
void ReleaseBlock(void* info) { delete static_cast<std::shared_ptr<TSealCanvas::TBlock>*>(info); }

}  // namespace

QImage TSealCanvas::Rasterize(const TSealLayout& l, const TDesignFaces& faces, double dpi) {
    const QSize size = CheckedCanvasSize(l, dpi);
    const auto pixels = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    // A block still held by an earlier image is left to it.
    std::shared_ptr<TBlock>* slot = nullptr;
    for (auto& b : blocks_)
        if (b && b.use_count() == 1 && b->Capacity >= pixels) slot = &b;
    if (!slot) {
        // The new block replaces what costs least to let go: an empty slot;
        // then a block an image holds (it stays that image's, but is lost
        // for reuse once the image goes); then the smaller free block.
        const auto cost = [](const std::shared_ptr<TBlock>& b) {
            return !b ? std::size_t(0) : b.use_count() > 1 ? std::size_t(1) : b->Capacity + 2;
        };
        slot = cost(blocks_[1]) < cost(blocks_[0]) ? &blocks_[1] : &blocks_[0];
        auto block = std::make_shared<TBlock>();
        // Fresh pages are zero already: transparent, with no pass to clear
        // them. A large canvas is mapped with its pages filled in at once:
        // every page is written before the file is made, and one call costs
        // less than a fault a page.
        const std::size_t bytes = std::max<std::size_t>(pixels, 1) * sizeof(QRgb);
        if (bytes >= kPopulatedCanvasBytes) {
            void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (m != MAP_FAILED) {
                block->Pixels = static_cast<QRgb*>(m);
                block->Mapped = bytes;
            }
        } else {
            block->Pixels = static_cast<QRgb*>(std::calloc(bytes, 1));
        }
        if (!block->Pixels)
            throw EOutOfResources("Cannot make a canvas of " + std::to_string(size.width()) + " x " +
                                  std::to_string(size.height()) + " pixels");
        block->Capacity = pixels;
        block->Clear = true;
        *slot = std::move(block);
    }
    TBlock& block = **slot;
    if (!block.Clear) std::fill_n(block.Pixels, pixels, QRgb(0));
    block.Clear = false;

    // One canvas from the first stroke to the file: the cover is painted
    // premultiplied, then turned into pure ink over its alpha in place.
    QImage canvas(reinterpret_cast<uchar*>(block.Pixels), size.width(), size.height(),
                  static_cast<qsizetype>(size.width()) * 4, QImage::Format_ARGB32_Premultiplied, ReleaseBlock,
                  new std::shared_ptr<TBlock>(*slot));
    const double pxPerMm = dpi / kMmPerInch;
    // The outline's top-left corner sits CanvasMarginMm in from the canvas's.
    const QPointF origin((l.Width / 2 + CanvasMarginMm) * pxPerMm, (l.Height / 2 + CanvasMarginMm) * pxPerMm);
    {
        QPainter painter(&canvas);
        painter.translate(origin);
        painter.scale(pxPerMm, pxPerMm);
        PaintSeal(painter, l, faces, Qt::black);
    }

    // Pure ink everywhere; the coverage painted above becomes the alpha.
    const TColor ink = ColorToRGB(l.Ink);
    const QRgb rgb = qRgb(GetRValue(ink), GetGValue(ink), GetBValue(ink)) & 0x00FFFFFF;
    QRgb* px = block.Pixels;
    for (std::size_t i = 0; i < pixels; ++i) {
        const QRgb a = px[i] & 0xFF000000u;
        px[i] = a ? rgb | a : kClearPixel;
    }
    canvas.reinterpretAsFormat(QImage::Format_ARGB32);
    const int dpm = static_cast<int>(std::lround(dpi / kMmPerInch * 1000));
    canvas.setDotsPerMeterX(dpm);
    canvas.setDotsPerMeterY(dpm);
    return canvas;
}

QImage RasterizeSeal(const TSealLayout& l, const TDesignFaces& faces, double dpi) {
    return TSealCanvas().Rasterize(l, faces, dpi);
}

void WhitenClearPixels(QImage& seal) {
    if (seal.format() != QImage::Format_ARGB32) return;
    for (int y = 0; y < seal.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(seal.scanLine(y));
        for (int x = 0; x < seal.width(); ++x)
            if (qAlpha(row[x]) == 0) row[x] = kClearPixel;
    }
}

QImage SealOnWhite(const QImage& seal) {
    QImage out(seal.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawImage(0, 0, seal);
    }
    out.setDotsPerMeterX(seal.dotsPerMeterX());
    out.setDotsPerMeterY(seal.dotsPerMeterY());
    return out;
}
