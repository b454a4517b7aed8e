// The model's frames decoded through DecodeGifFrame (GifDecoder.cpp): into
// an indexed image of their own, or rows their bitmap takes over.
#include "gif/GifDecoder.h"
#include "gif/GifImage.h"

TBitmap* TGIFFrame::GetBitmap() {
    if (Bitmap && !Bitmap->Empty()) return Bitmap.get();
    NewBitmap();
    if (!Item->EncodedData || Item->EncodedData->Size() == 0) return Bitmap.get();
    // Decoded straight into rows the bitmap then takes over; a failure
    // leaves the new, empty bitmap.
    Bitmap->Adopt(DecodeIndexed());
    return Bitmap.get();
}

TIndexedImage TGIFFrame::DecodeIndexed() {
    TGifProgress progress;
    if (Owner && Owner->OnProgress) {
        TGIFImage* owner = Owner;
        progress = [owner](TProgressStage stage, int percent, const std::string& msg) {
            owner->NotifyProgress(stage, percent, msg);
        };
    }
    bool damaged = false;
    TIndexedImage image = DecodeGifFrame(
        TGifFrameCode{&*Item->ColorTable, Item->BitsPerPixel, Item->FrameWidth, Item->FrameHeight, Interlaced,
                      Item->EncodedData.get()},
        Options(), Owner ? Owner->ModelBytes : 0, progress, damaged);
    Corrupted = Corrupted || damaged;
    return image;
}
