#include "seal/classic/SealCanvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "platform/Errors.h"
#include "seal/classic/BitmapImage.h"
#include "seal/classic/CellMetrics.h"
#include "seal/classic/SealSettings.h"

namespace {

QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// ---- TSealFont ---------------------------------------------------------------

TSealFont::TSealFont(int dpiY) : resolution_(dpiY) { Refresh(); }

void TSealFont::SetName(const std::string& name) {
    if (name.empty()) return;
    name_ = name;
    width_ = escapement_ = 0;
    Refresh();
}

void TSealFont::SetBold(bool bold) {
    bold_ = bold;
    width_ = escapement_ = 0;
    Refresh();
}

void TSealFont::SetSize(int points) {
    // Halves away from zero; a size typed far out of range saturates.
    const double em = std::round(static_cast<double>(points) * resolution_ / 72.0);
    height_ = -static_cast<int>(std::clamp(em, -2147483647.0, 2147483647.0));
    width_ = escapement_ = 0;
    Refresh();
}

int TSealFont::PixelHeight() const { return std::abs(height_); }

void TSealFont::Derive(int width, int escapement) {
    width_ = width;
    escapement_ = escapement;
}

void TSealFont::Refresh() {
    QFont f;
    if (!name_.empty()) f.setFamily(QString::fromStdString(name_));
    f.setBold(bold_);
    // An em of 0 pixels is kept as 1 for Qt's sake; such a font draws and
    // measures nothing (see TSealCanvas).
    f.setPixelSize(std::max(1, PixelHeight()));
    // The render pass smooths by its own filter; glyphs stay one colour.
    f.setStyleStrategy(QFont::NoAntialias);
    qfont_ = f;
    // Narrowed text asks for it at every glyph; the face, weight and em
    // height only change here.
    QFontMetricsF fm(qfont_);
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) sum += fm.horizontalAdvance(QChar(c));
    averageCharWidth_ = sum / 26.0;
}

double TSealFont::AverageCharWidth() const { return averageCharWidth_; }

double TSealFont::HorizontalScale() const {
    if (width_ == 0) return 1.0;
    double avg = AverageCharWidth();
    if (!(avg > 0)) return 1.0;
    return std::abs(static_cast<double>(width_)) / avg;
}

// ---- TSealCanvas -------------------------------------------------------------

struct TSealCanvas::Impl {
    QImage image;
    QPainter painter;
};

TSealCanvas::TSealCanvas(TBitmap& bitmap) : bitmap_(bitmap), impl_(std::make_unique<Impl>()) {
    if (bitmap_.PixelFormat() != TPixelFormat::pf24bit) bitmap_.SetPixelFormat(TPixelFormat::pf24bit);
    if (bitmap_.Width() > 0 && bitmap_.Height() > 0) {
        // Painted in place: the bitmap's top-down rows are B, G, R bytes.
        impl_->image = WritableBitmapImage(bitmap_);
        if (!impl_->painter.begin(&impl_->image))
            throw EOutOfResources("Cannot draw on a bitmap of " + std::to_string(bitmap_.Width()) + " x " +
                                  std::to_string(bitmap_.Height()) + " pixels");
        impl_->painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                          QPainter::SmoothPixmapTransform,
                                      false);
    }
}

TSealCanvas::~TSealCanvas() {
    if (impl_->painter.isActive()) impl_->painter.end();
}

void TSealCanvas::SetTransparentTextBackground() {
    if (impl_->painter.isActive()) impl_->painter.setBackgroundMode(Qt::TransparentMode);
}

void TSealCanvas::SetPen(TColor color, int width) {
    penColor_ = color;
    penWidth_ = width;
}

