/*
 * Shows a seal at its true physical size inside a scroll area, with zoom, millimetre rulers and
 * drag-out. ScreenPxPerMm turns the screen's resolution and the calibration into logical pixels
 * per millimetre, and the zoom multiplies that. CanvasRect places the canvas: centred when it
 * fits, otherwise offset by the scroll bar values. VisibleRegion clips that placement to the
 * viewport in device pixels, and Picture calls the Drawer only when that scale or region has
 * changed. Since CanvasRect reads the scroll bars, any change to the seal, calibration or zoom
 * must refresh their ranges before repainting, and the rulers take their origin and scale from the
 * same rectangle.
 */
#include "ui/studio/StudioPreview.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Room around the seal when it is larger than the window.
constexpr int Margin = 24;
// Largest side drawn in device pixels, so that a typing slip in a size
// cannot ask for gigabytes.
constexpr double MaxDeviceSide = 12000;

// Background behind the seal when the checkerboard is off.
const QColor PaperColour(251, 249, 242);

// A 16 by 16 white tile with grey top-left and bottom-right quarters, so the brush repeats as a
// checkerboard of 8-pixel squares. It is rebuilt on every paint that uses it.
QBrush CheckerBrush() {
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(255, 255, 255));
    QPainter p(&tile);
    p.fillRect(0, 0, 8, 8, QColor(214, 214, 214));
    p.fillRect(8, 8, 8, 8, QColor(214, 214, 214));
    return QBrush(tile);
}

}  // namespace

// With no screen, 96 dots per inch is used. With 96 dpi and calibration 1 this gives 96 / 25.4 ≈
// 3.78 pixels a millimetre. A calibration outside the accepted range, or NaN, which fails both
// comparisons, counts as 1.
double ScreenPxPerMm(const QScreen* screen, double calibration) {
    double dpi = 96;
    if (screen) {
        // Monitors that report no size, or a nonsense one, leave the
        // logical resolution as the best guess.
        const double physical = screen->physicalDotsPerInch();
        dpi = (physical >= 50 && physical <= 600) ? physical : screen->logicalDotsPerInch();
    }
    return dpi / 25.4 * (calibration >= MinCalibration && calibration <= MaxCalibration ? calibration : 1);
}

// The viewport margins reserve the top and left strips for the rulers. The rulers are children of
// the scroll area, not of the viewport, and UpdateRulers moves them into those strips. The
// viewport is marked opaque because paintEvent fills all of it.
TStudioPreview::TStudioPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setViewportMargins(TStudioRuler::Thickness, TStudioRuler::Thickness, 0, 0);
    hRuler_ = new TStudioRuler(Qt::Horizontal, this);
    vRuler_ = new TStudioRuler(Qt::Vertical, this);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

// Zeroing picturePxPerMm_ makes Picture call the new drawer even when the scale and region match
// the cached picture. The scroll ranges follow the new canvas size.
void TStudioPreview::SetSeal(QSizeF canvasMm, Drawer drawer) {
    canvasMm_ = canvasMm;
    drawer_ = std::move(drawer);
    picturePxPerMm_ = 0;
    UpdateScrollBars();
    viewport()->update();
}

double TStudioPreview::TruePxPerMm() const { return ScreenPxPerMm(screen(), calibration_); }

// The zoom at which the canvas plus Margin on each side fits in both directions. With a 600×400
// viewport, a 40×40 mm canvas and 3.78 px/mm: zx = 552/151.2 ≈ 3.65 and zy = 352/151.2 ≈ 2.33, so
// the result is 2.33. A viewport narrower than two margins gives a negative value, which the clamp
// raises to 0.05.
double TStudioPreview::FitZoom() const {
    const double px = TruePxPerMm();
    if (canvasMm_.isEmpty() || px <= 0) return 1;
    const QSize vp = viewport()->size();
    const double zx = (vp.width() - 2.0 * Margin) / (canvasMm_.width() * px);
    const double zy = (vp.height() - 2.0 * Margin) / (canvasMm_.height() * px);
    return std::clamp(std::min(zx, zy), 0.05, MaxZoom);
}

// In fit mode the zoom is recomputed from the current viewport on every call, so resizing changes
// it.
double TStudioPreview::Zoom() const { return fit_ ? FitZoom() : zoom_; }

