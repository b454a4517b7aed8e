#include "gif/BitmapGif.h"

#include <utility>

#include "gif/GifImage.h"

namespace {

void Fill(TGIFImage& gif, TBitmap& bitmap, TGifTransparency transparency) {
    gif.Assign(&bitmap);
    if (transparency == TGifTransparency::Opaque)
        for (int i = 0; i < gif.Count(); ++i) gif.Frames(i)->TransparentColor = clNone;
}

}  // namespace

void WriteBitmapGif(TBitmap& bitmap, TStream& stream, TGifTransparency transparency) {
    TGIFImage gif;
    Fill(gif, bitmap, transparency);
    gif.SaveToStream(stream);
}

std::vector<std::uint8_t> BitmapGifBytes(TBitmap& bitmap, TGifTransparency transparency) {
    TMemoryStream stream;
    WriteBitmapGif(bitmap, stream, transparency);
    return std::move(stream.Bytes());
}

void SaveBitmapGif(TBitmap& bitmap, const std::string& fileName, TGifTransparency transparency,
                   const std::function<void(const std::string&)>& notice) {
    TGIFImage gif;
    gif.OnNotice = notice;
    Fill(gif, bitmap, transparency);
    gif.SaveToFile(fileName);
}
