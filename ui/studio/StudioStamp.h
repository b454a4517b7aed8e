// Stamping a PDF from the studio: the document's pages shown through Qt's
// PDF module; the user picks a page and clicks where the seal's centre goes,
// or chooses the cross-page seal over a range of pages.
#pragma once
#include <QDialog>
#include <QImage>
#include <QPointF>
#include <functional>
#include <vector>

#include "seal/model/SealDesign.h"
#include "stamp/PdfStamp.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QIODevice;
class QGroupBox;
class QVBoxLayout;
class QListWidget;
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
    // Seals placed before, drawn under the one being placed.
    struct TOther {
        QImage seal;
        QSizeF sealMm;
        QPointF centreMm;
        double rotateDeg = 0;
        int strip = -1, strips = 0;  // a strip of the cross-page seal when strips > 0
    };
    void SetOthers(std::vector<TOther> others);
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
    void Draw(QPainter& p, const QImage& seal, QSizeF sealMm, QPointF centre, double rotate, int strip,
              int strips) const;
    std::vector<TOther> others_;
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

    // A placement kept in the list: its own seal (the studio's, or a design
    // file's) and where it goes.
    struct TPlaced {
        QString designFile;  // empty: the studio's seal
        TSealDesign design;
        QImage image;
        QSizeF sealMm;
        bool across = false;
        int page = 1, firstPage = 1, lastPage = 1;
        double x = 0, y = 0, rotate = 0;
    };
    // The studio's own seal, for plans (saved inline) and the list.
    void SetOwnDesign(const TSealDesign& design);
    // The seal the controls place from now on: a design file's, or the
    // studio's for an empty name. Raises the reader's error when unreadable.
    void UseSeal(const QString& designFile);
    // Keeps the placement the controls show and starts a new one.
    void AddPlacement();
    // Everything Stamp puts on the document: the kept placements, and the
    // one in the controls unless it was just kept.
    std::vector<TPlaced> Placements() const;
    // The placements as a plan file that stamp --plan reads.
    void SavePlan(const QString& fileName) const;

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
    QComboBox* SealSource;
    QPushButton *OtherSealButton, *AddButton, *RemoveButton, *SavePlanButton;
    QListWidget* Placed;

    std::function<QString(const QString& suggested)> Browse;
    std::function<QString()> AskDesign, AskPlanName;

protected:
    // For signing: a signed document is shown rather than refused (a second
    // signer signs it), one seal goes at one point, and the output is the
    // signed copy. The controls of the signature go in Side(), above Output.
    struct TSigning {};
    TStampDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm, TSigning);
    QVBoxLayout* Side() const { return side_; }
    int SideIndexOfOutput() const;
    QDialogButtonBox* Buttons() const { return buttons_; }
    const QString& InputFile() const { return file_; }

private:
    void Build(const QImage& seal, QSizeF sealMm, bool signing);
    void ShowPage();
    void UpdateMark();
    void UpdateMode();
    TPlaced Current() const;
    void ShowPlaced();

    std::vector<TPlaced> placed_;
    bool currentKept_ = false;
    TSealDesign own_;
    QImage ownImage_, image_;
    QSizeF ownMm_, sealMm_;
    TSealDesign design_;  // the seal the controls place
    QString sealFile_;
    QString file_;
    std::vector<TPdfPageSize> pageMm_;
    QString error_;
    QPdfDocument* doc_;
    QIODevice* shownFrom_ = nullptr;  // what the page view shows, when not the file
    QVBoxLayout* side_ = nullptr;
    QGroupBox* output_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
