// The studio's preview: the seal at true size on screen (from the screen's
// physical resolution and the user's calibration), zoomed from fit to 800%,
// with millimetre rulers, drawn at the device pixel ratio on paper or on a
// checkerboard, and dragged out as a picture file. Only the part of the
// seal in view is drawn, into a picture kept from one drawing to the next.
#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>
#include <functional>

class QMimeData;
class QScreen;
class TStudioRuler;

// Logical screen pixels a millimetre: the screen's physical resolution when
// it reports a plausible one, else its logical one, times the calibration.
double ScreenPxPerMm(const QScreen* screen, double calibration);

// Zoom factors the zoom commands step through (1 = true size).
inline constexpr double ZoomSteps[] = {0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8};
inline constexpr double MaxZoom = 8;
// The calibration factors accepted: a screen that far off is not measured.
inline constexpr double MinCalibration = 0.2;
inline constexpr double MaxCalibration = 5;

class TStudioPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Draws the part `region` of the seal's canvas (device pixels from its
    // top-left corner) at the given device pixels a millimetre into target,
    // premultiplied; target is reused when it has the region's size. A
    // part that cannot be drawn leaves target null.
    using Drawer = std::function<void(QImage& target, const QRect& region, double devicePxPerMm)>;

    explicit TStudioPreview(QWidget* parent = nullptr);

    // A new seal: its canvas size and how to draw it. Redraws.
    void SetSeal(QSizeF canvasMm, Drawer drawer);
    QSizeF CanvasMm() const { return canvasMm_; }

    // 1 = true size. Fit follows the window's size until a zoom is chosen.
    double Zoom() const;
    bool Fitting() const { return fit_; }
    void SetZoom(double zoom);
    void ZoomToFit();
    void ZoomIn();
    void ZoomOut();
    double FitZoom() const;

    // A factor outside MinCalibration..MaxCalibration (or not finite) is 1.
    void SetCalibration(double factor);
    double Calibration() const { return calibration_; }
    // Logical pixels a millimetre at true size on the preview's screen.
    double TruePxPerMm() const;

    void SetCheckerboard(bool on);
    bool Checkerboard() const { return checker_; }
    void SetRulersVisible(bool on);
    bool RulersVisible() const;

    // What dragging the seal out carries; none leaves the preview still.
    std::function<QMimeData*()> DragData;

    // The picture drawn last, at device pixels (tests look at it): the part
    // of the canvas in view, PictureRegion of it; and the number of times
    // the drawer ran.
    const QImage& LastPicture() const { return picture_; }
    QRect PictureRegion() const { return pictureRegion_; }
    int RenderCount() const { return renders_; }
    // Where the seal's canvas sits in the viewport, in logical pixels.
    QRectF CanvasRect() const;

signals:
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollBars();
    void UpdateRulers();
    // The part of the canvas in the viewport, in its device pixels at devicePxPerMm.
    QRect VisibleRegion(double devicePxPerMm) const;
    const QImage& Picture(double devicePxPerMm, const QRect& region);

    QSizeF canvasMm_;
    Drawer drawer_;
    QImage picture_;
    double picturePxPerMm_ = 0;  // 0: the picture is to be drawn again
    QRect pictureRegion_;
    int renders_ = 0;
    bool fit_ = true;
    double zoom_ = 1;
    double calibration_ = 1;
    bool checker_ = false;
    QPoint pressAt_;
    bool pressed_ = false;
    TStudioRuler* hRuler_;
    TStudioRuler* vRuler_;
};

// A millimetre ruler along one edge of the preview, zero at the seal's centre.
class TStudioRuler : public QWidget {
    Q_OBJECT
public:
    TStudioRuler(Qt::Orientation orientation, QWidget* parent);
    static constexpr int Thickness = 22;
    // The pixel (along the ruler) of the seal's centre and pixels a mm.
    void SetScale(double originPx, double pxPerMm);
    double OriginPx() const { return origin_; }
    double PxPerMm() const { return pxPerMm_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    double origin_ = 0;
    double pxPerMm_ = 1;
};
