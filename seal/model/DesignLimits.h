// The allowed range of every numeric design field, in one place: the
// checks, the file reader's messages and the studio's controls use them.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/Message.h"

struct TDesignRange {
    double Min, Max;
    double Step;       // 0: any value
    const char* Unit;  // "mm", "degrees" or ""
};

// "1 to 30 mm in 0.05 mm steps"
std::string DescribeRange(const TDesignRange& r);
// "VALUE is out of range; allowed " and the range, as a message.
std::pair<TMessageKind, std::vector<std::string>> RangeProblem(const std::string& value, const TDesignRange& r);

namespace Limits {
inline constexpr TDesignRange ShapeSide{5, 150, 0.05, "mm"};
inline constexpr TDesignRange Corner{0, 75, 0.05, "mm"};  // at most half the shorter side
inline constexpr TDesignRange BorderWidth{0, 5, 0.05, "mm"};
inline constexpr TDesignRange InnerGap{0, 10, 0.05, "mm"};
inline constexpr TDesignRange InnerWidth{0, 3, 0.05, "mm"};
inline constexpr TDesignRange TextHeight{0.5, 40, 0.05, "mm"};
inline constexpr TDesignRange CodeHeight{0.5, 10, 0.05, "mm"};
inline constexpr TDesignRange WidthRatio{0.1, 3, 0, ""};
inline constexpr TDesignRange Inset{0, 20, 0.05, "mm"};
inline constexpr TDesignRange Tilt{-45, 45, 0, "degrees"};
inline constexpr TDesignRange ArcAngle{-180, 180, 0, "degrees"};
inline constexpr TDesignRange CodeSpan{0, 180, 0, "degrees"};
inline constexpr TDesignRange Offset{-75, 75, 0.05, "mm"};
inline constexpr TDesignRange EmblemSize{0, 150, 0.05, "mm"};
inline constexpr TDesignRange AgedStrength{0, 100, 0, ""};
inline constexpr TDesignRange AgedSeed{0, 999999999, 0, ""};
inline constexpr std::size_t MaxLines = 8;
// Characters a text may hold. A title of 2000 is more than the longest arc
// takes at the smallest height and narrowest width; past that a text is
// refused before any work is done on it.
inline constexpr std::size_t MaxTitleChars = 2000;
inline constexpr std::size_t MaxCodeChars = 2000;
inline constexpr std::size_t MaxLineChars = 2000;
inline constexpr std::size_t MaxNameChars = 100;
inline constexpr std::size_t MaxSuffixChars = 10;
inline constexpr std::size_t MaxFaceChars = 200;
inline constexpr std::size_t MaxConventionChars = 2000;
inline constexpr std::size_t MaxFileNameChars = 4096;
inline constexpr std::size_t MaxAnyTextChars = 4096;
inline constexpr int LastEmblem = 24;
}  // namespace Limits
