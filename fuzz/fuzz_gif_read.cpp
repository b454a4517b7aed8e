// Fuzz target: a GIF file from anywhere is loaded and every frame decoded.
// Errors of our own kinds are the expected outcome of bad input; anything
// else (a crash, a foreign exception, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/GifImage.h"

// libFuzzer's start-up hook: the program's main is libFuzzer's own (or the
// replay's, which calls this first), so the format is registered here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGifImage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TGIFImage image;
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    try {
        image.LoadFromStream(stream);
    } catch (const Exception&) {
    }
    for (int i = 0; i < image.Count(); ++i) {
        try {
            TGIFFrame* frame = image.Frames(i);
            TBitmap* bitmap = frame->GetBitmap();
            if (!bitmap->Empty()) (void)bitmap->Pixel(bitmap->Width() - 1, 0);
        } catch (const Exception&) {
        }
        // Walk the frames as a viewer or the info command does: one bitmap at a time.
        image.Frames(i)->Bitmap.reset();
    }
    return 0;
}
