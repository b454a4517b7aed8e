// What reading a GIF file may cost: the caller sets the limits, the reader
// refuses a file past them before it makes the buffers. The defaults take
// every honest file and stop decompression bombs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Graphics.h"

struct TGifReadOptions {
    // A frame's largest side and most pixels. The bitmap's own limits
    // (TBitmap::MaxSide, TBitmap::MaxPixels) still apply above these.
    int MaxSide = TBitmap::MaxSide;
    std::int64_t MaxPixels = TBitmap::MaxPixels;
    // A frame may have at most FreePixels + PixelsPerEncodedByte * (its
    // encoded bytes) pixels. One LZW code of at least 9 bits yields at most
    // 4,096 pixels, so no real data gives more a byte; the free pixels leave
    // small frames with little data (an early end code, a cut file) alone.
    std::int64_t PixelsPerEncodedByte = 4096;
    std::int64_t FreePixels = 65536;
    // Damaged image data is marked on the frame and decoded as far as it
    // goes; false raises "GIF image data is damaged" instead.
    bool TolerateDamagedData = true;
    // Most frames in a file: about 28 hours at 10 frames a second.
    std::int64_t MaxFrames = 1000000;
    // Most memory a read may hold: the file, the model of every frame and
    // the one frame being decoded. A frame of the most pixels needs well
    // under half of it.
    std::int64_t MaxMemoryBytes = std::int64_t(2) << 30;
};

// "GIF has too many frames (the limit is 1000000)".
std::string GifTooManyFramesMessage(std::int64_t limit);
// "GIF needs more memory than the limit of 2048 MB".
std::string GifMemoryLimitMessage(std::int64_t limit);
