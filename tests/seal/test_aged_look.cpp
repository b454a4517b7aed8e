// The aged look: one multiplier field over the coverage, fixed by its seed,
// in millimetres, with the ink colour left alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "seal/render/AgedLook.h"

namespace {

// A stand-in seal: a 1.2 mm ring and a 1 mm bar in pure ink, alpha as
// coverage, on a 30 mm canvas at pxPerMm.
QImage Ring(double pxPerMm) {
    const int side = static_cast<int>(std::lround(30 * pxPerMm));
    QImage cover(side, side, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pxPerMm, pxPerMm);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawEllipse(QPointF(15, 15), 13.5, 13.5);
        p.fillRect(QRectF(5, 14.5, 20, 1), Qt::black);
    }
    QImage out(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) out.setPixel(x, y, qRgba(0xC8, 0x10, 0x2E, qAlpha(cover.pixel(x, y))));
    return out;
}

constexpr double kPx = 600 / 25.4;

TEST(AgedLook, StrengthZeroIsTheCleanSeal) {
    const QImage clean = Ring(kPx);
    QImage aged = clean;
    ApplyAgedLook(aged, {0, 7}, kPx);
    EXPECT_EQ(aged, clean);
    const QImage mask = AgedMask({0, 7}, 50, 40, kPx);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) ASSERT_EQ(mask.constScanLine(y)[x], 255);
}

TEST(AgedLook, SameSeedSameWearOtherSeedOtherWear) {
    const QImage clean = Ring(kPx);
    QImage a = clean, b = clean, c = clean;
    ApplyAgedLook(a, {60, 7}, kPx);
    ApplyAgedLook(b, {60, 7}, kPx);
    ApplyAgedLook(c, {60, 8}, kPx);
    EXPECT_EQ(a, b);
    long differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != c.pixel(x, y);
    EXPECT_GT(differ, 1000);
}

// Only alpha changes, never upward, and the colour stays pure ink where
// any is left.
// Stronger wear is wear everywhere: no pixel gains ink as strength rises.
TEST(AgedLook, PureInkLessCoverageMonotoneInStrength) {
    const QImage clean = Ring(kPx);
    QImage light = clean, heavy = clean;
    ApplyAgedLook(light, {30, 3}, kPx);
    ApplyAgedLook(heavy, {90, 3}, kPx);
    long inked = 0, breaks = 0;
    double before = 0, afterLight = 0, afterHeavy = 0;
    for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x) {
            const QRgb c = clean.pixel(x, y), l = light.pixel(x, y), h = heavy.pixel(x, y);
            // Ink worn away entirely is paper: white, as around the seal;
            // what was clear to begin with is left as it was.
            const QRgb paper = qAlpha(c) ? 0xFFFFFFu : c & 0xFFFFFF;
            ASSERT_EQ(l & 0xFFFFFF, qAlpha(l) ? c & 0xFFFFFF : paper);
            ASSERT_EQ(h & 0xFFFFFF, qAlpha(h) ? c & 0xFFFFFF : paper);
            ASSERT_LE(qAlpha(l), qAlpha(c));
            ASSERT_LE(qAlpha(h), qAlpha(l)) << x << "," << y;
            before += qAlpha(c), afterLight += qAlpha(l), afterHeavy += qAlpha(h);
            if (qAlpha(c) == 255) ++inked, breaks += qAlpha(h) < 26;
        }
    // Visible, not wiped out: some ink gone, most ink kept, some clean breaks.
    EXPECT_LT(afterLight, 0.95 * before);
    EXPECT_LT(afterHeavy, afterLight);
    EXPECT_GT(afterHeavy, 0.4 * before);
    EXPECT_GT(breaks, inked / 100);
    EXPECT_LT(breaks, inked / 4);
}

// The field is in millimetres: the same seal at 300 and at 600 DPI wears in
// the same places.
TEST(AgedLook, SameWearAtEveryResolution) {
    const double lo = 300 / 25.4, hi = 600 / 25.4;
    const QImage a = AgedMask({80, 11}, 300, 300, lo);
    const QImage b = AgedMask({80, 11}, 600, 600, hi).scaled(300, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double diff = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) diff += std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]);
    // Grain differs pixel to pixel; everything larger lines up.
    EXPECT_LT(diff / (300 * 300), 12.0);
}

TEST(AgedLook, MaskAgreesWithTheRaster) {
    const QImage clean = Ring(kPx);
    QImage aged = clean;
    ApplyAgedLook(aged, {70, 5}, kPx);
    const QImage mask = AgedMask({70, 5}, clean.width(), clean.height(), kPx);
    for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x) {
            int expect = (qAlpha(clean.pixel(x, y)) * mask.constScanLine(y)[x] + 127) / 255;
            ASSERT_EQ(qAlpha(aged.pixel(x, y)), expect) << x << "," << y;
        }
}

TEST(AgedLook, OutOfRangeIsRefusedByName) {
    QImage img = Ring(5);
    EXPECT_THROW(ApplyAgedLook(img, {101, 1}, 5), EDesignError);
    try {
        AgedMask({50, -1}, 4, 4, 5);
        FAIL();
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Field(), "aged.seed");
    }
}

}  // namespace
