#include "gif/GifImage.h"

void TGIFImage::LoadFromStream(TStream&) { throw EInvalidGraphicOperation("GIF reading is not available yet"); }

void TGIFImage::LoadFromFile(const std::string& fileName) { TGraphic::LoadFromFile(fileName); }

void TGIFImage::ReadData(TStream&) { throw EInvalidGraphicOperation("GIF reading is not available yet"); }

void TGIFImage::LoadFromClipboardFormat(std::uint32_t, TClipboardStore&) {
    throw EInvalidGraphicOperation("GIF reading is not available yet");
}

void TGIFImage::ReadGIFStream(TStream&, std::int64_t) {
    throw EInvalidGraphicOperation("GIF reading is not available yet");
}
