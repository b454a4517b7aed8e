#include "gif/GifImage.h"

TBitmap* TGIFFrame::GetBitmap() {
    if (Bitmap && !Bitmap->Empty()) return Bitmap.get();
    NewBitmap();
    if (!Item->EncodedData) return Bitmap.get();
    TMemoryStream stream;
    DecodeToBmpStream(stream);
    Bitmap->LoadFromStream(stream);
    return Bitmap.get();
}

void TGIFFrame::DecodeToBmpStream(TMemoryStream&) {
    throw EInvalidGraphicOperation("GIF reading is not available yet");
}
