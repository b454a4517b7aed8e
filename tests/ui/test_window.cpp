// The designer window driven through its real controls.
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QEventLoop>
#include <set>

#include "TestRows.h"
#include "WindowFixture.h"
#include "seal/render/FontResolve.h"

namespace {

// Distinct colours of a 24-bit picture.
std::set<TColor> Colours(TBitmap& bmp) {
    std::set<TColor> out;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) out.insert(bmp.Pixel(x, y));
    return out;
}

// Equal minimum and maximum sizes make the window fixed-size, which is why there is a minimise but
// no maximise button.
TEST_F(WindowTest, WindowFrameAndLayout) {
    EXPECT_EQ(frm->windowTitle(), "砚舟IT乐园专用版电子印章生成器 by qiaomu305");
    EXPECT_EQ(frm->size(), QSize(691, 370));
    EXPECT_EQ(frm->minimumSize(), frm->maximumSize());
    EXPECT_TRUE(frm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frm->font().pixelSize(), 12);
    // Centred on the screen when first shown.
    const QPoint centre = frm->screen()->availableGeometry().center();
    // Allows 2 pixels of Manhattan distance for rounding when the frame is halved around the
    // centre.
    EXPECT_LE((frm->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_FALSE(frm->windowIcon().isNull());

    // Labels that size themselves keep their place.
    EXPECT_EQ(frm->Label9->pos(), QPoint(320, 207));
    EXPECT_EQ(frm->Label9->text(), "正文设置： 高度：");
    EXPECT_EQ(frm->Label17->pos(), QPoint(423, 346));
    EXPECT_EQ(frm->Label18->pos(), QPoint(523, 345));

    EXPECT_FALSE(frm->BtnOK->isVisible());
    EXPECT_TRUE(frm->Red->isChecked());
    // 25 entries with the first selected; entry 3 has no text.
    EXPECT_EQ(frm->ComboBoxEx1->count(), 25);
    EXPECT_EQ(frm->ComboBoxEx1->currentIndex(), 0);
    EXPECT_EQ(frm->ComboBoxEx1->maxVisibleItems(), 8);
    EXPECT_TRUE(frm->ComboBoxEx1->itemText(3).isEmpty());
    EXPECT_FALSE(frm->ComboBoxEx1->itemIcon(0).isNull());
}

class WindowIconSize : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowIconSize, HasAPixmapOfThatSize) {
    const int side = GetParam();
    // Each listed side must be provided as a pixmap of exactly that size.
    EXPECT_EQ(frm->windowIcon().pixmap(side, side).size(), QSize(side, side)) << side;
}

INSTANTIATE_TEST_SUITE_P(Sides, WindowIconSize, ::testing::Values(16, 24, 32, 48),
                         [](const ::testing::TestParamInfo<int>& info) { return "Px" + std::to_string(info.param); });

// One row of the layout table. The control is a function that fetches the widget, because the rows
// are built before any fixture window exists; r is the geometry relative to the parent.
struct TControlCase {
    const char* name;
    QWidget* (*control)(TSigilFrm&);
    QRect r;
    const char* text;  // nullptr: the control shows no text of its own
};

class WindowControl : public WindowTest, public ::testing::WithParamInterface<TControlCase> {};

TEST_P(WindowControl, SitsWhereTheFormPutsItWithItsText) {
    const TControlCase& c = GetParam();
    QWidget* w = c.control(*frm);
    EXPECT_EQ(w->geometry(), c.r) << w->metaObject()->className() << " " << (c.text ? c.text : "");
    if (!c.text) return;
    QString shown;
    // Text is read from a line edit, button or label; for any other kind, shown stays empty.
    if (auto* e = qobject_cast<QLineEdit*>(w)) shown = e->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
    EXPECT_EQ(shown, QString::fromUtf8(c.text));
}

// Stringising the field gives the row its name, and the lambda captures nothing, so it converts to
// the function pointer in TControlCase.
#define CONTROL(field) #field, [](TSigilFrm& f) -> QWidget* { return f.field; }
INSTANTIATE_TEST_SUITE_P(Layout, WindowControl, ::testing::Values(
    TControlCase{CONTROL(PnlBack), {4, 6, 309, 307}, nullptr},
    TControlCase{CONTROL(EdtWordSpace), {569, 201, 37, 21}, "12"},
    TControlCase{CONTROL(EdtCircleSpace), {640, 201, 37, 21}, "5"},
    TControlCase{CONTROL(EdtSignTitle), {378, 171, 299, 20}, "预祝砚舟论坛改革圆满成功"},
    TControlCase{CONTROL(EdtRider1), {378, 232, 59, 21}, ""},
    TControlCase{CONTROL(EdtRider2), {378, 264, 59, 21}, "专用章"},
    TControlCase{CONTROL(CombFont), {377, 10, 300, 20}, nullptr},
    TControlCase{CONTROL(Red), {385, 33, 43, 21}, "红色"},
    TControlCase{CONTROL(Blue), {509, 35, 48, 20}, "蓝色"},
    TControlCase{CONTROL(Green), {447, 34, 44, 20}, "绿色"},
    TControlCase{CONTROL(Purple), {571, 36, 45, 20}, "紫色"},
    TControlCase{CONTROL(EdtRider1Size), {473, 232, 37, 21}, "9"},
    TControlCase{CONTROL(EdtRider2Size), {473, 264, 37, 21}, "22"},
    TControlCase{CONTROL(EdtCenter), {576, 77, 52, 21}, "44"},
    TControlCase{CONTROL(Title), {422, 202, 37, 21}, "22"},
    TControlCase{CONTROL(BtnSave), {511, 297, 75, 25}, "保存签章"},
    TControlCase{CONTROL(EdtWordWidth), {495, 201, 37, 21}, "6"},
    TControlCase{CONTROL(EdtRider1Width), {554, 232, 37, 21}, "6"},
    TControlCase{CONTROL(EdtRider2Width), {554, 264, 37, 21}, "10"},
    TControlCase{CONTROL(SpinEdit1), {640, 232, 37, 21}, "0"},
    TControlCase{CONTROL(SpinEdit2), {640, 264, 37, 21}, "10"},
    TControlCase{CONTROL(SpinEdit3), {577, 117, 52, 21}, "40"},
    TControlCase{CONTROL(Button1), {598, 297, 75, 25}, "关闭"},
    TControlCase{CONTROL(ComboBoxEx1), {379, 64, 113, 98}, nullptr},
    TControlCase{CONTROL(Bevel1), {4, 329, 685, 2}, nullptr},
    TControlCase{CONTROL(Label3), {320, 176, 60, 13}, "印章正文："},
    TControlCase{CONTROL(Label4), {320, 238, 60, 13}, "附   文1："},
    TControlCase{CONTROL(Label5), {320, 268, 60, 13}, "附   文2："}),
    RowName());
#undef CONTROL

// The list ends with the first stop again, so Tab must wrap from the last control back to the
// first. Only the checked radio button is a stop.
TEST_F(WindowTest, TabVisitsTheControlsInTheirOrder) {
    const std::vector<QWidget*> order{frm->EdtWordSpace, frm->EdtCircleSpace, frm->EdtSignTitle,
                                      frm->EdtRider1, frm->EdtRider2, frm->CombFont,
                                      frm->Red,  // only the selected radio button is a stop
                                      frm->EdtRider1Size, frm->EdtRider2Size, frm->EdtCenter, frm->Title,
                                      frm->BtnSave, frm->EdtWordWidth, frm->EdtRider1Width,
                                      frm->EdtRider2Width, frm->SpinEdit1, frm->SpinEdit2, frm->SpinEdit3,
                                      frm->Button1, frm->ComboBoxEx1, frm->BtnMore, frm->EdtWordSpace};
    ASSERT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "stop " << i;
    }
}

