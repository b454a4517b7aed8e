// One bitmap as a one-frame GIF file: the way the window, the command line
// and the studio save a seal, so that all three write the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Stream.h"

enum class TGifTransparency {
    // A bitmap marked transparent gives the frame its transparent colour (the
    // bottom-left pixel's unless fixed); an unmarked one leaves the model's
    // default, white.
    FromBitmap,
    // No transparent colour at all.
    Opaque,
};

// The GIF file's bytes; the bitmap is read, not changed.
std::vector<std::uint8_t> BitmapGifBytes(TBitmap& bitmap, TGifTransparency transparency = TGifTransparency::FromBitmap);
void WriteBitmapGif(TBitmap& bitmap, TStream& stream, TGifTransparency transparency = TGifTransparency::FromBitmap);
// Written whole or not at all (the old file stays on failure). The notice,
// when given, is told why a colour reduction that cannot be made gives up.
void SaveBitmapGif(TBitmap& bitmap, const std::string& fileName,
                   TGifTransparency transparency = TGifTransparency::FromBitmap,
                   const std::function<void(const std::string&)>& notice = {});
