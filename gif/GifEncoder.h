// Writing a one-frame GIF file from an indexed image: the caller picks the
// colour reduction (for a picture that is not indexed yet) and the
// transparent colour; the bytes are those the designer has always saved.
// TGIFImage's save of a bitmap is a front over this.
#pragma once
#include <cstdint>
#include <vector>

#include "gif/GifImageData.h"
#include "palette/ColorReduce.h"
#include "platform/Graphics.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"
#include "platform/Types.h"

struct TGifEncodeOptions {
    // The first palette entry of this colour is marked transparent. A colour
    // the palette lacks still gives the frame its graphic control block, with
    // nothing marked; clNone gives no block (and a GIF87a file).
    TColor Transparent = clNone;
    // The screen's background is the first palette entry of this colour, or
    // entry 0.
    TColor Background = clWhite;
    // Hears the LZW encoder: start, one report a row, end. An EAbort from it
    // cancels the encoding.
    TGifProgress Progress;
};

// The file's bytes. The image has 1, 4 or 8 bits a pixel, sides of 1 to
// 65535 and rows as long as it says; its palette fills the table (entries
// past it black). Raises "GIF image encoding error" otherwise.
std::vector<std::uint8_t> EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options = {});
// The same, appended to out.
void EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options, TMemoryStream& out);

// A picture as the indexed image a GIF holds: a 1, 4 or 8-bit bitmap as it is
// with its own palette, any other reduced to 8 bits by the method given.
// Raises "No GIF Data to write" for an empty bitmap; the notice is told why
// a reduction cannot be made before it gives up.
TIndexedImage GifIndexedImage(const TBitmap& picture, TReductionMethod method, const TInformationNotice& notice = {});

// The colour of the pixel at (x, y), through the palette (black past it).
TColor IndexedPixelColor(const TIndexedImage& image, int x, int y);
