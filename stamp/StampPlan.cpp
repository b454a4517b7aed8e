#include "stamp/StampPlan.h"

#include <filesystem>

#include "platform/Stream.h"

std::vector<std::uint8_t> StampPlanPdf(const std::vector<std::uint8_t>& pdf, const std::string& name,
                                       const std::vector<TPlanSeal>& seals) {
    if (seals.empty()) throw EPdfError(EPdfError::TKind::NoSuchPage, "nothing to stamp on " + name);
    // Each seal is one stamping of the document as the last one left it, all
    // in memory: a placement that fails leaves no file behind.
    std::vector<std::uint8_t> bytes = pdf;
    for (const TPlanSeal& s : seals) bytes = StampPdf(bytes, name, s.sealPdf, s.job);
    return bytes;
}

void StampPlanFile(const std::string& inName, const std::string& outName, const std::vector<TPlanSeal>& seals,
                   bool inPlace) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool same = fs::exists(outName, ec) && fs::equivalent(inName, outName, ec);
    if (same && !inPlace)
        throw EPdfError(EPdfError::TKind::SameFile,
                        "the output " + outName + " is the input; give --in-place to replace it");
    TMemoryStream in;
    in.LoadFromFile(inName);
    const std::vector<std::uint8_t> out = StampPlanPdf(in.Bytes(), inName, seals);
    const std::string target = same ? fs::canonical(inName).string() : outName;
    WriteFileAtomically(target, out.data(), static_cast<std::int64_t>(out.size()));
}

std::string StampedFileName(const std::string& path, const std::string& suffix) {
    const std::filesystem::path p(path);
    std::string stem = p.stem().string();
    while (!suffix.empty() && stem.size() >= suffix.size() &&
           stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.erase(stem.size() - suffix.size());
    const std::string ext = p.has_extension() ? p.extension().string() : std::string(".pdf");
    return (p.parent_path() / (stem + suffix + ext)).string();
}
