// Build-time tool: writes the program icon into a hicolor theme folder, as
// PNG at each size asked for and as SVG, from the painter the window uses.
//   sigil-make-icons HICOLOR_DIR ICON_NAME SIZE...
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>
#include <cstdlib>

#include "ui/common/AppIcon.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sigil-make-icons HICOLOR_DIR ICON_NAME SIZE...\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    auto folder = [&](const QString& sub) {
        const QString dir = root + "/" + sub + "/apps";
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "sigil-make-icons: cannot create %s\n", qPrintable(dir));
            std::exit(1);
        }
        return dir + "/" + name;
    };
    for (int i = 3; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side < 1 || side > 1024) {
            std::fprintf(stderr, "sigil-make-icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        const QString file = folder(QStringLiteral("%1x%1").arg(side)) + ".png";
        if (!DrawAppIcon(side).save(file, "PNG")) {
            std::fprintf(stderr, "sigil-make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    // The scalable icon is the drawing at its own 48-unit grid.
    QSvgGenerator svg;
    svg.setFileName(folder(QStringLiteral("scalable")) + ".svg");
    svg.setSize(QSize(48, 48));
    svg.setViewBox(QRect(0, 0, 48, 48));
    svg.setTitle(QStringLiteral("Sigilcraft"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "sigil-make-icons: cannot write the SVG icon\n");
        return 1;
    }
    PaintAppIcon(p, 48);
    p.end();
    return 0;
}
