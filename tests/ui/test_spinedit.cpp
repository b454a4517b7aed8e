// The spin field's six behaviours, driven through real key and mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "TestRows.h"
#include "ui/classic/SpinEdit.h"

namespace {

// Counts calls to the beep hook. It is a global because TSpinEdit::Beep takes a plain function
// pointer, which cannot capture anything.
int g_beeps = 0;
void CountBeep() { ++g_beeps; }

// A window with two fields; the first has the focus and the range 0..100.
template <class Base>
class SpinHost : public Base {
protected:
    // Resets the beep count and installs the hook, then waits until the window is active before
    // giving spin the focus, because key events and focus changes only apply in the active window.
    // The field is cleared last so every test starts empty, with spin limited to 0..100 and other
    // left at its own range.
    void SetUp() override {
        g_beeps = 0;
        TSpinEdit::Beep = &CountBeep;
        host.resize(200, 80);
        spin = new TSpinEdit(&host);
        spin->setGeometry(10, 10, 52, 21);
        other = new TSpinEdit(&host);
        other->setGeometry(10, 40, 52, 21);
        spin->SetMinValue(0);
        spin->SetMaxValue(100);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        spin->setFocus();
        spin->clear();
    }

    // Owns both fields as children, so they are destroyed with the fixture.
    QWidget host;
    TSpinEdit* spin = nullptr;
    TSpinEdit* other = nullptr;
};

using SpinEditTest = SpinHost<::testing::Test>;

// Signs, digits and the point get through even in orders that form no number. In "1a 2x" the
// letter, the space and the x each beep (3 beeps), and Return and Enter each beep without changing
// the text, for 5 in all.
TEST_F(SpinEditTest, KeyFilterKeepsNumberCharactersAndBeepsForTheRest) {
    QTest::keyClicks(spin, "-+4.5");
    EXPECT_EQ(spin->text(), "-+4.5");
    EXPECT_EQ(g_beeps, 0);

    spin->clear();
    QTest::keyClicks(spin, "1a 2x");
    EXPECT_EQ(spin->text(), "12");
    EXPECT_EQ(g_beeps, 3);

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(spin, key);
        EXPECT_EQ(spin->text(), "12");
    }
    EXPECT_EQ(g_beeps, 5);

    // Control characters other than Enter pass: Backspace edits.
    QTest::keyClick(spin, Qt::Key_Backspace);
    EXPECT_EQ(spin->text(), "1");
    EXPECT_EQ(g_beeps, 5);
}

// Pasting bypasses the key filter. "ab7" is no integer, so Value falls back to the minimum, 0, and
// nothing beeps.
TEST_F(SpinEditTest, PastedTextIsNotFiltered) {
    QApplication::clipboard()->setText("ab7");
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), "ab7");
    EXPECT_EQ(spin->Value(), 0);
    EXPECT_EQ(g_beeps, 0);
}

struct TValueCase {
    const char* name;
    const char* text;
    int value;
};

class SpinValue : public SpinHost<::testing::TestWithParam<TValueCase>> {};

// Value parses the whole text as an integer and returns it even outside the range. Anything that
// is not a whole int, including empty text, a lone sign, "4.5", a leading space or 99999999999,
// gives the minimum, -50 here.
TEST_P(SpinValue, ReadsTheTextWithoutClamping) {
    spin->SetMinValue(-50);
    spin->SetMaxValue(50);
    spin->setText(GetParam().text);
    EXPECT_EQ(spin->Value(), GetParam().value) << "text '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, SpinValue,
                         ::testing::Values(TValueCase{"Empty", "", -50}, TValueCase{"Minus", "-", -50},
                                           TValueCase{"Plus", "+", -50}, TValueCase{"Fraction", "4.5", -50},
                                           TValueCase{"Letters", "abc", -50},
                                           TValueCase{"LeadingSpace", " 5", -50},
                                           TValueCase{"AboveTheMaximum", "500", 500},
                                           TValueCase{"BelowTheMinimum", "-77", -77},
                                           TValueCase{"SignedPlus", "+12", 12}, TValueCase{"Zero", "0", 0},
                                           TValueCase{"PastInt", "99999999999", -50}),
                         RowName());

