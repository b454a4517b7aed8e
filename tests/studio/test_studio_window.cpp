// The studio's window: undo, files, memory, warnings, zoom and true size,
// dropping a design, and the keyboard.
#include <QAbstractButton>
#include <QAction>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSlider>
#include <QTimer>

#include "StudioFixture.h"
#include "seal/model/DesignJson.h"
#include "ui/studio/StudioDialogs.h"
#include "ui/studio/StudioProperties.h"

namespace {

// Ctrl+A selects the box's whole text, so the typed text replaces it rather than being added to
// it. Each keystroke can change the value on its way.
void TypeInto(QDoubleSpinBox* spin, const QString& text) {
    spin->setFocus();
    QLineEdit* e = spin->findChild<QLineEdit*>();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
}

// A failed open ends only this helper, through the gtest assertion. The file is closed when f is
// destroyed.
void WriteText(const QString& file, const QByteArray& text) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Every value a field passes through while typing and arrowing, up to Return, must make a single
// undo step. Another field, or the same field after Return, starts a new step.
TEST_F(StudioTest, TypingAndArrowsInOneFieldAreOneUndoStep) {
    w->NewDesign(StudioPreset("company"));
    const TSealDesign start = w->Design();
    TStudioProperties& p = *w->Properties;

    TypeInto(p.ShapeWidth, "38.5");  // four keystrokes, four designs on the way
    for (int i = 0; i < 3; ++i) QTest::keyClick(p.ShapeWidth, Qt::Key_Up);
    QTest::keyClick(p.ShapeWidth, Qt::Key_Return);
    // 38.5 followed by three Up presses reaches 40, so this expects each press on this box to step
    // by 0.5.
    EXPECT_DOUBLE_EQ(w->Design().Shape.WidthMm, 40);
    EXPECT_EQ(w->Undo->count(), 1);

    // Another field is another step; so is the same field once it let go.
    TypeInto(p.BorderWidth, "1");
    // Return ends the width's step, so the border's edit is counted apart.
    QTest::keyClick(p.BorderWidth, Qt::Key_Return);
    TypeInto(p.ShapeWidth, "41");
    QTest::keyClick(p.ShapeWidth, Qt::Key_Return);
    // Three steps: the first width edit, the border, and the second width edit.
    EXPECT_EQ(w->Undo->count(), 3);

    // Undo and redo through the menu's actions and their standard keys.
    w->setFocus();
    // The first undo takes the width from 41 back to 40, and the spin box shows the restored value
    // too.
    w->ActUndo->trigger();
    EXPECT_DOUBLE_EQ(w->Design().Shape.WidthMm, 40);
    EXPECT_DOUBLE_EQ(p.ShapeWidth->value(), 40);
    w->ActUndo->trigger();
    w->ActUndo->trigger();
    // Three undos return to the preset's own design, and Undo disables once nothing is left to
    // undo.
    EXPECT_EQ(w->Design(), start);
    EXPECT_FALSE(w->ActUndo->isEnabled());
    // Redo reapplies the first step, the width of 40.
    w->ActRedo->trigger();
    EXPECT_DOUBLE_EQ(w->Design().Shape.WidthMm, 40);
    EXPECT_FALSE(w->ActUndo->shortcuts().isEmpty());
    EXPECT_FALSE(w->ActRedo->shortcuts().isEmpty());
}

TEST_F(StudioTest, ASliderDragIsOneUndoStep) {
    w->NewDesign(StudioPreset("company"));
    QSlider* s = w->Properties->AgedStrength;
    // This count is the baseline from which the preview must be seen to render during the drag.
    const int renders = w->Preview->RenderCount();
    // The handle pressed, moved through many values, let go.
    s->setSliderDown(true);
    // Twelve positions, 5 to 60. Settle lets the preview render after each one while the handle is
    // held down.
    for (int v = 5; v <= 60; v += 5) {
        s->setSliderPosition(v);
        Settle();
    }
    // Releasing the handle closes the drag. All twelve values become one step.
    s->setSliderDown(false);
    EXPECT_EQ(w->Design().Aged.Strength, 60);
    EXPECT_GT(w->Preview->RenderCount(), renders);  // the preview followed the drag
    EXPECT_EQ(w->Undo->count(), 1);
    // The next drag is a step of its own.
    s->setSliderDown(true);
    // Even without settling, a press, a move and a release make a step of their own.
    s->setSliderPosition(30);
    s->setSliderDown(false);
    EXPECT_EQ(w->Undo->count(), 2);
    // The first undo restores 60, the end of the first drag. The second restores the preset's 0,
    // and the slider follows.
    w->ActUndo->trigger();
    EXPECT_EQ(w->Design().Aged.Strength, 60);
    w->ActUndo->trigger();
    EXPECT_EQ(w->Design().Aged.Strength, 0);
    EXPECT_EQ(s->value(), 0);
}

// Edit returns false for a design the engine refuses. Nothing is applied or recorded, the reason
// shows in the warning label, and no error is raised.
TEST_F(StudioTest, RefusedEditShowsItsReasonAndKeepsTheDesign) {
    w->NewDesign(StudioPreset("name"));
    const TSealDesign start = w->Design();
    TSealDesign bad = start;
    bad.Shape.CornerMm = Limits::Corner.Max;  // more than half the shorter side
    EXPECT_FALSE(w->Edit(bad, "corner"));
    EXPECT_EQ(w->Design(), start);
    EXPECT_EQ(w->Undo->count(), 0);
    EXPECT_TRUE(w->WarningLabel->text().contains("shape.cornerRadius")) << w->WarningLabel->text().toStdString();
    EXPECT_TRUE(errors.empty());
    // The next good edit clears it.
    TSealDesign good = start;
    good.Border.WidthMm = 0.5;
    EXPECT_TRUE(w->Edit(good, "ring"));
    EXPECT_FALSE(w->WarningLabel->text().contains("shape.cornerRadius"));
}

// A long title at 9 mm height draws layout warnings. They must reach the warning label, with no
// error and no modal window open.
TEST_F(StudioTest, LayoutWarningsGoToTheStatusBarNotABox) {
    w->NewDesign(StudioPreset("company"));
    TSealDesign d = w->Design();
    d.Title.Text = "北京星河科技发展集团股份有限公司第二十三分公司";
    d.Title.HeightMm = 9;
    ASSERT_TRUE(w->Edit(d, "title"));
    // Settle lets pending layout work run before the warnings are read.
    Settle();
    EXPECT_FALSE(w->Seal().Warnings.empty());
    EXPECT_FALSE(w->WarningLabel->text().isEmpty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StudioTest, SaveAndOpenRoundTrip) {
    w->NewDesign(StudioPreset("invoice"));
    TSealDesign d = w->Design();
    d.Title.Text = "深圳市测试贸易有限公司";
    d.Ink = "#1A2B3C";
    ASSERT_TRUE(w->Edit(d, "title"));
    EXPECT_TRUE(w->isWindowModified());

    const QString file = File("发票章.json");
    w->AskSaveName = [&](const QString&, const QString&, const QString&) { return file; };
    w->ActSave->trigger();  // no name yet: asks for one
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(w->isWindowModified());
    // The stored name is made absolute even if the path asked for was relative.
    EXPECT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
    EXPECT_TRUE(w->windowTitle().contains("发票章.json"));

    w->NewDesign(StudioPreset("company"));
    w->AskOpenName = [&](const QString&, const QString&) { return file; };
    w->ActOpen->trigger();
    EXPECT_EQ(w->Design(), d);
    EXPECT_EQ(w->Properties->TitleText->text(), "深圳市测试贸易有限公司");
    // Opening puts the file first in the recent list.
    EXPECT_EQ(w->RecentFiles().value(0), QFileInfo(file).absoluteFilePath());
    EXPECT_TRUE(errors.empty());
}

// Each case is a file body, and the text the error message must contain.
struct BadFile {
    const char* name;
    const char* json;
    const char* field;  // what the message must name
};
// Prints the case's name, so failure output says which file failed.
std::ostream& operator<<(std::ostream& os, const BadFile& b) { return os << b.name; }

class BadDesignFiles : public StudioTest, public ::testing::WithParamInterface<BadFile> {};

// An edit is made first, so the test can show that a failed open keeps both the design and its
// undo history.
TEST_P(BadDesignFiles, ShowTheEnginesMessageAndKeepTheDesign) {
    const BadFile& b = GetParam();
    w->NewDesign(StudioPreset("finance"));
    TSealDesign d = w->Design();
    d.Title.Text = "保留的设计";
    ASSERT_TRUE(w->Edit(d, "title"));
    const QString file = File("bad.json");
    WriteText(file, b.json);
    EXPECT_FALSE(w->OpenDesign(file));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(b.field)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("bad.json"));
    EXPECT_EQ(w->Design(), d);
    EXPECT_EQ(w->Undo->count(), 1);  // the edit can still be undone
}

// These cases cover a value out of range, a wrong type, an unknown key and truncated JSON. The
// last has no field to name, so the message must say "(file)".
const BadFile BadFiles[] = {
    {"OutOfRange", R"({"format": "sigilcraft-seal-design", "version": 1, "title": {"height": 500}})", "title.height"},
    {"WrongType", R"({"format": "sigilcraft-seal-design", "version": 1, "ink": 5})", "ink"},
    {"UnknownField", R"({"format": "sigilcraft-seal-design", "version": 1, "colour": "red"})", "colour"},
    {"NotJson", "{\"format\": ", "(file)"},
};
// Test names are taken from each case's name.
INSTANTIATE_TEST_SUITE_P(Studio, BadDesignFiles, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's design at start-up must survive a failed open of a missing file.
TEST_F(StudioTest, MissingFileIsAnErrorNamingIt) {
    const TSealDesign start = w->Design();
    EXPECT_FALSE(w->OpenDesign(File("nowhere.json")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("nowhere.json"));
    EXPECT_EQ(w->Design(), start);
}

TEST_F(StudioTest, DroppingADesignFileOpensIt) {
    w->NewDesign(StudioPreset("contract"));
    TSealDesign d = w->Design();
    d.Title.Text = "拖放测试有限公司";
    const QString file = File("dropped.json");
    WriteText(file, QByteArray::fromStdString(DesignToJsonText(d)));
    w->NewDesign(StudioPreset("company"));

    // The drop carries a local file's URL, as dragging from a file manager does.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = w->Preview->geometry().center();
    // Events are sent straight to the window. Accepting the drag enter is checked apart from the
    // drop that follows.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &drop);
    EXPECT_EQ(w->Design(), d);

    // A document the studio has no use for: not accepted.
    QMimeData png;
    // A .docx URL must be refused on drag enter. The file itself is never created.
    png.setUrls({QUrl::fromLocalFile(File("letter.docx"))});
    QDragEnterEvent other(at, Qt::CopyAction, &png, Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

// Closing and destroying the window must keep the design, the calibration, the recent files and
// the size, so that a new window reopens with all of them.
TEST_F(StudioTest, RemembersDesignCalibrationRecentFilesAndGeometry) {
    w->NewDesign(StudioPreset("name"));
    TSealDesign d = w->Design();
    d.Name.Text = "王五";
    ASSERT_TRUE(w->Edit(d, "name"));
    w->Preview->SetCalibration(1.07);
    w->AskSaveName = [&](const QString&, const QString&, const QString&) { return File("kept.json"); };
    w->ActSaveAs->trigger();
    w->resize(900, 640);
    Settle();
    const QSize size = w->size();
    // Close and reset destroy the window before Open() builds another one in w from the same
    // settings.
    w->close();
    w.reset();

    Open();
    EXPECT_EQ(w->Design(), d);
    EXPECT_DOUBLE_EQ(w->Preview->Calibration(), 1.07);
    EXPECT_EQ(w->RecentFiles().value(0), QFileInfo(File("kept.json")).absoluteFilePath());
    ASSERT_FALSE(w->RecentMenu->actions().isEmpty());
    EXPECT_TRUE(w->RecentMenu->actions().front()->text().contains("kept.json"));
    EXPECT_EQ(w->size(), size);
}

// Zoom starts in fitting mode. Twenty steps in must stop at 8 (800%), twenty steps out must end
// back at the fit zoom, and "true size" is zoom 1.
TEST_F(StudioTest, ZoomRunsFromFitTo800Percent) {
    TStudioPreview& p = *w->Preview;
    EXPECT_TRUE(p.Fitting());
    const double fit = p.FitZoom();
    const QRectF c = p.CanvasRect();
    EXPECT_LE(c.width(), p.viewport()->width());
    EXPECT_LE(c.height(), p.viewport()->height());
    // Twenty steps are more than enough to reach the cap, so the loop shows that zoom stops at 8.
    for (int i = 0; i < 20; ++i) w->ActZoomIn->trigger();
    EXPECT_DOUBLE_EQ(p.Zoom(), 8);
    EXPECT_EQ(w->ZoomLabel->text(), "800%");
    // Zooming out again ends in fitting mode at exactly the earlier fit zoom, never below it.
    for (int i = 0; i < 20; ++i) w->ActZoomOut->trigger();
    EXPECT_TRUE(p.Fitting());
    EXPECT_DOUBLE_EQ(p.Zoom(), fit);
    w->ActZoomTrue->trigger();
    EXPECT_DOUBLE_EQ(p.Zoom(), 1);
    // True size: the canvas is its millimetres at the screen's pixels a millimetre.
    EXPECT_NEAR(p.CanvasRect().width(), w->Seal().CanvasMm.width() * p.TruePxPerMm(), 1e-6);
}

TEST_F(StudioTest, RulersCountMillimetresFromTheCentre) {
    w->ActZoomTrue->trigger();
    Settle();
    // One ruler runs horizontally and one vertically. Each must use the preview's true pixels per
    // millimetre, with its zero at the canvas centre.
    auto rulers = w->Preview->findChildren<TStudioRuler*>();
    ASSERT_EQ(rulers.size(), 2);
    const QRectF c = w->Preview->CanvasRect();
    for (TStudioRuler* r : rulers) {
        EXPECT_NEAR(r->PxPerMm(), w->Preview->TruePxPerMm(), 1e-9);
        // Orientation is taken from the ruler's shape: a horizontal ruler is wider than tall.
        const bool horizontal = r->width() > r->height();
        EXPECT_NEAR(r->OriginPx(), horizontal ? c.center().x() : c.center().y(), 1e-9);
    }
    // Rulers start visible, so one toggle hides them.
    w->ActRulers->trigger();
    EXPECT_FALSE(w->Preview->RulersVisible());
}

TEST_F(StudioTest, CalibrationScalesTrueSize) {
    const double before = w->Preview->TruePxPerMm();
    // The bar measured 40 mm instead of 50: the screen draws too small.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TCalibrationDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_NE(d, nullptr);
        d->Measured->setValue(40);
        d->accept();
    });
    w->ActCalibrate->trigger();
    // The factor is applied to true size and is also stored under studio/calibration.
    EXPECT_DOUBLE_EQ(w->Preview->Calibration(), 1.25);
    EXPECT_NEAR(w->Preview->TruePxPerMm(), before * 1.25, 1e-9);
    EXPECT_DOUBLE_EQ(w->Settings().value("studio/calibration").toDouble(), 1.25);
}

TEST_F(StudioTest, MenusCarryTheStandardShortcuts) {
    const struct {
        QAction* action;
        QKeySequence::StandardKey key;
    } rows[] = {{w->ActOpen, QKeySequence::Open}, {w->ActSave, QKeySequence::Save},
                {w->ActSaveAs, QKeySequence::SaveAs}, {w->ActPrint, QKeySequence::Print},
                {w->ActQuit, QKeySequence::Quit}, {w->ActCopy, QKeySequence::Copy},
                {w->ActZoomIn, QKeySequence::ZoomIn}, {w->ActZoomOut, QKeySequence::ZoomOut}};
    // The platform's own keys; a command it has none for still gets one.
    for (const auto& r : rows) {
        // When the platform defines keys for an action, they must be the action's keys exactly.
        // When it defines none, the action still needs at least one shortcut.
        const QList<QKeySequence> platform = QKeySequence::keyBindings(r.key);
        EXPECT_FALSE(r.action->shortcuts().isEmpty()) << r.action->text().toStdString();
        if (!platform.isEmpty()) EXPECT_EQ(r.action->shortcuts(), platform) << r.action->text().toStdString();
    }
    // The top-level menus must appear in this order, mnemonics included.
    QStringList menus;
    for (QAction* a : w->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Help"}));
}

TEST_F(StudioTest, EveryControlHasALabelAndIsReachedByTab) {
    // Every labelled field of the panel is reachable with Tab from the preview.
    QSet<QWidget*> reached;
    QWidget* start = w->Preview;
    start->setFocus();
    QWidget* at = start;
    // Focus is followed until it returns to the preview, with at most 400 steps in case the chain
    // never closes.
    for (int i = 0; i < 400; ++i) {
        at = at->nextInFocusChain();
        if (at == start) break;
        reached.insert(at);
    }
    // Each label's buddy must be somewhere on the Tab path.
    for (QLabel* l : w->Properties->findChildren<QLabel*>()) {
        if (!l->buddy()) continue;
        EXPECT_TRUE(reached.contains(l->buddy())) << l->text().toStdString();
    }
    // Skipped here: widgets Tab never stops at, labels, and separate windows.
    for (QWidget* c : w->Properties->findChildren<QWidget*>()) {
        if (!(c->focusPolicy() & Qt::TabFocus) || qobject_cast<QLabel*>(c) || c->isWindow()) continue;
        // A spin box's own line edit stands for the box.
        if (!c->isVisibleTo(w->Properties) || c->focusProxy()) continue;
        EXPECT_TRUE(reached.contains(c)) << c->metaObject()->className();
        // Each input has a label naming it, or names itself.
        const bool named = !c->accessibleName().isEmpty() || qobject_cast<QAbstractButton*>(c);
        bool labelled = named;
        for (QLabel* l : w->Properties->findChildren<QLabel*>()) labelled |= l->buddy() == c;
        EXPECT_TRUE(labelled) << c->metaObject()->className();
    }
}

}  // namespace
