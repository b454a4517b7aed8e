#include "ui/classic/SigilcraftUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <algorithm>

#include "gif/BitmapGif.h"
#include "seal/classic/BitmapImage.h"
#include "seal/classic/ClassicDesign.h"
#include "seal/render/EmblemSource.h"
#include "seal/render/FontResolve.h"
#include "seal/classic/RenderPass.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ErrorGuard.h"
#include "ui/classic/InformationBox.h"
#include "ui/studio/StudioWindow.h"
#include "seal/model/MessageText.h"

TSigilFrm* SigilFrm = nullptr;

const QString TSigilFrm::LinkAddress = QStringLiteral("https://sigilcraft.example.org/");
const QString TSigilFrm::LinkCaption = QStringLiteral("sigilcraft.example.org");
std::function<bool(const QUrl&)> TSigilFrm::OpenUrl = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

// ---------------------------------------------------------------- preview

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QImage TPreviewImage::PictureImage() const { return BitmapImage(picture_).copy(); }

QImage TPreviewImage::ShownImage() const {
    QImage sharp = BitmapImage(sharp_);
    if (!sharp.isNull() && sharpRatio_ == devicePixelRatioF()) {
        sharp.setDevicePixelRatio(sharpRatio_);
        return sharp;
    }
    return BitmapImage(picture_);
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    // One image pixel a device pixel: at the ratio it was made for, the
    // sharp picture covers the same logical square as the picture.
    const QImage view = ShownImage();
    if (view.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, view);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---------------------------------------------------------------- helpers

QStringList FontListEntries(const QStringList& families) {
    QStringList list{QStringLiteral("Default")};
    QString previous;
    for (const QString& f : families) {
        if (!previous.isNull() && f.compare(previous, Qt::CaseInsensitive) == 0) continue;
        list << f;
        previous = f;
    }
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

namespace {

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

TColor ToTColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

// The window's font: 宋体 at 12 pixels, a CJK Song or Sans face where it is
// not installed.
QFont WindowFont() {
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Droid Sans Fallback")});
    f.setPixelSize(12);
    return f;
}

template <class W>
W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  bool autoSize) {
    auto* l = Place(new QLabel(text, parent), left, top, width, height);
    if (autoSize) l->resize(l->sizeHint());
    return l;
}

TSpinEdit* MakeSpin(QWidget* parent, const TSpinRange& range, int value, int left, int top, int width,
                    int height) {
    auto* s = Place(new TSpinEdit(parent), left, top, width, height);
    s->SetMinValue(range.MinValue);
    s->SetMaxValue(range.MaxValue);
    s->setText(QString::number(value));
    return s;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& text, TColor ink, int left, int top, int width,
                        int height) {
    auto* r = Place(new QRadioButton(text, parent), left, top, width, height);
    QPalette pal = r->palette();
    pal.setColor(QPalette::WindowText, ToQColor(ink));
    pal.setColor(QPalette::ButtonText, ToQColor(ink));
    r->setPalette(pal);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- window

TSigilFrm::TSigilFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
    SigilFrm = this;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("砚舟IT乐园专用版电子印章生成器 by qiaomu305"));
    setWindowIcon(AppIcon());
    setFixedSize(691, 370);
    setFont(WindowFont());
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Button));
        setPalette(pal);
        setAutoFillBackground(true);
    }

    PnlBack = Place(new QFrame(this), 4, 6, 309, 307);
    PnlBack->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PnlBack->setLineWidth(1);
    {
        QPalette pal = PnlBack->palette();
        pal.setColor(QPalette::Window, Qt::white);
        PnlBack->setPalette(pal);
        PnlBack->setAutoFillBackground(true);
    }
    SignImg = Place(new TPreviewImage(PnlBack), 9, 8, 288, 289);

    BtnOK = Place(new QPushButton(QStringLiteral("生成印章"), this), 418, 297, 75, 25);
    BtnOK->setVisible(false);
    BtnOK->setFocusPolicy(Qt::NoFocus);

    EdtWordSpace = MakeSpin(this, WordSpaceRange, 12, 569, 201, 37, 21);
    EdtCircleSpace = MakeSpin(this, CircleSpaceRange, 5, 640, 201, 37, 21);
    EdtSignTitle = Place(new QLineEdit(QStringLiteral("预祝砚舟论坛改革圆满成功"), this), 378, 171, 299, 20);
    EdtRider1 = Place(new QLineEdit(this), 378, 232, 59, 21);
    EdtRider2 = Place(new QLineEdit(QStringLiteral("专用章"), this), 378, 264, 59, 21);
    CombFont = Place(new QComboBox(this), 377, 10, 300, 20);
    CombFont->setEditable(false);

    Red = MakeRadio(this, QStringLiteral("红色"), clRed, 385, 33, 43, 21);
    Blue = MakeRadio(this, QStringLiteral("蓝色"), clBlue, 509, 35, 48, 20);
    Green = MakeRadio(this, QStringLiteral("绿色"), clGreen, 447, 34, 44, 20);
    Purple = MakeRadio(this, QStringLiteral("紫色"), clPurple, 571, 36, 45, 20);
    Red->setChecked(true);

    EdtRider1Size = MakeSpin(this, RiderSizeRange, 9, 473, 232, 37, 21);
    EdtRider2Size = MakeSpin(this, RiderSizeRange, 22, 473, 264, 37, 21);
    EdtCenter = MakeSpin(this, EmblemSizeRange, 44, 576, 77, 52, 21);
    Title = MakeSpin(this, TitleSizeRange, 22, 422, 202, 37, 21);
    BtnSave = Place(new QPushButton(QStringLiteral("保存签章"), this), 511, 297, 75, 25);
    // In the free space left of 保存签章, same row and style.
    BtnMore = Place(new QPushButton(QStringLiteral("更多…"), this), 424, 297, 75, 25);
    EdtWordWidth = MakeSpin(this, WordWidthRange, 6, 495, 201, 37, 21);
    EdtRider1Width = MakeSpin(this, RiderWidthRange, 6, 554, 232, 37, 21);
    EdtRider2Width = MakeSpin(this, RiderWidthRange, 10, 554, 264, 37, 21);
    SpinEdit1 = MakeSpin(this, RiderShiftRange, 0, 640, 232, 37, 21);
    SpinEdit2 = MakeSpin(this, RiderShiftRange, 10, 640, 264, 37, 21);
    SpinEdit3 = MakeSpin(this, DiameterRange, 40, 577, 117, 52, 21);
    Button1 = Place(new QPushButton(QStringLiteral("关闭"), this), 598, 297, 75, 25);

    ComboBoxEx1 = Place(new QComboBox(this), 379, 64, 113, 98);
    {
        // The pictures are scaled to the box's own field so the closed box
        // shows the whole emblem, not a clipped one.
        QStyleOptionComboBox opt;
        opt.initFrom(ComboBoxEx1);
        opt.rect = ComboBoxEx1->rect();
        const QRect field =
            ComboBoxEx1->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, ComboBoxEx1);
        const int side = std::clamp(std::min(field.width(), field.height()), 16, static_cast<int>(EmblemSide));
        ComboBoxEx1->setIconSize(QSize(side, side));
    }
    ComboBoxEx1->setMaxVisibleItems(8);
    for (int i = 0; i < EmblemCount; ++i) {
        // Each item shows its emblem in its own red; one that cannot be
        // made shows blank here and reports itself when it is drawn.
        QImage img(EmblemSide, EmblemSide, QImage::Format_RGB32);
        img.fill(Qt::white);
        try {
            const TBitmap raster = EmblemRaster(i);
            if (const QImage view = BitmapImage(raster); !view.isNull()) img = view.copy();
        } catch (const std::exception&) {
        }
        ComboBoxEx1->addItem(QIcon(QPixmap::fromImage(img)), QString());
    }

    Label18 = Place(new TLinkLabel(LinkCaption, this), 523, 345, 131, 12);
    {
        QFont f = font();
        f.setUnderline(true);
        Label18->setFont(f);
        QPalette pal = Label18->palette();
        pal.setColor(QPalette::WindowText, ToQColor(clBlue));
        Label18->setPalette(pal);
        Label18->setCursor(Qt::PointingHandCursor);
        Label18->resize(Label18->sizeHint());
    }
    Bevel1 = Place(new QFrame(this), 4, 329, 685, 2);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setLineWidth(1);

    Label8 = MakeLabel(this, QStringLiteral("印章字体："), 320, 12, 60, 12, true);
    Label7 = MakeLabel(this, QStringLiteral("印章颜色："), 320, 37, 60, 12, true);
    Label6 = MakeLabel(this, QStringLiteral("中心图案："), 320, 64, 60, 12, true);
    Label23 = MakeLabel(this, QStringLiteral("图案尺寸："), 512, 80, 60, 12, true);
    Label21 = MakeLabel(this, QStringLiteral("印章直径："), 514, 121, 60, 12, true);
    Label22 = MakeLabel(this, QStringLiteral("毫米"), 635, 122, 29, 16, true);
    Label3 = MakeLabel(this, QStringLiteral("印章正文："), 320, 176, 60, 13, false);
    Label9 = MakeLabel(this, QStringLiteral("正文设置： 高度："), 320, 207, 101, 13, true);
    Label12 = MakeLabel(this, QStringLiteral("宽度："), 462, 207, 35, 12, true);
    Label1 = MakeLabel(this, QStringLiteral("间距："), 535, 207, 34, 12, true);
    Label2 = MakeLabel(this, QStringLiteral("环绕："), 608, 205, 36, 12, true);
    Label4 = MakeLabel(this, QStringLiteral("附   文1："), 320, 238, 60, 13, false);
    Label11 = MakeLabel(this, QStringLiteral("高度："), 440, 236, 36, 12, true);
    Label13 = MakeLabel(this, QStringLiteral("宽度："), 516, 236, 36, 12, true);
    Label15 = MakeLabel(this, QStringLiteral("上下移："), 593, 236, 48, 12, true);
    Label5 = MakeLabel(this, QStringLiteral("附   文2："), 320, 268, 60, 13, false);
    Label10 = MakeLabel(this, QStringLiteral("高度："), 441, 268, 36, 12, true);
    Label14 = MakeLabel(this, QStringLiteral("宽度："), 516, 268, 36, 12, true);
    Label16 = MakeLabel(this, QStringLiteral("上下移："), 593, 268, 46, 12, true);
    Label17 = MakeLabel(this, QStringLiteral("砚舟IT乐园"), 423, 346, 74, 12, true);

    SaveDialog = new TSavePictureDialog(this);

    // Focus order.
    const QList<QWidget*> order{EdtWordSpace, EdtCircleSpace, EdtSignTitle, EdtRider1, EdtRider2,
                                CombFont, Red, Blue, Green, Purple, EdtRider1Size, EdtRider2Size,
                                EdtCenter, Title, BtnSave, EdtWordWidth, EdtRider1Width,
                                EdtRider2Width, SpinEdit1, SpinEdit2, SpinEdit3, Button1, ComboBoxEx1,
                                // Added after the window's own order, which stays as it was.
                                BtnMore};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    Guarded(this, [this] { FormCreate(); });
    Connect();
}

