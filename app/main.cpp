// Sigilcraft: the seal designer window.
#include <QApplication>
#include <QScreen>

#include "gif/GifImage.h"
#include "ui/AppIcon.h"
#include "ui/SigilcraftUnit.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sigilcraft"));
    QApplication::setWindowIcon(AppIcon());
    // Millimetres become pixels at the screen's logical resolution.
    if (const QScreen* screen = QApplication::primaryScreen())
        SetScreenDpiY(qRound(screen->logicalDotsPerInchY()));
    TSigilFrm frm;
    frm.show();
    return app.exec();
}
