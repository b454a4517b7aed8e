// The studio on a real X server (run under xvfb-run): the window opens, the
// standard Save As key brings up Qt's file dialog, a name is typed into it
// and Enter writes the design file.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "gif/GifImage.h"
#include "seal/model/DesignJson.h"
#include "ui/studio/StudioWindow.h"

namespace {
int failures = 0;
void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterGifImage();
    QStandardPaths::setTestModeEnabled(true);
    Check(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on the X server");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("smoke.json"));

    TStudioWindow w(nullptr, dir.filePath(QStringLiteral("studio.ini")));
    w.show();
    Check(QTest::qWaitForWindowExposed(&w, 10000), "the window is shown");
    w.activateWindow();
    Check(QTest::qWaitForWindowActive(&w, 5000), "the window is active");

    bool dialogSeen = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || dialogSeen || !d->isVisible()) return;
        dialogSeen = true;
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return d->reject();
        // Into the scratch folder, then the name typed over the one offered.
        d->setDirectory(dir.path());
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("smoke.json"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    QTimer::singleShot(20000, &app, [&] {
        if (auto* m = QApplication::activeModalWidget()) m->close();
    });
    // The user presses the standard Save As keys on the studio.
    // Through the window system, as a real key press arrives.
    QTest::keySequence(w.windowHandle(), w.ActSaveAs->shortcut());
    poll.stop();

    Check(dialogSeen, "Save As opens the file dialog");
    Check(QFile::exists(file), "the design file is written");
    QFile f(file);
    bool same = false;
    if (f.open(QIODevice::ReadOnly)) {
        try {
            same = DesignFromJsonText(f.readAll().toStdString()) == w.Design();
        } catch (const std::exception&) {
        }
    }
    Check(same, "the file holds the design");
    Check(!w.isWindowModified() && w.windowTitle().contains(QStringLiteral("smoke.json")), "the title names the file");
    w.close();
    return failures == 0 ? 0 : 1;
}