// Records which fraction of the canvas lies under the viewport's centre, then scrolls so that the
// same fraction sits there at the new zoom. The lower bound is the smaller of the fit zoom and the
// first step, so a zoom below 0.25 is reachable only when fit itself is lower.
void TStudioPreview::SetZoom(double zoom) {
    // The point of the seal at the middle of the view stays there.
    const QRectF before = CanvasRect();
    const QPointF middle = QRectF(viewport()->rect()).center();
    const double fx = before.width() > 0 ? std::clamp((middle.x() - before.left()) / before.width(), 0.0, 1.0) : 0.5;
    const double fy = before.height() > 0 ? std::clamp((middle.y() - before.top()) / before.height(), 0.0, 1.0) : 0.5;
    const double floor = std::min(FitZoom(), ZoomSteps[0]);
    zoom_ = std::clamp(zoom, floor, MaxZoom);
    fit_ = false;
    // The ranges must already match the new zoom, or the setValue calls below would be clamped to
    // the old ranges.
    UpdateScrollBars();
    const double px = TruePxPerMm() * zoom_;
    // In content coordinates the point lies at Margin + fx × canvas width. Subtracting the
    // viewport centre gives the scroll value. When the canvas fits, the range is 0, so the value
    // clamps to 0 and CanvasRect centres the canvas instead.
    horizontalScrollBar()->setValue(qRound(Margin + fx * canvasMm_.width() * px - middle.x()));
    verticalScrollBar()->setValue(qRound(Margin + fy * canvasMm_.height() * px - middle.y()));
    // Runs after the scroll values are set, so the ruler origins follow the new position.
    UpdateRulers();
    viewport()->update();
    emit ZoomChanged(zoom_);
}

// zoom_ is left untouched. Fit mode simply takes precedence in Zoom until a zoom is set again.
void TStudioPreview::ZoomToFit() {
    fit_ = true;
    UpdateScrollBars();
    viewport()->update();
    emit ZoomChanged(Zoom());
}

// Moves to the first step above the current zoom by more than 0.1%, so a zoom already on a step
// goes to the next one. Above the last step it goes to MaxZoom. From a fit zoom of 2.33, for
// example, the next step is 3.
void TStudioPreview::ZoomIn() {
    const double z = Zoom();
    for (double s : ZoomSteps)
        if (s > z * 1.001) return SetZoom(s);
    SetZoom(MaxZoom);
}

// Takes the largest step more than 0.1% below the current zoom. If there is none (next stays 0),
// or it is not above the fit zoom, fit mode is used. From 3 with a fit of 2.33, the candidate 2 is
// below fit, so the view fits.
void TStudioPreview::ZoomOut() {
    const double z = Zoom();
    const double fit = FitZoom();
    double next = 0;
    for (double s : ZoomSteps)
        if (s < z * 0.999) next = s;
    // Fit is the floor: stepping below it shows the whole seal.
    if (next <= fit) return ZoomToFit();
    SetZoom(next);
}

// The same range check as in ScreenPxPerMm. A new scale invalidates the cached picture and the
// scroll ranges.
void TStudioPreview::SetCalibration(double factor) {
    calibration_ = factor >= MinCalibration && factor <= MaxCalibration ? factor : 1;
    picturePxPerMm_ = 0;
    UpdateScrollBars();
    viewport()->update();
}

void TStudioPreview::SetCheckerboard(bool on) {
    checker_ = on;
    viewport()->update();
}

// Hidden rulers get zero margins, so the viewport takes the whole area.
void TStudioPreview::SetRulersVisible(bool on) {
    const int t = on ? TStudioRuler::Thickness : 0;
    setViewportMargins(t, t, 0, 0);
    hRuler_->setVisible(on);
    vRuler_->setVisible(on);
    UpdateRulers();
}

// isHidden reflects the setting even while the preview itself is not shown.
bool TStudioPreview::RulersVisible() const { return !hRuler_->isHidden(); }

// When the canvas plus margins fits, it is centred and the scroll value is ignored. Otherwise it
// starts Margin pixels into the scrolled content. With a 600-pixel-wide viewport and a 400-pixel
// canvas, x = 100.
QRectF TStudioPreview::CanvasRect() const {
    const double px = TruePxPerMm() * Zoom();
    const double w = canvasMm_.width() * px, h = canvasMm_.height() * px;
    const QSize vp = viewport()->size();
    const double x = (w + 2 * Margin <= vp.width()) ? (vp.width() - w) / 2 : Margin - horizontalScrollBar()->value();
    const double y = (h + 2 * Margin <= vp.height()) ? (vp.height() - h) / 2 : Margin - verticalScrollBar()->value();
    // Whole device pixels, so the picture is drawn one to one and stays sharp.
    const double dpr = viewport()->devicePixelRatioF();
    // Only the corner is snapped to device pixels. With a ratio of 1.5, x = 100.5 becomes 151
    // device pixels, about 100.667 logical. The size is left unrounded.
    return QRectF(std::round(x * dpr) / dpr, std::round(y * dpr) / dpr, w, h);
}