TEST_F(WindowTest, FirstPreviewIsDrawnOnShow) {
    // The default 40 mm diameter gives 151 pixels, placed at 79, 79 in the panel.
    EXPECT_EQ(Preview(), QRect(79, 79, 151, 151));
    EXPECT_EQ(Picture().Width(), 151);
    EXPECT_EQ(Picture().Height(), 151);
    EXPECT_EQ(frm->RenderCount(), 1);
    EXPECT_TRUE(errors.empty());
    // The filtered seal: ring ink at the left edge of the ring, white in the corner.
    EXPECT_EQ(Picture().Pixel(0, 0), clWhite);
    // The corner stays white while the filter adds tints, so more than white, ink and one more
    // colour are present.
    EXPECT_GT(Colours(Picture()).size(), 3u);
}

struct TDiameterCase {
    const char* name;
    const char* mm;
    QRect r;
};

class WindowDiameter : public WindowTest, public ::testing::WithParamInterface<TDiameterCase> {};

// The expected sides fit mm × 96 / 25.4 rounded: 20 → 75.6 → 76, 41 → 155.0 → 155, 100 → 377.95 →
// 378. At 100 mm the preview overhangs the panel by 34 on each side. Zero or negative diameters
// leave an empty 0 × 0 rectangle and a side under one pixel.
TEST_P(WindowDiameter, SizesAndPlacesThePreview) {
    const TDiameterCase& c = GetParam();
    Retype(frm->SpinEdit3, c.mm);
    EXPECT_EQ(Preview(), c.r) << c.mm;
    EXPECT_EQ(Picture().Width(), c.r.width()) << c.mm;
    EXPECT_EQ(frm->DiameterMm(), atoi(c.mm));
    if (c.r.width() > 0) {
        EXPECT_EQ(frm->SealSidePx(), c.r.width()) << c.mm;
    } else {
        EXPECT_LT(frm->SealSidePx(), 1);
    }
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Millimetres, WindowDiameter,
                         ::testing::Values(TDiameterCase{"Twenty", "20", {116, 116, 76, 76}},
                                           TDiameterCase{"FillsThePanel", "82", {0, 0, 310, 310}},
                                           TDiameterCase{"PastThePanel", "100", {-34, -34, 378, 378}},
                                           TDiameterCase{"Odd", "41", {77, 77, 155, 155}},
                                           TDiameterCase{"Zero", "0", {154, 154, 0, 0}},
                                           TDiameterCase{"Negative", "-5", {154, 154, 0, 0}}),
                         RowName());

