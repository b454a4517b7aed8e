// The installed icons are the window's own drawing: each PNG pixel for
// pixel, and the SVG within anti-aliasing of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TestData.h"
#include "ui/common/AppIcon.h"

namespace {

// Icons sit relative to the test binary's folder, and kName follows a size folder or "scalable".
const QString kIcons = QString::fromStdString(BinDir() + "/../share/icons/hicolor/");
const QString kName = QStringLiteral("/apps/org.sigilcraft.Sigilcraft");

class InstalledIcon : public testing::TestWithParam<int> {};

// The PNG must equal DrawAppIcon at the same side exactly, with no tolerance.
TEST_P(InstalledIcon, PngIsTheWindowDrawing) {
    const int side = GetParam();
    const QString file = kIcons + QStringLiteral("%1x%1").arg(side) + kName + ".png";
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << " (made by the desktop-files target)";
    const QImage png = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(png, DrawAppIcon(side));
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

class InstalledIconSvg : public testing::TestWithParam<int> {};

// The SVG is drawn over transparency at the tested side. Each pixel scores its largest channel
// difference, alpha included. The average must stay under 1, so at 256 the total stays under
// 65536, and no single pixel may reach 64.
TEST_P(InstalledIconSvg, RendersAsTheWindowDrawing) {
    const int side = GetParam();
    QSvgRenderer svg(kIcons + "scalable" + kName + ".svg");
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 48, 48));
    QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    svg.render(&p);
    p.end();
    const QImage want = DrawAppIcon(side);
    int worst = 0;
    long long total = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = drawn.pixel(x, y), b = want.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            worst = std::max(worst, d);
            total += d;
        }
    // Edges may differ by a shade; shapes must not.
    EXPECT_LT(total / double(side * side), 1.0) << side;
    EXPECT_LT(worst, 64) << side;
}

// 48 is the viewBox's own size; 256 checks that scaling it up still matches.
INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIconSvg, testing::Values(48, 256));

}  // namespace
