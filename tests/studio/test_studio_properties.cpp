// Every property group driven through its real controls: the edit reaches
// the design and the preview draws it again.
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "StudioFixture.h"
#include "TestRows.h"
#include "ui/studio/StudioProperties.h"

namespace {

// Empties the field by keyboard, types the text and presses Enter.
void Retype(QWidget* field, const QString& text) {
    // Focus goes first so the key clicks reach the field. A spin box gets them on its inner line
    // edit. Ctrl+A then Backspace clears the whole value, so the typed text replaces it instead of
    // being inserted, and Return commits it the way a user would.
    field->setFocus();
    QWidget* target = field;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) target = spin->findChild<QLineEdit*>();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    TypeText(target, text);
    QTest::keyClick(target, Qt::Key_Return);
}

// A check box answers only on its box and label, not across the row it spans:
// it is toggled with the space bar, as from the keyboard.
void Click(QAbstractButton* b) {
    // A check box is toggled from the keyboard, because a mouse click at its centre could fall on
    // the empty part of its row. Any other button is clicked with the mouse.
    if (qobject_cast<QCheckBox*>(b)) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

// Scrolling first puts the item's visual rectangle inside the viewport. The click goes to the
// viewport at that rectangle's centre, because the list takes its mouse input there.
void ClickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// One row of the table: `drive` works the panel's controls and gets the fixture's temporary
// directory for any files it writes. `check` inspects the design the window ends up with.
struct PropertyCase {
    const char* name;
    const char* preset;  // the design the row starts from
    std::function<void(TStudioProperties&, const QTemporaryDir&)> drive;
    std::function<void(const TSealDesign&)> check;
};

std::ostream& operator<<(std::ostream& os, const PropertyCase& c) { return os << c.name; }

// Each row starts from the named preset. `ReachDesignAndPreview` then runs the row's drive and
// check.
const PropertyCase Cases[] = {
    {"ShapeOval", "company", [](auto& p, auto&) {
         p.ShapeKind->setFocus();
         // One step down in the shape list from the company preset must give an oval that is wider
         // than it is tall.
         QTest::keyClick(p.ShapeKind, Qt::Key_Down);
     }, [](const TSealDesign& d) {
         EXPECT_EQ(d.Shape.Kind, TSealShape::Oval);
         EXPECT_LT(d.Shape.HeightMm, d.Shape.WidthMm);
     }},
    {"Diameter", "company", [](auto& p, auto&) { Retype(p.ShapeWidth, "36.5"); },
     [](const TSealDesign& d) {
         // Only the width field is retyped, yet both sizes must read 36.5: the height follows the
         // width for this shape.
         EXPECT_DOUBLE_EQ(d.Shape.WidthMm, 36.5);
         EXPECT_DOUBLE_EQ(d.Shape.HeightMm, 36.5);
     }},
    {"RingWidth", "company", [](auto& p, auto&) { Retype(p.BorderWidth, "0.8"); },
     [](const TSealDesign& d) { EXPECT_DOUBLE_EQ(d.Border.WidthMm, 0.8); }},
    {"InnerRing", "company", [](auto& p, auto&) {
         Retype(p.InnerGap, "1");
         Retype(p.InnerWidth, "0.4");
     }, [](const TSealDesign& d) {
         EXPECT_DOUBLE_EQ(d.Border.InnerGapMm, 1);
         EXPECT_DOUBLE_EQ(d.Border.InnerWidthMm, 0.4);
     }},
    {"TitleText", "company", [](auto& p, auto&) { Retype(p.TitleText, "上海测试有限公司"); },
     [](const TSealDesign& d) { EXPECT_EQ(d.Title.Text, "上海测试有限公司"); }},
    {"TitleHeight", "company", [](auto& p, auto&) { Retype(p.TitleHeight, "5"); },
     [](const TSealDesign& d) { EXPECT_DOUBLE_EQ(d.Title.HeightMm, 5); }},
    {"TitleRatio", "company", [](auto& p, auto&) { Retype(p.TitleRatio, "0.6"); },
     [](const TSealDesign& d) { EXPECT_DOUBLE_EQ(d.Title.WidthRatio, 0.6); }},
    {"ExplicitArc", "company", [](auto& p, auto&) {
         // The company preset starts with the automatic arc on, so one click turns it off. The
         // assertion stops the row before typing into start and end fields that are still
         // disabled.
         Click(p.TitleAutoArc);
         ASSERT_TRUE(p.TitleStart->isEnabled());
         Retype(p.TitleStart, "-100");
         Retype(p.TitleEnd, "100");
     }, [](const TSealDesign& d) {
         EXPECT_FALSE(d.Title.AutoArc);
         EXPECT_DOUBLE_EQ(d.Title.StartDeg, -100);
         EXPECT_DOUBLE_EQ(d.Title.EndDeg, 100);
     }},
    {"NameCutOut", "name", [](auto& p, auto&) { Click(p.NameIntaglio); },
     [](const TSealDesign& d) { EXPECT_TRUE(d.Name.Intaglio); }},
    {"Code", "contract", [](auto& p, auto&) { Retype(p.CodeText, "3101150012345"); },
     [](const TSealDesign& d) { EXPECT_EQ(d.Code.Text, "3101150012345"); }},
    {"CodeHeight", "company", [](auto& p, auto&) { Retype(p.CodeHeight, "2"); },
     [](const TSealDesign& d) { EXPECT_DOUBLE_EQ(d.Code.HeightMm, 2); }},
    {"LineAdd", "company", [](auto& p, auto&) {
         // A new line is appended and selected: its row equals the old count. LineText therefore
         // edits the new line.
         const int before = p.Lines->count();
         Click(p.LineAdd);
         EXPECT_EQ(p.Lines->count(), before + 1);
         EXPECT_EQ(p.Lines->currentRow(), before);
         Retype(p.LineText, "财务部");
     }, [](const TSealDesign& d) {
         ASSERT_FALSE(d.Lines.empty());
         EXPECT_EQ(d.Lines.back().Text, "财务部");
     }},
    {"LineOffsetAndHeight", "contract", [](auto& p, auto&) {
         // The first line must be selected before its offset and height fields apply to it.
         ClickItem(p.Lines, 0);
         Retype(p.LineOffset, "9");
         Retype(p.LineHeight, "4");
     }, [](const TSealDesign& d) {
         ASSERT_FALSE(d.Lines.empty());
         EXPECT_DOUBLE_EQ(d.Lines[0].OffsetMm, 9);
         EXPECT_DOUBLE_EQ(d.Lines[0].HeightMm, 4);
     }},
    {"LineRemove", "contract", [](auto& p, auto&) {
         ClickItem(p.Lines, 0);
         Click(p.LineRemove);
     }, [](const TSealDesign& d) { EXPECT_TRUE(d.Lines.empty()); }},
    {"LineReorder", "contract", [](auto& p, auto&) {
         // The contract preset holds one line. The added line is current, so LineUp moves it to
         // index 0, ahead of the old one.
         Click(p.LineAdd);
         Retype(p.LineText, "第二行");
         Click(p.LineUp);
     }, [](const TSealDesign& d) {
         ASSERT_EQ(d.Lines.size(), 2u);
         EXPECT_EQ(d.Lines[0].Text, "第二行");
     }},
    {"EmblemGrid", "company", [](auto& p, auto&) { ClickItem(p.Emblems, 5); },
     [](const TSealDesign& d) {
         // Row 0 of the emblem grid is "none", as the next row shows, so clicking row 5 must give
         // built-in index 4.
         EXPECT_EQ(d.Emblem.Kind, TEmblemKind::Builtin);
         EXPECT_EQ(d.Emblem.Index, 4);
     }},
    {"EmblemNone", "company", [](auto& p, auto&) { ClickItem(p.Emblems, 0); },
     [](const TSealDesign& d) { EXPECT_EQ(d.Emblem.Kind, TEmblemKind::None); }},
    {"EmblemFromFile", "company", [](auto& p, const QTemporaryDir& dir) {
         const QString svg = dir.filePath("mark.svg");
         QFile f(svg);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="1" y="1" width="8" height="8"/></svg>)");
         f.close();
         // The chooser is replaced so that no file dialog opens; the click gets the SVG written
         // above.
         p.ChooseEmblemFile = [svg] { return svg; };
         Click(p.EmblemFile);
     }, [](const TSealDesign& d) {
         EXPECT_EQ(d.Emblem.Kind, TEmblemKind::File);
         EXPECT_NE(d.Emblem.File.find("mark.svg"), std::string::npos);
     }},
    {"EmblemSize", "company", [](auto& p, auto&) { Retype(p.EmblemSize, "10"); },
     [](const TSealDesign& d) { EXPECT_DOUBLE_EQ(d.Emblem.SizeMm, 10); }},
    {"InkBlue", "company", [](auto& p, auto&) { Click(p.Inks->button(2)); },
     [](const TSealDesign& d) { EXPECT_EQ(d.Ink, "blue"); }},
    {"InkPicked", "company", [](auto& p, auto&) {
         // The colour chooser is replaced the same way. The picked colour must reach the design as
         // "#123456".
         p.ChooseColour = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
         Click(p.InkOther);
     }, [](const TSealDesign& d) { EXPECT_EQ(d.Ink, "#123456"); }},
    {"AgedStrength", "company", [](auto& p, auto&) {
         p.AgedStrength->setFocus();
         // The check expects a strength of 20 after two page steps on the slider.
         QTest::keyClick(p.AgedStrength, Qt::Key_PageUp);
         QTest::keyClick(p.AgedStrength, Qt::Key_PageUp);
     }, [](const TSealDesign& d) { EXPECT_EQ(d.Aged.Strength, 20); }},
    {"AgedNewSeed", "company", [](auto& p, auto&) {
         p.AgedStrength->setFocus();
         // End puts the strength at its maximum, 100. The new-seed button must then change the
         // seed both in the spin box and away from the default seed.
         QTest::keyClick(p.AgedStrength, Qt::Key_End);
         const int seed = p.AgedSeed->value();
         Click(p.AgedNewSeed);
         EXPECT_NE(p.AgedSeed->value(), seed);
     }, [](const TSealDesign& d) {
         EXPECT_EQ(d.Aged.Strength, 100);
         EXPECT_NE(d.Aged.Seed, TDesignAged().Seed);
     }},
    {"NameSeal", "name", [](auto& p, auto&) { Retype(p.NameText, "李四"); },
     [](const TSealDesign& d) { EXPECT_EQ(d.Name.Text, "李四"); }},
};

