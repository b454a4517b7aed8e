// Input and output files named on the command line.
#include <algorithm>
#include <cctype>

#include "cli/Cli.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace cli {

// Reads a whole input named on the command line, "-" being standard input, and picks an output
// format from a path's extension, listing the accepted ones when it is not among them.
std::vector<std::uint8_t> ReadInput(const std::string& name) {
    std::vector<std::uint8_t> bytes = name == "-" ? ReadStandardInput() : ReadWholeFile(name);
    // An empty result is refused like an unreadable one, so a zero-byte file is reported as not
    // openable, with the reason that it is empty.
    if (bytes.empty())
        throw EFOpenError(name == "-" ? std::string("Cannot read standard input") : PlatformMsg::OpenFile(name),
                          "The file is empty");
    return bytes;
}

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "out.d/seal" has no extension, and
    // "seal." gives an empty one.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::string OutputExtension(const std::string& path, const std::vector<std::string>& known) {
    const std::string ext = LowerExtension(path);
    if (std::find(known.begin(), known.end(), ext) != known.end()) return ext;
    std::string names;
    // For known {png, svg} this builds ".png, .svg" for the message.
    for (const auto& k : known) names += (names.empty() ? "." : ", .") + k;
    throw EInvalidGraphic("Cannot write '" + path + "': unknown output format " +
                          (ext.empty() ? std::string("(no extension)") : "'." + ext + "'") + "; use " + names);
}

}  // namespace cli
