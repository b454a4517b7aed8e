// The seal's output formats, in one table: what make, batch, the studio's
// export and the help texts know of a format (its suffixes, whether it is
// drawn as a raster or as vectors, its default resolution, its background).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "seal/render/SealExport.h"
#include "seal/render/SealFiles.h"

enum class TSealFormat { Png, Gif, Bmp, Jpeg, Svg, Pdf };

struct TSealFormatInfo {
    TSealFormat Format;
    std::string Name;                   // "png": --format's word, the suffix written
    std::vector<std::string> Suffixes;  // lower case, without the dot; Name first
    bool Vector = false;                // drawn at true size, no DPI
    TSealFileFormat Raster = TSealFileFormat::Png;      // when !Vector
    TSealVectorFormat Vectors = TSealVectorFormat::Svg;  // when Vector
    bool Alpha = false;  // transparent where there is no ink; else on white
    // Pixels an inch when none is asked for; 0 for the caller's default.
    double DefaultDpi = 0;
};

// In the order the help texts list them.
const std::vector<TSealFormatInfo>& SealFormats();
const TSealFormatInfo& SealFormatInfo(TSealFormat format);

// The format a suffix (any case, no dot) names.
std::optional<TSealFormat> SealFormatForSuffix(const std::string& suffix);
// The format a file name's extension names; raises EInvalidGraphic naming
// the extension and the ones known.
TSealFormat SealFormatForPath(const std::string& path);

// Every format's name, each with prefix, joined by sep, the last by lastSep:
// (".", ", ", " or ") gives ".png, .gif, .bmp, .jpg, .svg or .pdf".
std::string SealFormatList(const std::string& prefix, const std::string& sep, const std::string& lastSep,
                           bool rasterOnly = false);

// The resolution a raster of the format is made at when none is asked for.
double DefaultDpiFor(TSealFormat format, double otherwise);
