// Writing GIF files. A one-frame file from an indexed image: the caller picks
// the colour reduction (for a picture that is not indexed yet) and the
// transparent colour; the bytes are those the designer has always saved.
// Any file, frames and blocks as the caller lays them out, through
// EncodeGifFile. TGIFImage's saves are fronts over these.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gif/GifFileBlocks.h"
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

// Each string as one data sub-block (at most its first 255 bytes; empty
// strings write nothing), then the block terminator. Null writes the terminator.
void WriteSubBlocks(TStream& stream, const TStringList* strings);

// One frame of a file EncodeGifFile writes.
struct TGifFileFrame {
    std::vector<const TGifExtensionBlock*> Extensions;  // written before the frame, in order
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    // Written after the descriptor, at 2^LocalBits entries, when given.
    const TColorTable* LocalTable = nullptr;
    int LocalBits = 0;
    // The image data block as it stands (code size byte, sub-blocks,
    // terminator), or else Pixels: rows of Rows' form, encoded here.
    std::span<const std::uint8_t> Codes;
    TGifRows Rows;
    const std::uint8_t* Pixels = nullptr;
};

// A whole file, header to trailer.
struct TGifFile {
    bool Version89a = false;
    std::uint16_t ScreenWidth = 0, ScreenHeight = 0;
    // Written at 2^GlobalBits entries (those past its count zero), when given.
    const TColorTable* GlobalTable = nullptr;
    int GlobalBits = 0;
    int ColorResolution = 1;  // bits, 1..8
    std::uint8_t BackgroundIndex = 0;
    std::uint8_t AspectRatio = 0;
    bool Loop = false;  // a NETSCAPE2.0 block after the table
    std::uint16_t RepeatCount = 0;
    const TStringList* Comment = nullptr;  // a comment block before the trailer, when not empty
    std::vector<TGifFileFrame> Frames;
};

// Appended to out. After frame i's codes are made from its rows, madeCodes
// hears (i, the offset in out where they begin); they end at out's
// position. A frame with neither codes nor rows raises "No GIF Data to
// write" when it is reached; an EAbort from progress passes through.
void EncodeGifFile(const TGifFile& file, TMemoryStream& out, const TGifProgress& progress = {},
                   const std::function<void(std::size_t, std::int64_t)>& madeCodes = {});
