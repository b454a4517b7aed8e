/*
 * Holds the output formats in one static table. Lookups go by enum, by suffix or by a path's
 * extension. The table also supplies the list of names for help and error texts and each format's
 * default DPI. A raster entry's Vectors field and a vector entry's Raster field are filled but
 * never read.
 */
#include "seal/render/SealFormats.h"

#include <algorithm>
#include <cctype>

#include "platform/Errors.h"

const std::vector<TSealFormatInfo>& SealFormats() {
    using F = TSealFormat;
    // Built once, on the first call. C++ makes that first construction of a local static
    // thread-safe.
    static const std::vector<TSealFormatInfo> formats{
        {F::Png, "png", {"png"}, false, TSealFileFormat::Png, TSealVectorFormat::Svg, true, 0},
        // Office programs place a GIF, which records no size, at OfficeDpi.
        {F::Gif, "gif", {"gif"}, false, TSealFileFormat::Gif, TSealVectorFormat::Svg, true, OfficeDpi},
        {F::Bmp, "bmp", {"bmp"}, false, TSealFileFormat::Bmp, TSealVectorFormat::Svg, false, 0},
        {F::Jpeg, "jpg", {"jpg", "jpeg"}, false, TSealFileFormat::Jpeg, TSealVectorFormat::Svg, false, 0},
        {F::Svg, "svg", {"svg"}, true, TSealFileFormat::Png, TSealVectorFormat::Svg, true, 0},
        {F::Pdf, "pdf", {"pdf"}, true, TSealFileFormat::Png, TSealVectorFormat::Pdf, true, 0},
    };
    return formats;
}

const TSealFormatInfo& SealFormatInfo(TSealFormat format) {
    for (const TSealFormatInfo& f : SealFormats())
        if (f.Format == format) return f;
    // Every enumerator is in the table, so only a value outside them reaches this fallback to PNG.
    return SealFormats().front();
}

std::optional<TSealFormat> SealFormatForSuffix(const std::string& suffix) {
    std::string s = suffix;
    // Lowercased first, so "JPEG" or "Jpg" match the table's lower-case suffixes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const TSealFormatInfo& f : SealFormats())
        if (std::find(f.Suffixes.begin(), f.Suffixes.end(), s) != f.Suffixes.end()) return f.Format;
    return std::nullopt;
}

TSealFormat SealFormatForPath(const std::string& path) {
    // Only '/' counts as a folder separator. A dot before the last slash belongs to a folder, so
    // "out.d/seal" has no extension and "out/Seal.PNG" gives "png".
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (const auto f = SealFormatForSuffix(ext)) return *f;
    // The list joined with ", " throughout reads ".png, .gif, .bmp, .jpg, .svg, .pdf".
    throw EInvalidGraphic("Cannot write '" + path + "': unknown output format " +
                          (ext.empty() ? std::string("(no extension)") : "'." + ext + "'") + "; use " +
                          SealFormatList(".", ", ", ", "));
}

std::string SealFormatList(const std::string& prefix, const std::string& sep, const std::string& lastSep,
                           bool rasterOnly) {
    std::vector<std::string> names;
    for (const TSealFormatInfo& f : SealFormats())
        if (!rasterOnly || !f.Vector) names.push_back(f.Name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? lastSep : sep) + prefix + names[i];
    return list;
}

double DefaultDpiFor(TSealFormat format, double otherwise) {
    const TSealFormatInfo& f = SealFormatInfo(format);
    // Only GIF sets a DefaultDpi (OfficeDpi, 96); every other format returns otherwise.
    return f.DefaultDpi > 0 ? f.DefaultDpi : otherwise;
}
