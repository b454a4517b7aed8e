// Builds the Wuffs release with only the modules GIF decoding needs and
// wraps the decode loop.
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include WUFFS_RELEASE_FILE

#include <stdlib.h>

#include "WuffsGif.h"

int WuffsGifDecode(const uint8_t* data, size_t size, WuffsGifFrameFn frameFn, void* context) {
    // frames becomes the count only after the loop reaches end of data. Every earlier jump to done
    // therefore returns -1, and done frees all three buffers, since free(NULL) does nothing.
    int frames = -1;
    uint8_t* pixels = NULL;
    uint8_t* work = NULL;
    wuffs_gif__decoder* dec = wuffs_gif__decoder__alloc();
    if (!dec) return -1;
    // The whole input is one reader buffer marked closed, so the decoder knows no more bytes will
    // follow.
    wuffs_base__io_buffer src = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__image_config ic;
    if (wuffs_gif__decoder__decode_image_config(dec, &ic, &src).repr) goto done;
    uint32_t w = wuffs_base__pixel_config__width(&ic.pixcfg);
    uint32_t h = wuffs_base__pixel_config__height(&ic.pixcfg);
    // This forces an indexed format: a palette followed by one byte per pixel. For a 100 × 50
    // screen, len is the palette length plus 5,000.
    wuffs_base__pixel_config__set(&ic.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
    size_t len = WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH + (size_t)w * h;
    pixels = (uint8_t*)malloc(len);
    wuffs_base__pixel_buffer pb;
    if (!pixels ||
        wuffs_base__pixel_buffer__set_from_slice(&pb, &ic.pixcfg, wuffs_base__make_slice_u8(pixels, len)).repr)
        goto done;
    uint64_t workLen = wuffs_gif__decoder__workbuf_len(dec).max_incl;
    // At least one byte is requested because malloc(0) may return NULL, which would look like a
    // failed allocation.
    work = (uint8_t*)malloc(workLen ? workLen : 1);
    if (!work) goto done;
    // The canvas handed to the callback starts past the palette, at the first index byte.
    const uint8_t* canvas = pixels + WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH;
    int n = 0;
    for (;;) {
        wuffs_base__frame_config fc;
        wuffs_base__status st = wuffs_gif__decoder__decode_frame_config(dec, &fc, &src);
        // Only the end-of-data note ends the loop normally; any other non-null status is an error.
        if (st.repr == wuffs_base__note__end_of_data) break;
        if (st.repr) goto done;
        // SRC blending makes each frame's indexes replace the canvas bytes inside its rectangle.
        st = wuffs_gif__decoder__decode_frame(dec, &pb, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                              wuffs_base__make_slice_u8(work, workLen), NULL);
        if (st.repr) goto done;
        ++n;
        if (frameFn) {
            wuffs_base__rect_ie_u32 r = wuffs_base__frame_config__bounds(&fc);
            frameFn(context, canvas, w, h, r.min_incl_x, r.min_incl_y, r.max_excl_x, r.max_excl_y);
        }
    }
    frames = n;
done:
    free(work);
    free(pixels);
    free(dec);
    return frames;
}