TEST_F(WindowTest, NegativeDiameterHasANegativeRadius) {
    Retype(frm->SpinEdit3, "-5");
    // C++ integer division truncates toward zero, so -5 / 2 gives -2, not -3.
    EXPECT_EQ(frm->RadiusMm(), -2);
    EXPECT_LT(frm->SealSidePx(), 1);
}

// Each keystroke draws once: "4" gives 15 pixels, then "45" gives 170, so exactly two renders are
// added.
TEST_F(WindowTest, TypingADiameterDrawsAtEveryKeystroke) {
    Retype(frm->SpinEdit3, "");
    const int before = frm->RenderCount();
    QTest::keyClicks(frm->SpinEdit3, "4");
    EXPECT_EQ(Preview(), QRect(147, 147, 15, 15));
    EXPECT_EQ(Picture().Width(), 15);
    QTest::keyClicks(frm->SpinEdit3, "5");
    EXPECT_EQ(Preview().size(), QSize(170, 170));
    EXPECT_EQ(Picture().Width(), 170);
    EXPECT_EQ(frm->RenderCount(), before + 2);
    EXPECT_TRUE(errors.empty());
}

// An empty field draws the 40 mm default of 151 pixels, and leaving the field does not fill in the
// text, because leaving clamps only whole numbers.
TEST_F(WindowTest, EmptiedDiameterDraws40AndStaysEmpty) {
    Retype(frm->SpinEdit3, "55");
    Retype(frm->SpinEdit3, "");
    EXPECT_EQ(Preview(), QRect(79, 79, 151, 151));
    EXPECT_EQ(Picture().Width(), 151);
    frm->EdtSignTitle->setFocus();
    EXPECT_EQ(frm->SpinEdit3->text(), "");
    EXPECT_EQ(Preview().width(), 151);
}

