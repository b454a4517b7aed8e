#include "seal/SealCanvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/Errors.h"
#include "seal/SealSettings.h"

namespace {

QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// ---- TSealFont ---------------------------------------------------------------

TSealFont::TSealFont() : resolution_(ScreenDpiY()) { Refresh(); }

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
    height_ = -static_cast<int>(std::lround(static_cast<double>(points) * resolution_ / 72.0));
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
}

double TSealFont::AverageCharWidth() const {
    // Measuring 26 advances is cheap, but it runs for every glyph of every
    // pass; the result only depends on the face, weight and em height.
    using Key = std::tuple<QString, bool, int>;
    static std::map<Key, double> cache;
    Key key{qfont_.family(), bold_, PixelHeight()};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QFontMetricsF fm(qfont_);
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) sum += fm.horizontalAdvance(QChar(c));
    double avg = sum / 26.0;
    cache.emplace(key, avg);
    return avg;
}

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
        impl_->image = QImage(bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.RowBytes(),
                              QImage::Format_BGR888);
        if (!impl_->painter.begin(&impl_->image))
            throw EOutOfResources("Cannot draw on a bitmap of " + std::to_string(bitmap_.Width()) + " x " +
                                  std::to_string(bitmap_.Height()) + " pixels");
        impl_->painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                          QPainter::SmoothPixmapTransform,
                                      false);
        impl_->painter.setBrush(Qt::white);
    }
}

TSealCanvas::~TSealCanvas() {
    if (impl_->painter.isActive()) impl_->painter.end();
}

void TSealCanvas::SetTransparentTextBackground() {
    if (impl_->painter.isActive()) impl_->painter.setBackgroundMode(Qt::TransparentMode);
}

void TSealCanvas::SetPen(TColor color, int width) {
    if (!impl_->painter.isActive()) return;
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    impl_->painter.setPen(pen);
}

void TSealCanvas::Ellipse(const TRect& r) {
    if (!impl_->painter.isActive()) return;
    impl_->painter.setBrush(Qt::white);
    impl_->painter.drawEllipse(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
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
    QFontMetrics fm(f);
    QFontMetricsF fmf(f);
    double w = fmf.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return {RoundHalfUp(w * font_.HorizontalScale()), fm.ascent() + fm.descent()};
}

void TSealCanvas::TextOut(int x, int y, const std::string& text) {
    if (!impl_->painter.isActive() || font_.PixelHeight() == 0 || text.empty()) return;
    QPainter& p = impl_->painter;
    const QFont& f = font_.QtFont();
    p.save();
    p.translate(x, y);
    if (font_.Escapement() != 0) p.rotate(-font_.Escapement() / 10.0);
    double sx = font_.HorizontalScale();
    if (sx != 1.0) p.scale(sx, 1.0);
    // Glyphs are filled as outlines: the glyph cache anti-aliases large and
    // turned glyphs whatever the font asks, an aliased fill never does.
    QPainterPath path;
    path.addText(QPointF(0, QFontMetrics(f).ascent()), f,
                 QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    p.fillPath(path, ToQColor(font_.Color()));
    p.restore();
}
