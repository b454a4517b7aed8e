// A stamping plan: several seals, each with its own placements (a point on
// a page, or the cross-page seal), put on one document in one go. Most
// contracts take two or three: each party's seal on the signature page and
// the cross-page seal over the edges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stamp/PdfStamp.h"

struct TPlanSeal {
    std::vector<std::uint8_t> sealPdf;  // the seal as its one-page PDF
    TStampJob job;                      // where this seal goes
};

// Every seal stamped on the document in memory; the document is written
// once, by the caller. Raises what StampPdf raises, before any output.
std::vector<std::uint8_t> StampPlanPdf(const std::vector<std::uint8_t>& pdf, const std::string& name,
                                       const std::vector<TPlanSeal>& seals,
                                       std::vector<std::string>* warnings = nullptr);

// File to file, as StampPdfFile: the output replaces its target atomically.
void StampPlanFile(const std::string& inName, const std::string& outName, const std::vector<TPlanSeal>& seals,
                   bool inPlace, std::vector<std::string>* warnings = nullptr);

// The stamped copy's name: "contract.pdf" -> "contract<suffix>.pdf", and a
// name that already ends in the suffix (once or more) gets it once only.
std::string StampedFileName(const std::string& path, const std::string& suffix);
