// The bitmap seen as a QImage: the right colours at the bitmap's padded row
// stride, no copy, and writes that land where each form says.
#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include "seal/classic/BitmapImage.h"

namespace {

QRgb AsQRgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// 5 x 3: rows of 15 bytes padded to 16, every pixel a different colour.
TBitmap Pattern() {
    TBitmap b(5, 3, TPixelFormat::pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.SetPixel(x, y, RGBColor(40 * x + 1, 70 * y + 2, 10 * x + 20 * y + 3));
    return b;
}

TEST(BitmapImage, ShowsEveryPixelWithoutCopying) {
    const TBitmap b = Pattern();
    const QImage view = BitmapImage(b);
    ASSERT_EQ(view.size(), QSize(5, 3));
    EXPECT_EQ(view.bytesPerLine(), b.RowBytes());
    EXPECT_EQ(view.constBits(), b.ScanLine(0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(view.pixel(x, y), AsQRgb(b.Pixel(x, y))) << x << "," << y;
}

TEST(BitmapImage, ReadOnlyViewCopiesOnWriteAndWritableOnePaintsTheBitmap) {
    TBitmap b = Pattern();
    QImage view = BitmapImage(b);
    view.setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(b.Pixel(0, 0), RGBColor(1, 2, 3));

    QImage canvas = WritableBitmapImage(b);
    {
        QPainter p(&canvas);
        p.fillRect(QRect(4, 2, 1, 1), QColor(200, 100, 50));
    }
    EXPECT_EQ(b.Pixel(4, 2), RGBColor(200, 100, 50));
    EXPECT_EQ(b.Pixel(3, 2), RGBColor(121, 142, 73));
}

TEST(BitmapImage, NullForAnEmptyOrIndexedBitmap) {
    EXPECT_TRUE(BitmapImage(TBitmap()).isNull());
    EXPECT_TRUE(BitmapImage(TBitmap(4, 0, TPixelFormat::pf24bit)).isNull());
    EXPECT_TRUE(BitmapImage(TBitmap(4, 4, TPixelFormat::pf8bit)).isNull());
    TBitmap indexed(4, 4, TPixelFormat::pf8bit);
    EXPECT_TRUE(WritableBitmapImage(indexed).isNull());
}

}  // namespace
