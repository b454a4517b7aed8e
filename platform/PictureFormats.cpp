/*
 * Picks picture formats by their leading bytes and turns a list of formats into extensions or a
 * readable phrase. Every function keeps the order of the list it is given.
 */
#include "platform/PictureFormats.h"

#include <cstring>

// The first format in the given order whose whole signature matches wins. The size test keeps
// memcmp from reading past a buffer shorter than that signature.
const TPictureFormat* PictureFormatOf(TPictureFormats formats, const std::uint8_t* bytes, std::size_t size) {
    for (const TPictureFormat* f : formats)
        if (size >= f->Signature.size() && std::memcmp(bytes, f->Signature.data(), f->Signature.size()) == 0) return f;
    return nullptr;
}

std::vector<std::string> PictureExtensions(TPictureFormats formats) {
    std::vector<std::string> out;
    for (const TPictureFormat* f : formats) out.emplace_back(f->Extension);
    return out;
}

std::string PictureFormatList(TPictureFormats formats, bool extensions) {
    std::string out;
    std::size_t i = 0;
    for (const TPictureFormat* f : formats) {
        // The last separator is " or " and the earlier ones are ", ". With three formats, i=1
        // gives ", " and i=2 gives " or ", so the result is "BMP, PNG or GIF". One format gets no
        // separator, and an empty list gives "".
        if (i > 0) out += i + 1 == formats.size() ? " or " : ", ";
        out += extensions ? std::string(".") + f->Extension : std::string(f->Name);
        ++i;
    }
    return out;
}
