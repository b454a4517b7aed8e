// A bitmap's pixels seen by Qt. TBitmap keeps 24-bit rows top-down as blue,
// green, red bytes, padded to 4 bytes: QImage's BGR888 with the bitmap's row
// stride, so no pixel needs copying.
#pragma once
#include <QImage>

#include "platform/Graphics.h"

// Read-only view of a 24-bit bitmap (Qt copies on the first write); null for
// an empty bitmap or another pixel format. Valid while the bitmap keeps its
// size; call copy() on it for an image that outlives the bitmap.
QImage BitmapImage(const TBitmap& bitmap);

// The same rows for painting in place: what is drawn on the image lands in
// the bitmap.
QImage WritableBitmapImage(TBitmap& bitmap);
