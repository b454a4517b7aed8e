// A shown studio with its own settings file in a scratch folder and the
// error box replaced by a recorder.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "seal/model/SealDesign.h"
#include "ui/common/ErrorGuard.h"
#include "ui/studio/StudioPreview.h"
#include "ui/studio/StudioWindow.h"

class StudioTest : public ::testing::Test {
protected:
    static inline std::vector<QString> errors;

    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        errors.clear();
        savedDisplay = ErrorDisplay;
        ErrorDisplay = [](QWidget*, const QString& m, const QString&) { errors.push_back(m); };
        ASSERT_TRUE(dir.isValid());
        Open();
    }
    void TearDown() override {
        if (w) w->Undo->setClean();
        w.reset();
        ErrorDisplay = savedDisplay;
    }

    // A (new) window over the same settings file.
    void Open() {
        w = std::make_unique<TStudioWindow>(nullptr, dir.filePath("studio.ini"));
        w->AskUnsaved = [] { return int(QMessageBox::Discard); };
        if (!w->Settings().contains("studio/geometry")) w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        Settle();
    }

    // Lets the preview repaint; true when it drew (rendered) again since `since`.
    bool Repainted(int since) {
        return QTest::qWaitFor([&] { return w->Preview->RenderCount() > since; }, 2000);
    }
    void Settle() {
        QApplication::processEvents();
        QTest::qWait(1);
    }
    QString File(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    std::unique_ptr<TStudioWindow> w;
    decltype(ErrorDisplay) savedDisplay;
};

// Types any text, one key event a character (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Ink pixels (alpha above half) of an ARGB picture.
inline int InkPixels(const QImage& img) {
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += qAlpha(row[x]) > 127;
    }
    return n;
}