// 150 mm is drawn at 567 pixels while the field has the focus. Tab clamps it to 100, which draws
// once more at 378.
TEST_F(WindowTest, DiameterAboveTheRangeIsUsedUntilFocusLeaves) {
    Retype(frm->SpinEdit3, "150");
    EXPECT_EQ(Preview().width(), 567);
    EXPECT_EQ(Picture().Width(), 567);
    const int before = frm->RenderCount();
    QTest::keyClick(frm->SpinEdit3, Qt::Key_Tab);
    EXPECT_EQ(frm->SpinEdit3->text(), "100");
    EXPECT_EQ(Preview(), QRect(-34, -34, 378, 378));
    EXPECT_EQ(Picture().Width(), 378);
    EXPECT_EQ(frm->RenderCount(), before + 1);
}

// 300 mm still draws, at 1134 pixels; at 3000 mm the picture stays empty and no error appears.
// Only clamping on leaving the field makes the seal draw again.
TEST_F(WindowTest, DiameterFarAboveTheRangeLeavesThePreviewEmptyUntilCorrected) {
    Retype(frm->SpinEdit3, "300");
    EXPECT_EQ(Picture().Width(), 1134);
    QTest::keyClicks(frm->SpinEdit3, "0");  // 3000 mm
    EXPECT_TRUE(Picture().Empty());
    QTest::keyClicks(frm->EdtSignTitle, "x");  // other settings do not draw it either
    EXPECT_TRUE(Picture().Empty());
    EXPECT_TRUE(errors.empty());
    QTest::keyClick(frm->SpinEdit3, Qt::Key_Tab);
    EXPECT_EQ(frm->SpinEdit3->text(), "100");
    EXPECT_EQ(Picture().Width(), 378);
}

// A pointer to member lets each row name a field before any window exists; the test applies it to
// the fixture's window.
struct TSpinFieldCase {
    const char* name;
    TSpinEdit* TSigilFrm::*field;
};

class WindowSpinField : public WindowTest, public ::testing::WithParamInterface<TSpinFieldCase> {};

// Return changes neither the text nor the drawing; the fixture's beeps counter records its one
// beep.
TEST_P(WindowSpinField, EnterOnlyBeeps) {
    const int before = frm->RenderCount();
    TSpinEdit* s = frm.get()->*GetParam().field;
    const QString text = s->text();
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Return);
    EXPECT_EQ(s->text(), text);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frm->RenderCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Fields, WindowSpinField,
                         ::testing::Values(TSpinFieldCase{"WordSpace", &TSigilFrm::EdtWordSpace},
                                           TSpinFieldCase{"Rider2Shift", &TSigilFrm::SpinEdit2},
                                           TSpinFieldCase{"Diameter", &TSigilFrm::SpinEdit3},
                                           TSpinFieldCase{"Centre", &TSigilFrm::EdtCenter}),
                         RowName());

TEST_F(WindowTest, ColourComesFromTheSelectedCaption) {
    const int before = frm->RenderCount();
    QTest::mouseClick(frm->Red, Qt::LeftButton);
    // Red starts out selected, so clicking it again fires no change and draws nothing.
    EXPECT_EQ(frm->RenderCount(), before);  // already selected: no redraw

    const struct {
        QRadioButton* button;
        TColor ink;
    } cases[] = {{frm->Blue, clBlue}, {frm->Green, clGreen}, {frm->Purple, clPurple}, {frm->Red, clRed}};
    for (const auto& c : cases) {
        const int n = frm->RenderCount();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(frm->RenderCount(), n + 1);
        EXPECT_EQ(frm->CurrentSettings().SealColor, c.ink);
        // The middle of the ring's left side is full ink.
        EXPECT_EQ(Picture().Pixel(4, 75), c.ink);
    }
}

