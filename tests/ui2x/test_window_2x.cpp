// The designer window on a screen of two device pixels a logical pixel:
// the preview is drawn at device pixels, while the logical size, the layout
// and the picture that is saved stay those of the 96-DPI screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <cstdlib>

#include "seal/classic/BitmapImage.h"
#include "seal/classic/RenderPass.h"
#include "ui/WindowFixture.h"

namespace {

// This program runs as on a 2x screen; Qt reads the factor when the
// application object is made, after this.
const int kScaled = setenv("QT_SCALE_FACTOR", "2", 1);

QImage ToImage(const TBitmap& b) {
    return BitmapImage(b).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class Window2x : public WindowTest {};

TEST_F(Window2x, PreviewIsDrawnAtDevicePixels) {
    ASSERT_EQ(kScaled, 0);
    ASSERT_EQ(frm->SignImg->devicePixelRatioF(), 2.0);
    // Layout and logical size as at 1x: the 40 mm seal is 151 logical pixels.
    EXPECT_EQ(frm->size(), QSize(691, 370));
    EXPECT_EQ(Preview(), QRect(79, 79, 151, 151));

    const TSealSettings s = frm->CurrentSettings();
    // The picture that is saved is the 96-DPI seal, pixel for pixel.
    TBitmap screen;
    RenderSeal(s, SealGeometry(40), screen);
    EXPECT_EQ(frm->SignImg->PictureImage().convertToFormat(QImage::Format_RGB32), ToImage(screen));
    // What is shown is the seal drawn at 192 DPI with doubled quantities.
    TBitmap sharp;
    RenderSeal(s, DeviceGeometry(40, 96, 2.0), sharp);
    ASSERT_EQ(sharp.Width(), 302);
    const QImage shown = frm->SignImg->ShownImage();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), ToImage(sharp));

    // And the widget paints it one image pixel a device pixel, not the
    // 151-pixel seal doubled.
    const QImage painted = frm->SignImg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), QSize(302, 302));
    EXPECT_EQ(painted, ToImage(sharp));
}

TEST_F(Window2x, ChangesRedrawBothAndTheDiameterKeepsThemTogether) {
    Retype(frm->SpinEdit3, "60");
    Retype(frm->EdtRider1, "2026");
    EXPECT_EQ(Preview().width(), 227);
    EXPECT_EQ(Picture().Width(), 227);
    EXPECT_EQ(frm->SignImg->SharpPicture().Width(), 454);
    const TSealSettings s = frm->CurrentSettings();
    TBitmap sharp;
    RenderSeal(s, DeviceGeometry(60, 96, 2.0), sharp);
    EXPECT_EQ(frm->SignImg->ShownImage().convertToFormat(QImage::Format_RGB32), ToImage(sharp));
    // A diameter past the field's range, while it is typed, is drawn at
    // the logical resolution only.
    Retype(frm->SpinEdit3, "150");
    EXPECT_EQ(Picture().Width(), 567);
    EXPECT_TRUE(frm->SignImg->SharpPicture().Empty());
    EXPECT_EQ(frm->SignImg->ShownImage().width(), 567);
    EXPECT_TRUE(errors.empty());
}