struct TSetCase {
    const char* name;
    int set;
    const char* text;
};

class SpinSetValue : public SpinHost<::testing::TestWithParam<TSetCase>> {};

// SetValue limits the number to the range before writing it, so 500 becomes "100" and -3 becomes
// "0".
TEST_P(SpinSetValue, Clamps) {
    spin->SetValue(GetParam().set);
    EXPECT_EQ(spin->text(), GetParam().text) << GetParam().set;
}

INSTANTIATE_TEST_SUITE_P(Values, SpinSetValue,
                         ::testing::Values(TSetCase{"AboveTheMaximum", 500, "100"},
                                           TSetCase{"BelowTheMinimum", -3, "0"}, TSetCase{"Inside", 42, "42"},
                                           TSetCase{"TheMaximum", 100, "100"}, TSetCase{"TheMinimum", 0, "0"}),
                         RowName());

struct TArrowCase {
    const char* name;
    const char* text;
    Qt::Key key;
    const char* after;
};

class SpinArrowKey : public SpinHost<::testing::TestWithParam<TArrowCase>> {};

// An arrow key reads Value, steps it by one and clamps the result. "500" goes up to 501 or down to
// 499, and both clamp to 100. Empty text reads as the minimum 0, so Up gives 1. "abc" reads as 0,
// so Down gives -1, which clamps to 0.
TEST_P(SpinArrowKey, StepsAndClamps) {
    spin->setText(GetParam().text);
    QTest::keyClick(spin, GetParam().key);
    EXPECT_EQ(spin->text(), GetParam().after) << GetParam().text;
    EXPECT_EQ(g_beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpinArrowKey,
                         ::testing::Values(TArrowCase{"UpInside", "5", Qt::Key_Up, "6"},
                                           TArrowCase{"DownInside", "5", Qt::Key_Down, "4"},
                                           TArrowCase{"UpAtTheMaximum", "100", Qt::Key_Up, "100"},
                                           TArrowCase{"DownAtTheMinimum", "0", Qt::Key_Down, "0"},
                                           TArrowCase{"UpFromAbove", "500", Qt::Key_Up, "100"},
                                           TArrowCase{"DownFromAbove", "500", Qt::Key_Down, "100"},
                                           TArrowCase{"UpFromEmpty", "", Qt::Key_Up, "1"},
                                           TArrowCase{"UpFromBelow", "-9", Qt::Key_Up, "0"},
                                           TArrowCase{"DownFromLetters", "abc", Qt::Key_Down, "0"}),
                         RowName());

// Clicking a button while other has the focus moves the focus to spin. The step still clamps: 99
// goes up to 100, stays at 100, then goes down to 99.
TEST_F(SpinEditTest, ButtonsStepClampAndTakeTheFocus) {
    other->setFocus();
    spin->setText("99");
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->text(), "100");
    EXPECT_TRUE(spin->hasFocus());
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->text(), "100");
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(spin->text(), "99");
}

// The setters are passed on to both buttons' auto-repeat settings.
TEST_F(SpinEditTest, RepeatTimingsDefaultToTheClassicOnesAndApplyToBothButtons) {
    EXPECT_EQ(spin->RepeatDelay(), 400);
    EXPECT_EQ(spin->RepeatInterval(), 100);
    spin->SetRepeatDelay(30);
    spin->SetRepeatInterval(7);
    for (QToolButton* b : {spin->UpButton(), spin->DownButton()}) {
        EXPECT_TRUE(b->autoRepeat());
        EXPECT_EQ(b->autoRepeatDelay(), 30);
        EXPECT_EQ(b->autoRepeatInterval(), 7);
    }
}

