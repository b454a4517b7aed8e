/*
 * Wraps a 24-bit bitmap's rows as a BGR888 QImage without copying them. The result is a null image
 * unless the bitmap is non-empty and 24-bit.
 */
#include "seal/classic/BitmapImage.h"

namespace {

bool Viewable(const TBitmap& bitmap) {
    return bitmap.Width() > 0 && bitmap.Height() > 0 && bitmap.PixelFormat() == TPixelFormat::pf24bit;
}

}  // namespace

QImage BitmapImage(const TBitmap& bitmap) {
    if (!Viewable(bitmap)) return {};
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), QImage::Format_BGR888);
}

QImage WritableBitmapImage(TBitmap& bitmap) {
    if (!Viewable(bitmap)) return {};
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), QImage::Format_BGR888);
}
