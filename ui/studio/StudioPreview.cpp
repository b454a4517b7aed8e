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

const QColor PaperColour(251, 249, 242);

QBrush CheckerBrush() {
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(255, 255, 255));
    QPainter p(&tile);
    p.fillRect(0, 0, 8, 8, QColor(214, 214, 214));
    p.fillRect(8, 8, 8, 8, QColor(214, 214, 214));
    return QBrush(tile);
}

}  // namespace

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

void TStudioPreview::SetSeal(QSizeF canvasMm, Renderer renderer) {
    canvasMm_ = canvasMm;
    renderer_ = std::move(renderer);
    picturePxPerMm_ = 0;
    UpdateScrollBars();
    viewport()->update();
}

double TStudioPreview::TruePxPerMm() const { return ScreenPxPerMm(screen(), calibration_); }

double TStudioPreview::FitZoom() const {
    const double px = TruePxPerMm();
    if (canvasMm_.isEmpty() || px <= 0) return 1;
    const QSize vp = viewport()->size();
    const double zx = (vp.width() - 2.0 * Margin) / (canvasMm_.width() * px);
    const double zy = (vp.height() - 2.0 * Margin) / (canvasMm_.height() * px);
    return std::clamp(std::min(zx, zy), 0.05, MaxZoom);
}

double TStudioPreview::Zoom() const { return fit_ ? FitZoom() : zoom_; }

void TStudioPreview::SetZoom(double zoom) {
    const double floor = std::min(FitZoom(), ZoomSteps[0]);
    zoom_ = std::clamp(zoom, floor, MaxZoom);
    fit_ = false;
    UpdateScrollBars();
    viewport()->update();
    emit ZoomChanged(zoom_);
}

void TStudioPreview::ZoomToFit() {
    fit_ = true;
    UpdateScrollBars();
    viewport()->update();
    emit ZoomChanged(Zoom());
}

void TStudioPreview::ZoomIn() {
    const double z = Zoom();
    for (double s : ZoomSteps)
        if (s > z * 1.001) return SetZoom(s);
    SetZoom(MaxZoom);
}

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

void TStudioPreview::SetRulersVisible(bool on) {
    const int t = on ? TStudioRuler::Thickness : 0;
    setViewportMargins(t, t, 0, 0);
    hRuler_->setVisible(on);
    vRuler_->setVisible(on);
    UpdateRulers();
}

bool TStudioPreview::RulersVisible() const { return !hRuler_->isHidden(); }

QRectF TStudioPreview::CanvasRect() const {
    const double px = TruePxPerMm() * Zoom();
    const double w = canvasMm_.width() * px, h = canvasMm_.height() * px;
    const QSize vp = viewport()->size();
    const double x = (w + 2 * Margin <= vp.width()) ? (vp.width() - w) / 2 : Margin - horizontalScrollBar()->value();
    const double y = (h + 2 * Margin <= vp.height()) ? (vp.height() - h) / 2 : Margin - verticalScrollBar()->value();
    // Whole device pixels, so the picture is drawn one to one and stays sharp.
    const double dpr = viewport()->devicePixelRatioF();
    return QRectF(std::round(x * dpr) / dpr, std::round(y * dpr) / dpr, w, h);
}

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

const QImage& TStudioPreview::Picture(double devicePxPerMm) {
    if (picturePxPerMm_ == devicePxPerMm && !picture_.isNull()) return picture_;
    picture_ = QImage();
    picturePxPerMm_ = devicePxPerMm;
    const double side = std::max(canvasMm_.width(), canvasMm_.height()) * devicePxPerMm;
    if (!renderer_ || canvasMm_.isEmpty() || side > MaxDeviceSide) return picture_;
    ++renders_;
    picture_ = renderer_(devicePxPerMm);
    // Set once here: setting it on a shared copy while painting would copy the pixels.
    picture_.setDevicePixelRatio(viewport()->devicePixelRatioF());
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
    const QRectF c = CanvasRect();
    const QImage& img = Picture(TruePxPerMm() * Zoom() * dpr);
    if (img.isNull()) return;
    p.drawImage(c.topLeft(), img);
}

void TStudioPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (fit_) emit ZoomChanged(Zoom());
}

void TStudioPreview::scrollContentsBy(int, int) {
    UpdateRulers();
    viewport()->update();
}

void TStudioPreview::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && CanvasRect().contains(event->position());
    pressAt_ = event->position().toPoint();
    QAbstractScrollArea::mousePressEvent(event);
}

void TStudioPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !DragData) return;
    if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = false;
    QMimeData* data = DragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (!picture_.isNull()) {
        QPixmap thumb = QPixmap::fromImage(picture_.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        drag->setPixmap(thumb);
        drag->setHotSpot(QPoint(thumb.width() / 2, thumb.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

void TStudioPreview::wheelEvent(QWheelEvent* event) {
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

void TStudioRuler::SetScale(double originPx, double pxPerMm) {
    origin_ = originPx;
    pxPerMm_ = pxPerMm;
    update();
}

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
    const double firstMm = std::floor((0 - origin_) / pxPerMm_ / minor) * minor;
    const double lastMm = (length - origin_) / pxPerMm_;
    const int t = Thickness;
    for (double mm = firstMm; mm <= lastMm; mm += minor) {
        const double at = origin_ + mm * pxPerMm_;
        const bool isLabel = std::fabs(std::remainder(mm, labelEvery)) < minor / 2;
        const bool isHalf = std::fabs(std::remainder(mm, half)) < minor / 2;
        const int tick = isLabel ? t - 4 : (isHalf ? t / 2 : t / 4);
        if (horizontal) p.drawLine(QPointF(at, t - tick), QPointF(at, t));
        else p.drawLine(QPointF(t - tick, at), QPointF(t, at));
        if (isLabel) {
            const QString text = QString::number(std::lround(mm));
            if (horizontal) {
                p.drawText(QPointF(at + 2, 10), text);
            } else {
                p.save();
                p.translate(10, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            }
        }
    }
}
