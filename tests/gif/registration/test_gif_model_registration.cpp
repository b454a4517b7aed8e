// A program that only includes the GIF header and calls nothing of it: the
// "gif" picture format must still be registered (the static linker keeps
// the registration because the header refers to it).
#include <cstdio>

#include "gif/GifImage.h"

int main() {
    const TFileFormat* f = TPicture::FindFileFormat("gif");
    if (!f || f->Description != "CompuServe GIF Image" || f->ClassName != "TGIFImage") {
        std::fprintf(stderr, "the gif picture format is not registered\n");
        return 1;
    }
    auto graphic = f->Create();
    if (!graphic || graphic->ClassName() != "TGIFImage") {
        std::fprintf(stderr, "the gif picture format does not make a TGIFImage\n");
        return 1;
    }
    return 0;
}
