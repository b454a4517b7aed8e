// Message texts of the GIF unit. Every one is raised as EInvalidGraphicOperation.
#pragma once
#include <cstdio>
#include <string>

namespace GifMsg {
inline constexpr const char* ChangeGIFSize = "Cannot change the Size of a GIF image";
inline constexpr const char* WrongGIFColors = "Wrong number of colors; must be a power of 2";
inline constexpr const char* NoGIFData = "No GIF Data to write";
inline constexpr const char* GIFEncodeError = "GIF image encoding error";
inline constexpr const char* UnknownGIFVersion = "Unknown GIF version";
inline std::string UnrecognizedExtension(unsigned label) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Unrecognized extension block: %.2X", label & 0xFFu);
    return buf;
}
}  // namespace GifMsg

// The clipboard format name the GIF unit registers (its file format is in
// platform/PictureFormats.h).
namespace GifNames {
inline constexpr const char* ClipboardFormatName = "GIF Image";
}  // namespace GifNames
