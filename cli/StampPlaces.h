// Placements for stamp, each with its own seal: from --place options
// ("preset=company,page=-1,at=60,230") and from a plan file.
//
// A plan file:
//   {"placements": [
//     {"preset": "company", "set": {"title": "甲方有限公司"}, "page": -1, "at": [60, 230]},
//     {"design": "乙方.json", "page": -1, "at": [150, 230], "rotate": -10},
//     {"design": {...a whole design...}, "page": 1, "at": [40, 40]},
//     {"preset": "contract", "across": true, "y": 140, "pages": "1--1"}]}
// Design paths are taken from the plan file's folder.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/SealOptions.h"
#include "stamp/StampPlan.h"

namespace cli {

struct PlaceSpec {
    std::string where;  // for messages: "--place '...'" or "plan.json placement 2"
    std::string preset, design;
    std::string designJson;  // a design given whole in the plan
    std::vector<std::pair<std::string, std::string>> fields;
    bool across = false;
    int page = 1;
    std::optional<std::pair<double, double>> at;
    double rotate = 0;
    std::optional<std::pair<int, int>> pages;
    std::optional<double> y;
};

// "key=value,..." with keys preset, design, page, at (X,Y), rotate,
// across, pages (A-B), y, and any design field (title=..., ink=blue).
// Raises UsageError.
PlaceSpec ParsePlace(const std::string& text);

// The plan file's placements. Raises EConvertError naming the file and the
// placement, EFOpenError when it cannot be read.
std::vector<PlaceSpec> ReadStampPlan(const std::string& path);

// One seal a distinct design, with its placements. A placement with no
// preset or design takes the command's own seal options.
std::vector<TPlanSeal> PlanSeals(const std::vector<PlaceSpec>& places, const SealOptions& own,
                                 std::vector<std::string>& warnings);

}  // namespace cli