void TSealCanvas::Ellipse(const TRect& r) {
    // Drawn here rather than by QPainter: its aliased ellipse is off by a
    // pixel here and there, and a seal ring has to be exactly symmetric.
    // A pixel is inked when its centre lies in the band of the pen's width
    // centred on the ellipse, and made white when inside the band.
    if (bitmap_.Width() <= 0 || bitmap_.Height() <= 0) return;
    const double left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const double top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double ax = (right - left) / 2, ay = (bottom - top) / 2;
    const double half = penWidth_ / 2.0;
    const double ox = ax + half, oy = ay + half;  // outer edge of the pen
    const double ix = ax - half, iy = ay - half;  // inner edge
    if (ox <= 0 || oy <= 0) return;
    const QColor ink = ToQColor(penColor_);
    const std::uint8_t pen[3] = {static_cast<std::uint8_t>(ink.blue()), static_cast<std::uint8_t>(ink.green()),
                                 static_cast<std::uint8_t>(ink.red())};
    const std::uint8_t white[3] = {255, 255, 255};
    const int W = bitmap_.Width(), H = bitmap_.Height();
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - oy))),
              y1 = std::min(H - 1, static_cast<int>(std::ceil(cy + oy)));
    // Centres, half-axes and pixel centres are multiples of 1/4, so the
    // squared tests are exact and the ring comes out exactly symmetric. Each
    // row is found as spans: the test is made only near the edges.
    const bool hasInner = ix > 0 && iy > 0;
    const double ox2 = ox * ox, oy2 = oy * oy, ix2 = ix * ix, iy2 = iy * iy;
    const int mirror = static_cast<int>(2 * cx) - 1;  // pixel x mirrors to mirror - x
    auto paint = [&](std::uint8_t* row, int from, int to, const std::uint8_t* c) {
        from = std::max(from, 0);
        to = std::min(to, W - 1);
        if (from > to) return;
        if (c == white) {
            std::memset(row + 3 * from, 0xFF, static_cast<std::size_t>(to - from + 1) * 3);
            return;
        }
        for (std::uint8_t* p = row + 3 * from; from <= to; ++from, p += 3) {
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
    };
    // Rightmost pixel of the row inside the ellipse (a2, b2), or below the
    // middle when none is.
    auto rightEdge = [&](double dy2, double a2, double b2, double a) {
        const double u = 1.0 - dy2 / b2;
        if (u <= 0) return mirror / 2 - 1;
        int x = static_cast<int>(std::ceil(cx + a * std::sqrt(u))) + 1;
        const double limit = a2 * b2 - dy2 * a2;
        while (2 * x >= mirror) {
            const double dx = x + 0.5 - cx;
            if (dx * dx * b2 < limit) break;
            --x;
        }
        return x;
    };
    for (int y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - cy;
        const double dy2 = dy * dy;
        const int xr = rightEdge(dy2, ox2, oy2, ox);
        if (2 * xr < mirror) continue;
        const int xl = mirror - xr;
        std::uint8_t* row = bitmap_.ScanLine(y);
        const int xir = hasInner ? rightEdge(dy2, ix2, iy2, ix) : mirror / 2 - 1;
        if (2 * xir < mirror) {
            paint(row, xl, xr, pen);
            continue;
        }
        const int xil = mirror - xir;
        paint(row, xl, xil - 1, pen);
        paint(row, xil, xir, white);
        paint(row, xir + 1, xr, pen);
    }
}

void TSealCanvas::StretchDraw(const TRect& r, TBitmap& source) {
    // Raster painting writes straight to the rows, so the copy may go
    // around the painter.
    source.Draw(bitmap_, r);
}

void TSealCanvas::SetFont(const TSealFont& font) { font_ = font; }

TSize TSealCanvas::TextExtent(const std::string& text) {
    if (font_.PixelHeight() == 0 || text.empty()) return {};
    const QFont& f = font_.QtFont();
    QFontMetricsF fmf(f);
    double w = fmf.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return {RoundHalfUp(w * font_.HorizontalScale()), CellMetrics(f).Height};
}

void TSealCanvas::TextOut(int x, int y, const std::string& text) {
    if (!impl_->painter.isActive() || font_.PixelHeight() == 0 || text.empty()) return;
    QPainter& p = impl_->painter;
    const QFont& f = font_.QtFont();
    p.save();
    p.translate(x, y);
    // A whole turn more or less draws the same pixels.
    int tenths = (-font_.Escapement()) % 3600;
    if (tenths < 0) tenths += 3600;
    if (tenths != 0) p.rotate(tenths / 10.0);
    double sx = font_.HorizontalScale();
    if (sx != 1.0) p.scale(sx, 1.0);
    // Glyphs are filled as outlines: the glyph cache anti-aliases large and
    // turned glyphs whatever the font asks, an aliased fill never does.
    QPainterPath path;
    path.addText(QPointF(0, CellMetrics(f).Ascent), f,
                 QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    p.fillPath(path, ToQColor(font_.Color()));
    p.restore();
}
