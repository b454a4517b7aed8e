// What a frame's codes are made from, shared by the encoder face and the
// TGIFImage model's writer.
#pragma once
#include <cstdint>
#include <vector>

#include "gif/GifEncoder.h"
#include "gif/GifFileBlocks.h"
#include "gif/GifImageData.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"

// 1, 4 or 8-bit top-down rows and their colour table. Rows point into a
// bitmap the caller keeps, or into Reduced.
struct TGifFrameSource {
    TGifRows Info;
    const std::uint8_t* Rows = nullptr;
    TColorTable Table;
    TIndexedImage Reduced;
};

// 2^bits entries: up to 256 of the palette, the rest black.
TColorTable GifColorTable(const std::vector<TRGBQuad>& palette, int bits);
// The checked rows and table of an indexed image, pointing into it; "GIF
// image encoding error" for a depth or size a GIF cannot hold.
TGifFrameSource IndexedFrameSource(const TIndexedImage& image);
// The one-frame file of the source appended to out, as EncodeGif writes it.
void WriteOneFrameGif(TMemoryStream& out, const TGifFrameSource& source, const TGifEncodeOptions& options);