TEST_F(WindowTest, EverySettingControlRedraws) {
    int n = frm->RenderCount();
    QTest::keyClicks(frm->EdtSignTitle, "x");
    EXPECT_EQ(frm->RenderCount(), ++n);
    QTest::keyClicks(frm->EdtRider1, "y");
    EXPECT_EQ(frm->RenderCount(), ++n);
    QTest::keyClick(frm->Title, Qt::Key_Up);
    EXPECT_EQ(frm->RenderCount(), ++n);
    frm->ComboBoxEx1->setFocus();
    // Down in the emblem list moves the selection to index 1, which redraws once and is passed on
    // to the settings as EmblemIndex.
    QTest::keyClick(frm->ComboBoxEx1, Qt::Key_Down);
    EXPECT_EQ(frm->ComboBoxEx1->currentIndex(), 1);
    EXPECT_EQ(frm->RenderCount(), ++n);
    EXPECT_EQ(frm->CurrentSettings().EmblemIndex, 1);
}

// Emptying the shift fails the conversion once; the drawing stays the bare one, without the
// filter. Typing "10" back is valid at "1" and at "10", so no new error appears and the filtered
// colours return.
TEST_F(WindowTest, BadShiftShowsTheErrorAndLeavesTheUnfilteredDrawing) {
    // An unfiltered drawing has only white and the ink; the filter adds tints.
    Retype(frm->SpinEdit2, "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'' is not a valid integer value.");
    EXPECT_EQ(Picture().Width(), 151);
    EXPECT_EQ(Colours(Picture()), (std::set<TColor>{clWhite, clRed}));

    QTest::keyClicks(frm->SpinEdit2, "10");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_GT(Colours(Picture()).size(), 3u);

    // The corrected seal is the same as the first one.
    TSigilFrm fresh;
    // A new window drawn with the default shift of 10 must match, proving the earlier failure left
    // no lasting state.
    fresh.BtnOKClick();
    ASSERT_EQ(fresh.SignImg->Picture().Width(), 151);
    EXPECT_EQ(fresh.SignImg->PictureImage(), frm->SignImg->PictureImage());
}

TEST_F(WindowTest, ErrorBoxIsCriticalWithOneOkAndTheAppTitle) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = -1;
    // Reads the real box once its own loop runs, then presses OK.
    ErrorDisplay = [&](QWidget* owner, const QString& message, const QString& detail) {
        // The zero timer fires inside the box's own modal loop, after the box is active, so it can
        // read the real box and press OK to end the loop ShowErrorBox is waiting in.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        ShowErrorBox(owner, message, detail);
    };
    Retype(frm->SpinEdit1, "");      // SpinEdit1 is not read while its line is empty
    QTest::keyClicks(frm->EdtRider1, "x");  // now it is, and its text is no number
    EXPECT_EQ(title, "Sigilcraft");
    EXPECT_EQ(text, "'' is not a valid integer value.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(WindowTest, HeldSpinArrowBehindAnErrorBoxOpensOneBoxAndStops) {
    // Rider 1 with a text and the shift "-": every redraw fails.
    QTest::keyClicks(frm->EdtRider1, "A");
    Retype(frm->SpinEdit1, "-");
    errors.clear();
    TSpinEdit* spin = frm->EdtRider1Size;
    constexpr int delay = 40, interval = 10;
    spin->SetRepeatDelay(delay);
    spin->SetRepeatInterval(interval);
    QSignalSpy steps(spin, &TSpinEdit::Change);
    int boxes = 0;
    bool closed = false;
    // Stands for the modal box: its own event loop runs while it is open,
    // long enough for twenty steps of a button still held.
    ErrorDisplay = [&](QWidget*, const QString& m, const QString&) {
        ++boxes;
        errors.push_back(ErrorBoxText(m));
        QEventLoop loop;
        // Keeps the local loop running for 200 ms, which is twenty repeat intervals.
        QTimer::singleShot(20 * interval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        closed = true;
    };
    QToolButton* up = spin->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    EXPECT_FALSE(up->isDown());
    // Another delay and twenty steps' worth with the mouse still down.
    bool waited = false;
    QTimer::singleShot(delay + 20 * interval, Qt::PreciseTimer, spin, [&] { waited = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited; }, 20000));
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(boxes, 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "'-' is not a valid integer value.");
}