// The content size is the canvas rounded up plus a margin on each side. The range is how far that
// exceeds the viewport, and it is 0 when everything fits.
void TStudioPreview::UpdateScrollBars() {
    const double px = TruePxPerMm() * Zoom();
    const QSize vp = viewport()->size();
    const int w = static_cast<int>(std::ceil(canvasMm_.width() * px)) + 2 * Margin;
    const int h = static_cast<int>(std::ceil(canvasMm_.height() * px)) + 2 * Margin;
    horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    UpdateRulers();
}

// Rulers sit just above and just left of the viewport's geometry in scroll area coordinates. Their
// zero is the canvas centre in viewport coordinates.
void TStudioPreview::UpdateRulers() {
    const QRect vp = viewport()->geometry();
    const int t = TStudioRuler::Thickness;
    hRuler_->setGeometry(vp.left(), vp.top() - t, vp.width(), t);
    vRuler_->setGeometry(vp.left() - t, vp.top(), t, vp.height());
    const QRectF c = CanvasRect();
    const double px = TruePxPerMm() * Zoom();
    hRuler_->SetScale(c.center().x(), px);
    vRuler_->SetScale(c.center().y(), px);
}

// Places the canvas in device pixels, intersects it with the viewport, then moves the result back
// into canvas coordinates. A 2000-pixel canvas starting at device x = −300 in a 900-pixel view
// gives columns 300 to 1199.
QRect TStudioPreview::VisibleRegion(double devicePxPerMm) const {
    const double dpr = viewport()->devicePixelRatioF();
    const QRectF c = CanvasRect();
    // As the renderer sizes a whole canvas.
    const QSize canvas(static_cast<int>(std::ceil(canvasMm_.width() * devicePxPerMm - 1e-9)),
                       static_cast<int>(std::ceil(canvasMm_.height() * devicePxPerMm - 1e-9)));
    const QPoint at(qRound(c.left() * dpr), qRound(c.top() * dpr));
    const QRect view(0, 0, static_cast<int>(std::ceil(viewport()->width() * dpr)),
                     static_cast<int>(std::ceil(viewport()->height() * dpr)));
    return (QRect(at, canvas) & view).translated(-at);
}

// Returns the cached image only when both the scale and the region match and the image is not
// null.
const QImage& TStudioPreview::Picture(double devicePxPerMm, const QRect& region) {
    if (picturePxPerMm_ == devicePxPerMm && pictureRegion_ == region && !picture_.isNull()) return picture_;
    picturePxPerMm_ = devicePxPerMm;
    pictureRegion_ = region;
    const double side = std::max(canvasMm_.width(), canvasMm_.height()) * devicePxPerMm;
    // The cache keys are already stored, but the image is null, so the next call checks again
    // rather than hitting the cache.
    if (!drawer_ || canvasMm_.isEmpty() || side > MaxDeviceSide || region.isEmpty()) {
        picture_ = QImage();
        return picture_;
    }
    // Counts only real drawer runs, not cache hits or refusals.
    ++renders_;
    // Into the same pixels as last time when the part in view keeps its size.
    drawer_(picture_, region, devicePxPerMm);
    // Set here, not while painting: setting it on a shared copy would copy the pixels.
    if (!picture_.isNull()) picture_.setDevicePixelRatio(viewport()->devicePixelRatioF());
    return picture_;
}

void TStudioPreview::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    if (checker_) {
        p.fillRect(all, CheckerBrush());
    } else {
        p.fillRect(all, PaperColour);
    }
    const double dpr = viewport()->devicePixelRatioF();
    // Device pixels a millimetre, the scale the drawer and VisibleRegion work in.
    const double px = TruePxPerMm() * Zoom() * dpr;
    const QRect region = VisibleRegion(px);
    const QImage& img = Picture(px, region);
    if (img.isNull()) return;
    // The region's corner is in device pixels from the canvas corner, so it is divided by the
    // ratio before being added to the canvas position.
    p.drawImage(CanvasRect().topLeft() + QPointF(region.topLeft()) / dpr, img);
}

void TStudioPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // In fit mode a new viewport size means a new zoom, which listeners hear about here.
    if (fit_) emit ZoomChanged(Zoom());
}

// Nothing is scrolled pixel by pixel. CanvasRect reads the scroll values, so a full repaint moves
// the seal.
void TStudioPreview::scrollContentsBy(int, int) {
    UpdateRulers();
    viewport()->update();
}

