// The spin field's six behaviours, driven through real key and mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "ui/classic/SpinEdit.h"

namespace {

int g_beeps = 0;
void CountBeep() { ++g_beeps; }

class SpinEditTest : public ::testing::Test {
protected:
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

    QWidget host;
    TSpinEdit* spin = nullptr;
    TSpinEdit* other = nullptr;
};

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

TEST_F(SpinEditTest, PastedTextIsNotFiltered) {
    QApplication::clipboard()->setText("ab7");
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), "ab7");
    EXPECT_EQ(spin->Value(), 0);
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(SpinEditTest, ValueReadsTheTextWithoutClamping) {
    spin->SetMinValue(-50);
    spin->SetMaxValue(50);
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", -50}, {"-", -50}, {"+", -50}, {"4.5", -50}, {"abc", -50}, {" 5", -50},
                 {"500", 500}, {"-77", -77}, {"+12", 12}, {"0", 0}, {"99999999999", -50}};
    for (const auto& c : cases) {
        spin->setText(c.text);
        EXPECT_EQ(spin->Value(), c.value) << "text '" << c.text << "'";
    }
}

TEST_F(SpinEditTest, SettingValueClamps) {
    const struct {
        int set;
        const char* text;
    } cases[] = {{500, "100"}, {-3, "0"}, {42, "42"}, {100, "100"}, {0, "0"}};
    for (const auto& c : cases) {
        spin->SetValue(c.set);
        EXPECT_EQ(spin->text(), c.text) << c.set;
    }
}

TEST_F(SpinEditTest, ArrowKeysStepAndClamp) {
    const struct {
        const char* text;
        Qt::Key key;
        const char* after;
    } cases[] = {{"5", Qt::Key_Up, "6"},     {"5", Qt::Key_Down, "4"},   {"100", Qt::Key_Up, "100"},
                 {"0", Qt::Key_Down, "0"},   {"500", Qt::Key_Up, "100"}, {"500", Qt::Key_Down, "100"},
                 {"", Qt::Key_Up, "1"},      {"-9", Qt::Key_Up, "0"},    {"abc", Qt::Key_Down, "0"}};
    for (const auto& c : cases) {
        spin->setText(c.text);
        QTest::keyClick(spin, c.key);
        EXPECT_EQ(spin->text(), c.after) << c.text;
    }
    EXPECT_EQ(g_beeps, 0);
}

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

TEST_F(SpinEditTest, HoldingAButtonRepeatsAfterADelay) {
    spin->setText("10");
    QElapsedTimer held;
    held.start();
    QTest::mousePress(spin->UpButton(), Qt::LeftButton);
    QTest::qWait(250);
    // Nothing repeats before the first 400 ms are up (checked only when
    // the machine kept to time).
    if (held.elapsed() < 380) {
        EXPECT_EQ(spin->Value(), 10);
    }
    QTest::qWait(500);  // 750 ms held: the 400 ms repeat and at least one of every 100 ms
    QTest::mouseRelease(spin->UpButton(), Qt::LeftButton);
    EXPECT_GE(spin->Value(), 12);
    EXPECT_LE(spin->Value(), 16);
}

TEST_F(SpinEditTest, LeavingTheFieldClampsOnlyWholeNumbers) {
    const struct {
        const char* text;
        const char* after;
    } cases[] = {{"150", "100"}, {"-4", "0"}, {"55", "55"}, {"", ""}, {"-", "-"}, {"4.5", "4.5"}};
    for (const auto& c : cases) {
        spin->setFocus();
        spin->setText(c.text);
        other->setFocus();
        EXPECT_EQ(spin->text(), c.after) << c.text;
    }
}

TEST_F(SpinEditTest, EveryChangeOfTextRaisesChange) {
    QSignalSpy changes(spin, &TSpinEdit::Change);
    QTest::keyClicks(spin, "15");         // two
    QTest::keyClick(spin, Qt::Key_Up);    // one
    spin->SetValue(3);                    // one
    spin->SetValue(3);                    // same text: none
    QTest::keyClick(spin, Qt::Key_Return);  // dropped: none
    spin->setText("150");                 // one
    other->setFocus();                    // clamped on leaving: one
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(spin->text(), "100");
}

}  // namespace
