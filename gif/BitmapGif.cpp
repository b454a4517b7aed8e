#include "gif/BitmapGif.h"

#include <utility>

#include "gif/GifImage.h"

void WriteBitmapGif(TBitmap& bitmap, TStream& stream, TGifTransparency transparency) {
    TGIFImage gif;
    gif.SaveBitmap(bitmap, stream, transparency == TGifTransparency::Opaque);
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
    // Made whole in memory first, so a failed save leaves the old file.
    TMemoryStream bytes;
    gif.SaveBitmap(bitmap, bytes, transparency == TGifTransparency::Opaque);
    WriteFileAtomically(fileName, bytes.Memory(), bytes.Size());
}
