// Stamping a PDF from the studio: the document's pages shown through Qt's
// PDF module; the user picks a page and clicks where the seal's centre goes,
// or chooses the cross-page seal over a range of pages.
#pragma once
#include <QDialog>
#include <QImage>
#include <QPointF>
#include <functional>
#include <vector>

#include "stamp/PdfStamp.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPushButton;
class QRadioButton;
class QSpinBox;

// One page, scaled to fit, with the seal drawn where it will go.
class TStampPageView : public QWidget {
    Q_OBJECT
public:
    explicit TStampPageView(QWidget* parent = nullptr);
    void SetPage(const QImage& page, QSizeF pageMm);
    // The seal as it will appear (ink on transparent), its size in mm.
    void SetSeal(const QImage& seal, QSizeF sealMm);
    // The seal's centre in mm from the page's top-left, turned clockwise.
    void SetMark(QPointF centreMm, double rotateDeg);
    // The cross-page seal: strip index of count (none when outside 0..count-1)
    // against the right edge, its centre yMm from the top.
    void SetStrip(int index, int count, double yMm);
    // Page millimetres under a widget point.
    QPointF ToMm(QPointF widgetPoint) const;
    QPointF FromMm(QPointF mm) const;

signals:
    void Clicked(QPointF mm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF PageRect() const;
    QImage page_, seal_;
    QSizeF pageMm_, sealMm_;
    QPointF mark_;
    bool across_ = false;
    int strip_ = 0, strips_ = 1;
    double rotate_ = 0;
};

class TStampDialog : public QDialog {
    Q_OBJECT
public:
    // The seal as a picture for the page view, and its size in mm.
    TStampDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm);
    ~TStampDialog() override;

    // False (with the reason in Error()) when Qt cannot show the document.
    bool Loaded() const;
    QString Error() const { return error_; }
    int PageCount() const;
    // A page's displayed size in mm, as stamping sees it (its /UserUnit
    // included); empty for no such page.
    QSizeF PageMm(int index) const;

    // What the controls ask for.
    TStampJob Job() const;
    QString OutputFile() const;
    bool InPlace() const;

    QSpinBox* Page;
    TStampPageView* View;
    QRadioButton *AtPoint, *Across;
    QDoubleSpinBox *X, *Y, *Rotate;
    QSpinBox *FirstPage, *LastPage;
    QLineEdit* Output;
    QPushButton* BrowseButton;
    QCheckBox* InPlaceBox;
    QLabel* PageLabel;

    std::function<QString(const QString& suggested)> Browse;

private:
    void ShowPage();
    void UpdateMark();
    void UpdateMode();

    QString file_;
    std::vector<TPdfPageSize> pageMm_;
    QString error_;
    QPdfDocument* doc_;
};