// Timers of one thread fire in the order they fall due, however late, so a
// witness timer due between two steps tells their order without reading the
// clock.
TEST_F(SpinEditTest, HoldingAButtonStepsOnceAfterTheDelayThenAtTheInterval) {
    // With these values a full delay spans 300 / 20 = 15 intervals.
    constexpr int delay = 300, interval = 20;
    spin->SetRepeatDelay(delay);
    spin->SetRepeatInterval(interval);
    spin->setText("10");
    QSignalSpy steps(spin, &TSpinEdit::Change);
    int atHalfTheDelay = -1, aDelayAfterTheFirst = -1;
    // Connected after the spy, so on the first Change the spy already counts 1, and the witness is
    // started exactly one delay after the first step.
    QObject::connect(spin, &TSpinEdit::Change, spin, [&] {
        if (steps.count() == 1)  // the spy counted this one already
            QTimer::singleShot(delay, Qt::PreciseTimer, spin, [&] { aDelayAfterTheFirst = int(steps.count()); });
    });
    // Due at 150 ms, before the first repeat can come; pressing alone must not step yet.
    QTimer::singleShot(delay / 2, Qt::PreciseTimer, spin, [&] { atHalfTheDelay = int(steps.count()); });
    QTest::mousePress(spin->UpButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aDelayAfterTheFirst >= 0; }, 20000));
    EXPECT_EQ(atHalfTheDelay, 0);
    // After the first step they come at the interval: half of those a
    // delay holds at least (a late machine loses some), and no more than
    // the interval allows.
    EXPECT_GE(aDelayAfterTheFirst, 1 + delay / interval / 2);
    EXPECT_LE(aDelayAfterTheFirst, 1 + delay / interval + 2);
    const int held = int(steps.count());
    QTest::mouseRelease(spin->UpButton(), Qt::LeftButton);
    // Letting go is a click of its own, and the last step.
    EXPECT_EQ(steps.count(), held + 1);
    EXPECT_EQ(spin->Value(), 10 + held + 1);
    bool waited = false;
    // Waits three intervals after the release to show that the repeating has stopped.
    QTimer::singleShot(3 * interval, Qt::PreciseTimer, spin, [&] { waited = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited; }, 20000));
    EXPECT_EQ(steps.count(), held + 1);
}

struct TLeaveCase {
    const char* name;
    const char* text;
    const char* after;
};

class SpinLeaving : public SpinHost<::testing::TestWithParam<TLeaveCase>> {};

// Leaving the field clamps only text that is a whole number: "150" becomes "100", while "", "-"
// and "4.5" stay as typed.
TEST_P(SpinLeaving, ClampsOnlyWholeNumbers) {
    spin->setFocus();
    spin->setText(GetParam().text);
    other->setFocus();
    EXPECT_EQ(spin->text(), GetParam().after) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, SpinLeaving,
                         ::testing::Values(TLeaveCase{"AboveTheMaximum", "150", "100"},
                                           TLeaveCase{"BelowTheMinimum", "-4", "0"},
                                           TLeaveCase{"Inside", "55", "55"}, TLeaveCase{"Empty", "", ""},
                                           TLeaveCase{"Minus", "-", "-"}, TLeaveCase{"Fraction", "4.5", "4.5"}),
                         RowName());

TEST_F(SpinEditTest, EveryChangeOfTextRaisesChange) {
    QSignalSpy changes(spin, &TSpinEdit::Change);
    // Each keystroke changes the text, so "15" raises two changes. Up then turns "15" into "16".
    QTest::keyClicks(spin, "15");         // two
    QTest::keyClick(spin, Qt::Key_Up);    // one
    spin->SetValue(3);                    // one
    spin->SetValue(3);                    // same text: none
    QTest::keyClick(spin, Qt::Key_Return);  // dropped: none
    spin->setText("150");                 // one
    other->setFocus();                    // clamped on leaving: one
    // Two keys, one arrow, one SetValue, one setText and one clamp on leaving give 6 in total; the
    // repeated SetValue and the dropped Return add nothing.
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(spin->text(), "100");
}

}  // namespace
