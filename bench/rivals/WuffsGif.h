// The Wuffs GIF decoder, built from its single-file release beside the
// benchmarks (never shipped): every frame of a file decoded as palette
// indexes into one canvas the size of the screen.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called after each frame: the canvas (width * height indexes, top-down)
// and the frame's rectangle on it, clipped to the screen.
typedef void (*WuffsGifFrameFn)(void* context, const uint8_t* canvas, uint32_t width, uint32_t height,
                                uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);

// Number of frames decoded, or -1 when Wuffs reports an error. frameFn may be null.
int WuffsGifDecode(const uint8_t* data, size_t size, WuffsGifFrameFn frameFn, void* context);

#ifdef __cplusplus
}
#endif
