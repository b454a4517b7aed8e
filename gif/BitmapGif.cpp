#include "gif/BitmapGif.h"

#include <utility>

#include "gif/GifEncoder.h"
#include "palette/ColorReduce.h"

namespace {

// The bytes the designer has always saved for a bitmap: its own palette when
// it has one, else the default reduction; the transparent colour the
// bitmap's own when it is marked transparent, else white, as a new frame
// has it.
void Encode(TBitmap& bitmap, TGifTransparency transparency, const TInformationNotice& notice,
            TMemoryStream& out) {
    const TIndexedImage image = GifIndexedImage(bitmap, DefaultReductionMethod, notice);
    TGifEncodeOptions options;
    if (transparency == TGifTransparency::Opaque)
        options.Transparent = clNone;
    else
        options.Transparent = bitmap.Transparent() ? bitmap.TransparentColor() : clWhite;
    EncodeGif(image, options, out);
}

}  // namespace

void WriteBitmapGif(TBitmap& bitmap, TStream& stream, TGifTransparency transparency) {
    // Appended to a memory stream the file is built in place; any other
    // stream gets it in one write at the end.
    auto* target = dynamic_cast<TMemoryStream*>(&stream);
    if (target && target->Position() == target->Size()) {
        Encode(bitmap, transparency, {}, *target);
        return;
    }
    TMemoryStream built;
    Encode(bitmap, transparency, {}, built);
    stream.WriteBuffer(built.Memory(), built.Size());
}

std::vector<std::uint8_t> BitmapGifBytes(TBitmap& bitmap, TGifTransparency transparency) {
    TMemoryStream stream;
    Encode(bitmap, transparency, {}, stream);
    return std::move(stream.Bytes());
}

void SaveBitmapGif(TBitmap& bitmap, const std::string& fileName, TGifTransparency transparency,
                   const std::function<void(const std::string&)>& notice) {
    // Made whole in memory first, so a failed save leaves the old file.
    TMemoryStream bytes;
    Encode(bitmap, transparency, notice, bytes);
    WriteFileAtomically(fileName, bytes.Memory(), bytes.Size());
}
