// The designer window: every control that sets the seal, the true-size
// preview, the save command and the link.
#pragma once
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "seal/classic/SealSettings.h"
#include "ui/classic/SavePictureDialog.h"
#include "ui/classic/SpinEdit.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TStudioWindow;

// The preview image: shows its picture at one logical pixel a pixel. On a
// screen of more device pixels it shows the sharp picture instead, drawn
// at the ratio it was made for, when it has one for that ratio.
class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(QWidget* parent = nullptr);
    // The seal at the screen's logical resolution: what is saved.
    TBitmap& Picture() { return picture_; }
    // The same seal at ratio device pixels a logical pixel (empty when the
    // screen has one device pixel a pixel).
    TBitmap& SharpPicture() { return sharp_; }
    double SharpRatio() const { return sharpRatio_; }
    void SetSharpRatio(double ratio) { sharpRatio_ = ratio; }
    // The picture as Qt sees it (a copy); null while the picture is empty.
    QImage PictureImage() const;
    // What the widget paints: the sharp picture with its ratio set, or the
    // picture at ratio 1; null when there is nothing to paint.
    QImage ShownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitmap picture_;
    TBitmap sharp_;
    double sharpRatio_ = 1.0;
};

// A label that acts as a link: blue, underlined, a hand over it.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Largest diameter the window draws while it is typed (the field clamps
// to 100 mm once it loses the focus); larger ones leave the preview empty.
inline constexpr int MaxPreviewDiameterMm = 300;

class TSigilFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSigilFrm(QWidget* parent = nullptr);
    ~TSigilFrm() override;

    // The web address the link opens and the caption it shows.
    static const QString LinkAddress;
    static const QString LinkCaption;
    // Opens an address on the desktop; tests replace it.
    static std::function<bool(const QUrl&)> OpenUrl;

    // Handlers.
    void FormCreate();
    void FormShow();
    void BtnOKClick();
    void SpinEdit3Change();
    void BtnSaveClick();
    void Button1Click();
    void Label18Click();
    // Opens the studio on the seal the controls hold now.
    void BtnMoreClick();

    // The settings as the controls hold them now.
    TSealSettings CurrentSettings() const;

    // Controls.
    QFrame* PnlBack;
    TPreviewImage* SignImg;
    QPushButton* BtnOK;
    TSpinEdit* EdtWordSpace;
    TSpinEdit* EdtCircleSpace;
    QLineEdit* EdtSignTitle;
    QLineEdit* EdtRider1;
    QLineEdit* EdtRider2;
    QComboBox* CombFont;
    QRadioButton* Red;
    QRadioButton* Blue;
    QRadioButton* Green;
    QRadioButton* Purple;
    TSpinEdit* EdtRider1Size;
    TSpinEdit* EdtRider2Size;
    TSpinEdit* EdtCenter;
    TSpinEdit* Title;
    QPushButton* BtnSave;
    QPushButton* BtnMore;
    TSpinEdit* EdtWordWidth;
    TSpinEdit* EdtRider1Width;
    TSpinEdit* EdtRider2Width;
    TSpinEdit* SpinEdit1;
    TSpinEdit* SpinEdit2;
    TSpinEdit* SpinEdit3;
    QPushButton* Button1;
    QComboBox* ComboBoxEx1;
    TLinkLabel* Label18;
    QFrame* Bevel1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10,
        *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label21, *Label22, *Label23;
    TSavePictureDialog* SaveDialog;
    // The studio the last 更多… opened, while it is open.
    QPointer<TStudioWindow> Studio;

    // Runs the number of render passes so far (tests count redraws).
    int RenderCount() const { return renderCount_; }

    // The seal values of the window: the screen's vertical pixels per inch
    // (taken when the window is made), the diameter as last applied, the
    // title's radius and the preview side that follow from them.
    int ScreenDpiY() const { return geometry_.DpiY; }
    int DiameterMm() const { return geometry_.DiameterMm; }
    int RadiusMm() const { return geometry_.RadiusMm; }
    int SealSidePx() const { return geometry_.SidePx; }
    const TSealGeometry& Geometry() const { return geometry_; }
    // Applies the diameter rule at the window's resolution.
    void SetDiameterMm(int mm);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PlacePreview();
    void Connect();
    void ReportMissingCharacters(const TSealSettings& settings);
    void RenderSharpPreview(const TSealSettings& settings);

    bool shown_ = false;
    int renderCount_ = 0;
    std::vector<std::string> missingReported_;
    TSealGeometry geometry_;
};

// The font list as the window fills it: "Default" and every family,
// names equal (ignoring case) to the one before skipped, sorted ignoring case.
QStringList FontListEntries(const QStringList& families);

// The window's one instance while it lives.
extern TSigilFrm* SigilFrm;
