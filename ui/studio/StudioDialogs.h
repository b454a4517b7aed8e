// The studio's small dialogs: export (file and resolution), calibration of
// true size, and where on the page to print.
#pragma once
#include <QDialog>
#include <functional>

#include "ui/studio/StudioEngine.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Output resolution offered for raster formats.
inline constexpr int DefaultExportDpi = 600;

class TExportDialog : public QDialog {
    Q_OBJECT
public:
    TExportDialog(QWidget* parent, TExportFormat format, const QString& fileName, int dpi);
    QString FileName() const;
    int Dpi() const;
    // The seal's canvas, to show the picture's size in pixels.
    void SetCanvasMm(QSizeF mm);

    // Asks for a file name from the Browse button; the window supplies it.
    std::function<QString(const QString& suggested)> Browse;

    QLineEdit* File;
    QPushButton* BrowseButton;
    QSpinBox* DpiBox;  // hidden for vector formats
    QLabel* SizeLabel;

private:
    void UpdateSize();
    TExportFormat format_;
    QSizeF canvasMm_;
};

// Draws a bar that should be 50 mm long; the user types what it measures.
class TCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double BarMm = 50;
    TCalibrationDialog(QWidget* parent, double pxPerMmUncalibrated, double factor);
    // The new factor: the old one times 50 / measured.
    double Factor() const;
    QDoubleSpinBox* Measured;
    QPushButton* Reset;

private:
    double pxPerMm_, factor_;
    bool reset_ = false;
};

// Where the seal's centre goes on a printed page, in mm from its top-left corner.
class TPlaceDialog : public QDialog {
    Q_OBJECT
public:
    TPlaceDialog(QWidget* parent, QSizeF pageMm, QPointF centreMm);
    QPointF CentreMm() const;
    QDoubleSpinBox *X, *Y;
};
