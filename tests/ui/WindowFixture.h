// A shown designer window at 96 pixels per inch, with the error box, the
// beep and the link replaced by recorders.
#pragma once
#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

#include "seal/classic/SealSettings.h"
#include "ui/common/ErrorGuard.h"
#include "ui/classic/SigilcraftUnit.h"

class WindowTest : public ::testing::Test {
protected:
    static inline std::vector<QString> errors;
    static inline std::vector<QString> details;  // the reason beside each error
    static inline int beeps = 0;
    static inline std::vector<QUrl> opened;

    void SetUp() override {
        errors.clear();
        details.clear();
        beeps = 0;
        opened.clear();
        savedDisplay = ErrorDisplay;
        ErrorDisplay = [](QWidget*, const QString& m, const QString& d) {
            errors.push_back(ErrorBoxText(m));
            details.push_back(d);
        };
        TSpinEdit::Beep = [] { ++beeps; };
        TSigilFrm::OpenUrl = [](const QUrl& u) {
            opened.push_back(u);
            return false;
        };
        frm = std::make_unique<TSigilFrm>();
        frm->show();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        // The offscreen screen has 96 logical pixels per inch, as the
        // worked values assume.
        ASSERT_EQ(frm->ScreenDpiY(), 96);
    }
    void TearDown() override {
        frm.reset();
        ErrorDisplay = savedDisplay;
    }

    // Empties the field by keyboard, then types the text.
    static void Retype(QWidget* field, const char* text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    QRect Preview() const { return frm->SignImg->geometry(); }
    TBitmap& Picture() { return frm->SignImg->Picture(); }

    std::unique_ptr<TSigilFrm> frm;
    decltype(ErrorDisplay) savedDisplay;
};
