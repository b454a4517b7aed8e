// Level tables of the fixed-palette methods.
#pragma once
#include <array>
#include <cstdint>

inline constexpr std::array<std::uint8_t, 4> Levels4 = {0, 85, 170, 255};
inline constexpr std::array<std::uint8_t, 6> Levels6 = {0, 51, 102, 153, 204, 255};
inline constexpr std::array<std::uint8_t, 7> Levels7 = {0, 43, 85, 128, 170, 213, 255};
inline constexpr std::array<std::uint8_t, 8> Levels8 = {0, 36, 73, 109, 146, 182, 219, 255};

using TLevelIndex = std::array<std::uint8_t, 256>;

struct TLevelIndexTables {
    TLevelIndex LevelIndex4{}, LevelIndex6{}, LevelIndex7{}, LevelIndex8{};
};

// Index of the entry of levels[0..last] nearest to value; the lower index on a tie.
int NearestLevel(int value, const std::uint8_t* levels, int last);
// Fills the four index tables.
void BuildLevelTables(TLevelIndexTables& tables);
// The process-wide tables, built once at start and read-only afterwards.
const TLevelIndexTables& LevelIndexTables();

// Calls rowMapper(source row, destination row, width) for every stored row.
using TRowMapper = void (*)(const std::uint8_t* source, std::uint8_t* destination, int width);
struct TBitmapInfoHeader;
void MapRows(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8, TRowMapper rowMapper,
             int bitsOut);
void MapRowLevels784(const std::uint8_t* source, std::uint8_t* destination, int width);
void MapRowLevels666(const std::uint8_t* source, std::uint8_t* destination, int width);
