// The studio's preview: the seal at true size on screen (from the screen's
// physical resolution and the user's calibration), zoomed from fit to 800%,
// with millimetre rulers, drawn at the device pixel ratio on paper or on a
// checkerboard, and dragged out as a picture file.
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
    // Draws the seal's canvas at the given device pixels a millimetre.
    using Renderer = std::function<QImage(double devicePxPerMm)>;

    explicit TStudioPreview(QWidget* parent = nullptr);

    // A new seal: its canvas size and how to draw it. Redraws.
    void SetSeal(QSizeF canvasMm, Renderer renderer);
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

    // The picture drawn last, at device pixels (tests look at it), and the
    // number of times the renderer ran.
    const QImage& LastPicture() const { return picture_; }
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
    const QImage& Picture(double devicePxPerMm);

    QSizeF canvasMm_;
    Renderer renderer_;
    QImage picture_;
    double picturePxPerMm_ = 0;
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