// A failure raised while the display is already running is swallowed, not shown. The error's
// second argument becomes the detail, and a conversion error carries an empty detail.
TEST(ErrorGuard, OneBoxAtATimeAndTheReasonAsDetail) {
    auto saved = ErrorDisplay;
    std::vector<QString> shown, details;
    ErrorDisplay = [&](QWidget*, const QString& m, const QString& d) {
        shown.push_back(m);
        details.push_back(d);
        // An error raised while the box is open is not stacked on it.
        Guarded(nullptr, [] { throw EConvertError("second"); });
    };
    Guarded(nullptr, [] { throw EFCreateError("Cannot create file /x/a.gif", "Permission denied"); });
    Guarded(nullptr, [] { throw EConvertError("after"); });
    ErrorDisplay = saved;
    EXPECT_EQ(shown, (std::vector<QString>{"Cannot create file /x/a.gif", "after"}));
    EXPECT_EQ(details, (std::vector<QString>{"Permission denied", ""}));
}

struct TFullStopCase {
    const char* name;
    const char* in;
    const char* out;
};

class ErrorBoxFullStop : public ::testing::TestWithParam<TFullStopCase> {};

TEST_P(ErrorBoxFullStop, EndsTheMessage) {
    EXPECT_EQ(ErrorBoxText(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// A full stop is added only when the last character sorts above '.': '-' (0x2D) and '!' stay as
// they are, while '/' (0x2F) and Chinese text get one. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxFullStop,
                         ::testing::Values(TFullStopCase{"Added", "Cannot create file /x/a.gif",
                                                         "Cannot create file /x/a.gif."},
                                           TFullStopCase{"AlreadyThere", "Done.", "Done."},
                                           TFullStopCase{"DashSortsBelowTheStop", "Dash-", "Dash-"},
                                           TFullStopCase{"Bang", "Bang!", "Bang!"},
                                           TFullStopCase{"SlashSortsAboveTheStop", "Slash/", "Slash/."},
                                           TFullStopCase{"Chinese", "文字", "文字."},
                                           TFullStopCase{"Empty", "", ""}),
                         RowName());

TEST(ErrorGuard, SilentAbort) {
    auto saved = ErrorDisplay;
    std::vector<QString> shown;
    ErrorDisplay = [&](QWidget*, const QString& m, const QString&) { shown.push_back(m); };
    // EAbort produces no box; other errors, including a plain std::runtime_error, show their
    // messages.
    Guarded(nullptr, [] { throw EAbort(); });
    Guarded(nullptr, [] { throw EInvalidGraphic("Bitmap image is not valid"); });
    Guarded(nullptr, [] { throw std::runtime_error("plain"); });
    ErrorDisplay = saved;
    EXPECT_EQ(shown, (std::vector<QString>{"Bitmap image is not valid", "plain"}));
}

TEST(FontList, DefaultAndFamiliesSortedIgnoringCaseWithoutRepeats) {
    const QStringList families{"zeta", "Alpha", "alpha", "@Ming", "Beta", "BETA", "beta", "Alpha"};
    // "Default" is placed in sort order among the families, and '@' (0x40) sorts before any
    // letter.
    EXPECT_EQ(FontListEntries(families),
              (QStringList{"@Ming", "Alpha", "Alpha", "Beta", "Default", "zeta"}));
}

TEST_F(WindowTest, FontListHoldsTheInstalledFamiliesAndTheDefaultFace) {
    QStringList items;
    for (int i = 0; i < frm->CombFont->count(); ++i) items << frm->CombFont->itemText(i);
    // The list must equal what FontListEntries makes of the installed families, so the two stay in
    // step on any machine.
    EXPECT_EQ(items, FontListEntries(QFontDatabase::families()));
    EXPECT_FALSE(frm->CombFont->isEditable());
    // The face the seal is drawn in, never a blank.
    const QString face = QString::fromStdString(ResolveFace("").Family);
    ASSERT_FALSE(face.isEmpty());
    EXPECT_EQ(frm->CombFont->currentText(), face);
    EXPECT_EQ(frm->CurrentSettings().FontName, face.toStdString());
}

TEST_F(WindowTest, CharactersNoFaceHasAreToldOnceAndTheSealStillDraws) {
    const QImage before = frm->SignImg->PictureImage();
    frm->EdtSignTitle->clear();
    // Typed as an input method would: one insertion per character.
    for (const char32_t* c : {U"印", U"\U0010FFFD", U"章"}) frm->EdtSignTitle->insert(QString::fromUcs4(c));
    ASSERT_EQ(errors.size(), 1u);
    // One box for U+10FFFD, raised when it first appears; adding 章 afterwards brings no new
    // missing character.
    EXPECT_EQ(errors[0].toStdString(), "No installed face has the character U+10FFFD \"\U0010FFFD\"");
    // The box came after the pass: the preview shows the new title.
    const QImage after = frm->SignImg->PictureImage();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    EXPECT_TRUE(Picture().Transparent());
    // Edits that bring no new missing character say nothing more; a second
    // one is told, and so is the first again after it was gone.
    frm->EdtRider1->insert(QStringLiteral("财务"));
    EXPECT_EQ(errors.size(), 1u);
    frm->EdtRider1->insert(QString::fromUcs4(U"\u0378"));
    ASSERT_EQ(errors.size(), 2u);
    // The second message lists every missing character again, the old one first and then U+0378.
    EXPECT_NE(errors[1].indexOf("U+10FFFD \"\U0010FFFD\", U+0378"), -1) << errors[1].toStdString();
    frm->EdtRider1->clear();
    frm->EdtSignTitle->setText(QStringLiteral("印章"));
    EXPECT_EQ(errors.size(), 2u);
    // After the title no longer held U+10FFFD, typing it again counts as new and is reported a
    // third time.
    frm->EdtSignTitle->insert(QString::fromUcs4(U"\U0010FFFD"));
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(WindowTest, LinkOpensTheProjectPage) {
    QTest::mouseClick(frm->Label18, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    // The fixture records opened URLs instead of launching a browser.
    EXPECT_EQ(opened[0], QUrl(TSigilFrm::LinkAddress));
    EXPECT_EQ(frm->Label18->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(frm->Label18->font().underline());
    EXPECT_TRUE(errors.empty());  // a failure to open is not reported
}

// Destroying the window while the focused field holds 150 makes it clamp to 100 during teardown.
// The test's own connection sees that change, and the window's handler must not run on the
// half-destroyed window.
TEST_F(WindowTest, ClosingWithAnOutOfRangeDiameterRunsNoHandlerOnTheDyingWindow) {
    Retype(frm->SpinEdit3, "150");
    ASSERT_TRUE(frm->SpinEdit3->hasFocus());
    ASSERT_EQ(frm->DiameterMm(), 150);
    // The field clamps as it loses the focus and says so; the window, half
    // torn down, must not hear it.
    QStringList heard;
    TSpinEdit* field = frm->SpinEdit3;
    QObject::connect(field, &TSpinEdit::Change, [&heard, field] { heard << field->text(); });
    frm.reset();
    // If the clamp never happened, the teardown path was not exercised, and the message says so.
    EXPECT_EQ(heard, QStringList{QStringLiteral("100")}) << "the clamp during teardown was not exercised";
}

TEST_F(WindowTest, CloseButtonClosesTheWindow) {
    QTest::mouseClick(frm->Button1, Qt::LeftButton);
    // Clicking the close button hides the window.
    EXPECT_FALSE(frm->isVisible());
}

}  // namespace