void TStudioPreview::mousePressEvent(QMouseEvent* event) {
    // A drag can start only from a left press inside the canvas.
    pressed_ = event->button() == Qt::LeftButton && CanvasRect().contains(event->position());
    pressAt_ = event->position().toPoint();
    QAbstractScrollArea::mousePressEvent(event);
}

void TStudioPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !DragData) return;
    // Starts only once the pointer has moved the platform's drag distance, measured as a Manhattan
    // length.
    if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before DragData is asked for, so each press starts at most one drag, even if
    // DragData returns null.
    pressed_ = false;
    QMimeData* data = DragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The whole seal, small, whatever part of it is in view.
    QImage small;
    if (drawer_ && !canvasMm_.isEmpty()) {
        // Scales the whole canvas so its longer side is 96 pixels. A 40×30 mm seal gives 2.4 px/mm
        // and a 96×72 region.
        const double px = 96 / std::max(canvasMm_.width(), canvasMm_.height());
        drawer_(small, QRect(0, 0, qRound(canvasMm_.width() * px), qRound(canvasMm_.height() * px)), px);
    }
    if (!small.isNull()) {
        QPixmap thumb = QPixmap::fromImage(small);
        drag->setPixmap(thumb);
        drag->setHotSpot(QPoint(thumb.width() / 2, thumb.height() / 2));
    }
    // Copy is the only action offered. exec runs the drag to its end before returning.
    drag->exec(Qt::CopyAction);
}

void TStudioPreview::wheelEvent(QWheelEvent* event) {
    // Ctrl with the wheel moves one zoom step per event, whatever the size of the delta. Without
    // Ctrl the wheel scrolls as usual.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0) ZoomIn();
        else if (event->angleDelta().y() < 0) ZoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------- rulers

TStudioRuler::TStudioRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {}

// Called by UpdateRulers whenever the canvas moves or the zoom changes.
void TStudioRuler::SetScale(double originPx, double pxPerMm) {
    origin_ = originPx;
    pxPerMm_ = pxPerMm;
    update();
}

// At 3.78 px/mm the minor tick is 2 mm, since 1 mm gives only 3.78 px. Labels fall every 20 mm,
// since 10 mm gives only 37.8 px, and the longer halfway ticks every 10 mm.
void TStudioRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    p.setPen(palette().color(QPalette::Mid));
    if (horizontal) p.drawLine(0, height() - 1, width(), height() - 1);
    else p.drawLine(width() - 1, 0, width() - 1, height());
    // At most a tick every 4 pixels: a scale too small (or not a number)
    // to give that draws none.
    if (!(pxPerMm_ * 50 >= 4) || !std::isfinite(pxPerMm_)) return;
    // The finest tick that keeps ticks 4 pixels apart; labels at a round
    // number of millimetres at least 40 pixels apart, a longer tick halfway.
    double minor = 50;
    for (double m : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0})
        if (m * pxPerMm_ >= 4) {
            minor = m;
            break;
        }
    double labelEvery = 500;
    for (double m : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0})
        if (m * pxPerMm_ >= 40 && m >= minor * 2) {
            labelEvery = m;
            break;
        }
    const double half = labelEvery / 2;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // The first tick is a whole multiple of minor at or before the ruler's start, so ticks line up
    // with zero at the centre.
    const double firstMm = std::floor((0 - origin_) / pxPerMm_ / minor) * minor;
    const double lastMm = (length - origin_) / pxPerMm_;
    const int t = Thickness;
    for (double mm = firstMm; mm <= lastMm; mm += minor) {
        const double at = origin_ + mm * pxPerMm_;
        // A tolerance of half a minor step absorbs the error that builds up from adding minor
        // repeatedly.
        const bool isLabel = std::fabs(std::remainder(mm, labelEvery)) < minor / 2;
        const bool isHalf = std::fabs(std::remainder(mm, half)) < minor / 2;
        // With a thickness of 22, labelled ticks are 18 pixels, halfway ticks 11 and minor ticks
        // 5.
        const int tick = isLabel ? t - 4 : (isHalf ? t / 2 : t / 4);
        if (horizontal) p.drawLine(QPointF(at, t - tick), QPointF(at, t));
        else p.drawLine(QPointF(t - tick, at), QPointF(t, at));
        if (isLabel) {
            const QString text = QString::number(std::lround(mm));
            if (horizontal) {
                p.drawText(QPointF(at + 2, 10), text);
            } else {
                p.save();
                // Vertical labels are turned a quarter turn anticlockwise and read from bottom to
                // top beside their tick.
                p.translate(10, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            }
        }
    }
}