TSigilFrm::~TSigilFrm() {
    // Controls still raise events while they are torn down (a field that
    // loses the focus clamps its text); none may reach this window then.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    if (SigilFrm == this) SigilFrm = nullptr;
}

void TSigilFrm::Connect() {
    const auto redraw = [this] { Guarded(this, [this] { BtnOKClick(); }); };
    connect(BtnOK, &QPushButton::clicked, this, redraw);
    for (TSpinEdit* s : {EdtWordSpace, EdtCircleSpace, EdtRider1Size, EdtRider2Size, EdtCenter, Title,
                         EdtWordWidth, EdtRider1Width, EdtRider2Width, SpinEdit1, SpinEdit2})
        connect(s, &TSpinEdit::Change, this, redraw);
    for (QLineEdit* e : {EdtSignTitle, EdtRider1, EdtRider2}) connect(e, &QLineEdit::textChanged, this, redraw);
    for (QComboBox* c : {CombFont, ComboBoxEx1})
        connect(c, &QComboBox::currentIndexChanged, this, redraw);
    // A radio button redraws only when it becomes the selected one.
    for (QRadioButton* r : {Red, Blue, Green, Purple})
        connect(r, &QRadioButton::toggled, this, [redraw](bool on) {
            if (on) redraw();
        });
    connect(SpinEdit3, &TSpinEdit::Change, this, [this] { Guarded(this, [this] { SpinEdit3Change(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { Guarded(this, [this] { BtnSaveClick(); }); });
    // Ctrl+S saves as the button does; a shortcut leaves the tab order alone.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] { Guarded(this, [this] { BtnSaveClick(); }); });
    connect(BtnMore, &QPushButton::clicked, this, [this] { Guarded(this, [this] { BtnMoreClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(Label18, &TLinkLabel::clicked, this, [this] { Guarded(this, [this] { Label18Click(); }); });
}

void TSigilFrm::FormCreate() {
    // Millimetres become pixels at the screen's logical resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    geometry_.DpiY = screen ? qRound(screen->logicalDotsPerInchY()) : DefaultDpiY;
    SetDiameterMm(40);

    const QStringList entries = FontListEntries(QFontDatabase::families());
    CombFont->addItems(entries);
    const auto find = [&](const QString& name) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    // The first installed of the preferred Song faces; when none is, the
    // face the seal is then drawn in, so the list never shows a blank.
    const QString face = QString::fromStdString(ResolveFace("").Family);
    CombFont->setCurrentIndex(face.isEmpty() ? -1 : find(face));

    ComboBoxEx1->setCurrentIndex(0);
    PlacePreview();
}

void TSigilFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    // A move to a screen of another pixel ratio draws the sharp preview anew.
    if (QWindow* w = windowHandle())
        connect(w, &QWindow::screenChanged, this, [this] { Guarded(this, [this] { BtnOKClick(); }); });
    Guarded(this, [this] { FormShow(); });
}

void TSigilFrm::FormShow() {
    EdtWordSpace->setFocus(Qt::OtherFocusReason);
    BtnOK->click();
}

void TSigilFrm::PlacePreview() {
    const int side = std::max(SealSidePx(), 0);
    SignImg->setGeometry(CenterInPanel(side), CenterInPanel(side), side, side);
}

TSealSettings TSigilFrm::CurrentSettings() const {
    TSealSettings s;
    s.FontName = CombFont->currentIndex() >= 0 ? CombFont->currentText().toStdString() : std::string();
    // The ink is the caption colour of the first checked button.
    s.SealColor = clNone;
    for (QRadioButton* r : {Red, Green, Blue, Purple})
        if (r->isChecked()) {
            s.SealColor = ToTColor(r->palette().color(QPalette::WindowText));
            break;
        }
    if (s.SealColor == clNone) s.SealColor = clRed;
    s.EmblemIndex = ComboBoxEx1->currentIndex();
    s.EmblemSize = EdtCenter->text().toStdString();
    s.DiameterMm = SpinEdit3->text().toStdString();
    s.SignTitle = EdtSignTitle->text().toStdString();
    s.TitleSize = Title->text().toStdString();
    s.WordWidth = EdtWordWidth->text().toStdString();
    s.WordSpace = EdtWordSpace->text().toStdString();
    s.CircleSpace = EdtCircleSpace->text().toStdString();
    s.Rider1Text = EdtRider1->text().toStdString();
    s.Rider1Size = EdtRider1Size->text().toStdString();
    s.Rider1Width = EdtRider1Width->text().toStdString();
    s.Rider1Shift = SpinEdit1->text().toStdString();
    s.Rider2Text = EdtRider2->text().toStdString();
    s.Rider2Size = EdtRider2Size->text().toStdString();
    s.Rider2Width = EdtRider2Width->text().toStdString();
    s.Rider2Shift = SpinEdit2->text().toStdString();
    return s;
}

void TSigilFrm::BtnOKClick() {
    ++renderCount_;
    // A diameter far beyond the field's range is a slip of the keyboard on
    // the way to a real value: drawing it would hold the window for seconds
    // and take a gigabyte. The preview stays empty until the text is
    // corrected or the field clamps it on losing the focus.
    SignImg->SharpPicture() = TBitmap();
    if (DiameterMm() > MaxPreviewDiameterMm) {
        SignImg->Picture() = TBitmap();
        SignImg->update();
        return;
    }
    // Whatever the pass leaves (the finished seal, or the 1x drawing of a
    // pass that stopped) is shown.
    struct Repaint {
        QWidget* w;
        ~Repaint() { w->update(); }
    } repaint{SignImg};
    const TSealSettings settings = CurrentSettings();
    RenderSeal(settings, geometry_, SignImg->Picture());
    RenderSharpPreview(settings);
    ReportMissingCharacters(settings);
}

void TSigilFrm::RenderSharpPreview(const TSealSettings& settings) {
    // On a screen of more device pixels a logical one (QT_SCALE_FACTOR=2,
    // a high-density panel) the seal is drawn again at that many: the
    // same seal, sharper. The picture at the logical resolution stays what
    // is saved and measured. Diameters typed past the field's range are
    // transient and drawn at the logical resolution only.
    const double ratio = SignImg->devicePixelRatioF();
    SignImg->SetSharpRatio(ratio);
    if (ratio == 1.0 || DiameterMm() > DiameterRange.MaxValue) return;
    RenderSeal(settings, DeviceGeometry(DiameterMm(), ScreenDpiY(), ratio), SignImg->SharpPicture());
}

void TSigilFrm::ReportMissingCharacters(const TSealSettings& s) {
    // Told when a character joins the missing ones, not again on every
    // keystroke; the seal is already drawn (with blanks for them) when the
    // box opens.
    const std::vector<std::string> missing =
        MissingCharacters(s.SignTitle + s.Rider1Text + s.Rider2Text, s.FontName);
    const bool anyNew = std::any_of(missing.begin(), missing.end(), [&](const std::string& c) {
        return std::find(missingReported_.begin(), missingReported_.end(), c) == missingReported_.end();
    });
    missingReported_ = missing;
    if (!anyNew) return;
    SignImg->update();
    ShowError(this, MessageText(MissingCharactersProblem(missing)));
}

void TSigilFrm::SetDiameterMm(int mm) { geometry_ = SealGeometry(mm, geometry_.DpiY); }

void TSigilFrm::SpinEdit3Change() {
    SetDiameterMm(DiameterFromText(SpinEdit3->text().toStdString()));
    PlacePreview();
    BtnOKClick();
}

void TSigilFrm::BtnSaveClick() {
    // The seal as it stood when Save was pressed.
    TBitmap seal = SignImg->Picture();
    if (!SaveDialog->Execute()) return;
    const std::string name = SaveDialog->FileName.toStdString();
    // A name of blanks and control characters only is no name.
    const auto visible = std::find_if(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 33;
    });
    if (visible == name.end()) return;
    SaveBitmapGif(seal, name, TGifTransparency::FromBitmap, InformationBox(this));
}

void TSigilFrm::Button1Click() { close(); }

void TSigilFrm::Label18Click() { OpenUrl(QUrl(LinkAddress)); }

void TSigilFrm::BtnMoreClick() {
    // The seal as the preview draws it, in millimetres.
    TSealDesign design = ClassicToDesign(CurrentSettings(), Geometry());
    // What the preview lets run past the ring is brought inside, and said.
    const std::vector<TMessage> notices = FitInsideTheBorder(design);
    auto* studio = new TStudioWindow;
    studio->setAttribute(Qt::WA_DeleteOnClose);
    studio->NewDesign(design);
    if (!notices.empty()) {
        QStringList parts;
        for (const TMessage& n : notices) parts << MessageText(n);
        studio->statusBar()->showMessage(tr("Fitted inside the border: %1").arg(parts.join(tr("; ", "between messages"))));
    }
    studio->show();
    studio->raise();
    studio->activateWindow();
    Studio = studio;
}
