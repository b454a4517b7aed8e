/*
 * Applies a list of seals to one PDF, feeding each StampPdf call the previous call's output, and
 * derives the file name for the stamped copy. The file variant hands that chain to
 * StampFileToFile, so reading, stamping every seal and the single write happen in one call.
 */
#include "stamp/StampPlan.h"

#include <filesystem>

#include "platform/Stream.h"

std::vector<std::uint8_t> StampPlanPdf(const std::vector<std::uint8_t>& pdf, const std::string& name,
                                       const std::vector<TPlanSeal>& seals, std::vector<std::string>* warnings) {
    // An empty list is refused before any work is done, rather than returning the document
    // unchanged.
    if (seals.empty()) throw EPdfError(TErrorKind::NoSuchPage, "nothing to stamp on " + name);
    // Each seal is one stamping of the document as the last one left it, all
    // in memory: a placement that fails leaves no file behind.
    std::vector<std::uint8_t> bytes = pdf;
    // The order of the seals is the order of stamping, and one warnings list collects every seal's
    // warnings.
    for (const TPlanSeal& s : seals) bytes = StampPdf(bytes, name, s.sealPdf, s.job, warnings);
    return bytes;
}

void StampPlanFile(const std::string& inName, const std::string& outName, const std::vector<TPlanSeal>& seals,
                   bool inPlace, std::vector<std::string>* warnings) {
    // The lambda reports errors under inName, even when the output goes to another file.
    StampFileToFile(
        inName, outName, inPlace,
        [&](const std::vector<std::uint8_t>& pdf) { return StampPlanPdf(pdf, inName, seals, warnings); }, warnings);
}

std::string StampedFileName(const std::string& path, const std::string& suffix) {
    const std::filesystem::path p(path);
    std::string stem = p.stem().string();
    // The suffix is stripped repeatedly: with suffix "-stamped", "a-stamped-stamped.pdf" comes
    // down to stem "a" and then becomes "a-stamped.pdf". An empty suffix skips the loop, which
    // could otherwise never end.
    while (!suffix.empty() && stem.size() >= suffix.size() &&
           stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.erase(stem.size() - suffix.size());
    // A path with no extension gets ".pdf", so "report" becomes "report<suffix>.pdf"; the parent
    // folder is kept.
    const std::string ext = p.has_extension() ? p.extension().string() : std::string(".pdf");
    return (p.parent_path() / (stem + suffix + ext)).string();
}
