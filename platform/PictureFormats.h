// The picture file formats the program reads and writes, listed once: the
// classic picture registry, the command line's suffix and signature checks
// and their help all take them from here.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct TPictureFormat {
    const char* Extension;       // lower case, no dot
    const char* Name;            // as messages name it
    const char* Description;     // as the picture registry lists it
    std::string_view Signature;  // the first bytes of every such file
};

inline constexpr TPictureFormat BmpPictureFormat{"bmp", "BMP", "Bitmaps", "BM"};
inline constexpr TPictureFormat PngPictureFormat{"png", "PNG", "Portable Network Graphics",
                                                 std::string_view("\x89PNG\r\n\x1A\n", 8)};
inline constexpr TPictureFormat GifPictureFormat{"gif", "GIF", "CompuServe GIF Image", "GIF8"};

using TPictureFormats = std::initializer_list<const TPictureFormat*>;

// The format of those given whose signature the bytes begin with, or null.
const TPictureFormat* PictureFormatOf(TPictureFormats formats, const std::uint8_t* bytes, std::size_t size);
// Their extensions, in order.
std::vector<std::string> PictureExtensions(TPictureFormats formats);
// "BMP or PNG", "BMP, PNG or GIF": their names, or with extensions set
// ".bmp or .png".
std::string PictureFormatList(TPictureFormats formats, bool extensions = false);