class PropertyGroups : public StudioTest, public ::testing::WithParamInterface<PropertyCase> {};

// The baseline design, picture and render count are taken after Settle, so the preset's own render
// is not counted as the edit's.
TEST_P(PropertyGroups, ReachDesignAndPreview) {
    const PropertyCase& c = GetParam();
    w->NewDesign(StudioPreset(c.preset));
    Settle();
    const TSealDesign before = w->Design();
    const QImage pictureBefore = w->Preview->LastPicture();
    const int renders = w->Preview->RenderCount();

    c.drive(*w->Properties, dir);
    Settle();
    c.check(w->Design());
    // The panel's copy of the design and the window's must agree after the edit.
    EXPECT_EQ(w->Properties->Design(), w->Design());
    EXPECT_NE(w->Design(), before);
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_TRUE(Repainted(renders));
    EXPECT_NE(w->Preview->LastPicture(), pictureBefore);
    // Each edit is on the undo stack, and undoing all of it gives the start back.
    EXPECT_GE(w->Undo->count(), 1);
    while (w->Undo->canUndo()) w->Undo->undo();
    // Undoing every step on the stack must restore the preset exactly, so each edit in the rows
    // has to be undoable.
    EXPECT_EQ(w->Design(), before);
}

INSTANTIATE_TEST_SUITE_P(Studio, PropertyGroups, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TArcCase {
    const char* name;
    const char* title;
};

class AutomaticArc : public StudioTest, public ::testing::WithParamInterface<TArcCase> {};

// This title is long enough that the layout shortens the automatic arc. Both arc tests below use
// it.
const char* const LongTitle = "深圳市腾达电子科技发展贸易国际物流有限公司";

// The greyed arc fields show the arc the layout chose, which a longer
// title shortens to keep clear of the code.
TEST_P(AutomaticArc, FieldsShowTheArcTheLayoutUses) {
    // While the arc is automatic the start field is disabled. Both fields must show the layout's
    // arc to within about half a degree.
    TStudioProperties& p = *w->Properties;
    TSealDesign d = StudioPreset("company");
    d.Title.Text = GetParam().title;
    w->NewDesign(d);
    Settle();
    const TSealLayout& l = w->Seal().Layout;
    EXPECT_FALSE(p.TitleStart->isEnabled());
    EXPECT_NEAR(p.TitleStart->value(), l.TitleStartDeg, 0.51);
    EXPECT_NEAR(p.TitleEnd->value(), l.TitleEndDeg, 0.51);
}

INSTANTIATE_TEST_SUITE_P(Titles, AutomaticArc,
                         ::testing::Values(TArcCase{"ShortTitle", "北京星河科技有限公司"},
                                           TArcCase{"LongTitle", LongTitle}),
                         RowName());

// Leaving the automatic arc keeps the arc the layout chose, so the seal
// does not jump.
TEST_F(StudioTest, LeavingTheAutomaticArcKeepsItsArc) {
    TStudioProperties& p = *w->Properties;
    TSealDesign d = StudioPreset("company");
    d.Title.Text = LongTitle;
    w->NewDesign(d);
    Settle();
    // Not the explicit arc the design keeps for when it is not automatic.
    const double shown = p.TitleEnd->value();
    // The shown end lies more than 5 degrees past the design's stored end, so the field reflects
    // the layout, not the stored explicit arc.
    EXPECT_GT(shown, w->Design().Title.EndDeg + 5);
    Click(p.TitleAutoArc);
    Settle();
    EXPECT_FALSE(w->Design().Title.AutoArc);
    // After the click the design stores the arc that was shown. The layout keeps that arc, and the
    // end field becomes editable.
    EXPECT_NEAR(w->Design().Title.EndDeg, shown, 0.051);
    EXPECT_TRUE(p.TitleEnd->isEnabled());
    EXPECT_NEAR(w->Seal().Layout.TitleEndDeg, shown, 0.051);
}

TEST_F(StudioTest, PresetPickerStartsANewDesign) {
    TStudioProperties& p = *w->Properties;
    // Index 0 is the prompt, so a first and a second preset need at least three entries.
    ASSERT_GT(p.Preset->count(), 2);
    const QString second = p.Preset->itemData(2).toString();
    // Down twice from the prompt: each step chooses the entry it lands on.
    p.Preset->setFocus();
    // One step down from the prompt loads the preset at entry 1, and the picker goes back to the
    // prompt.
    QTest::keyClick(p.Preset, Qt::Key_Down);
    Settle();
    EXPECT_EQ(w->Design(), StudioPreset(p.Preset->itemData(1).toString()));
    EXPECT_EQ(p.Preset->currentIndex(), 0);
    p.Preset->setCurrentIndex(1);
    QTest::keyClick(p.Preset, Qt::Key_Down);
    Settle();
    EXPECT_EQ(w->Design(), StudioPreset(second));
    // Picking a preset starts a new design rather than an edit: the undo stack stays empty and the
    // file name is cleared.
    EXPECT_EQ(w->Undo->count(), 0);
    EXPECT_TRUE(w->FileName().isEmpty());
}

}  // namespace
