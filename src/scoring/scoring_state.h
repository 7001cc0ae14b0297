// State of the scoring room: the counters per band, the worked locator
// fields, the final score and the own station's coordinates. One struct,
// reset in one call.
// The other rooms read it through Scoring() and change it through the
// scoring room's functions; the writable record is scoring_data.h's,
// which only the room's own modules and the tests include.
#pragma once

#include <array>
#include <cstdint>

#include "scoring/real48.h"

struct BandStat {
  std::int32_t qsos = 0;    // every QSO, repeats included
  std::int32_t points = 0;  // sum of distance points
  std::int32_t bonus = 0;   // sum of field bonuses
};

// Locator fields are numbered 1..18 from the prime meridian and the equator
// eastward and northward: J = 1 ... R = 9, A = 10 ... I = 18.
inline constexpr int kFieldCount = 18;
inline constexpr int kGridBands = 6;

struct ScoringData {
  // Index = band 1..7 (7: a read-back frequency that is none of the six).
  std::array<BandStat, 8> BandStats{};
  std::int32_t TotalQsos = 0;
  std::int32_t TotalBonus = 0;
  // [band][longitude field 1..18][latitude field 1..18]; index 0 unused.
  // Bands 1..6 are marked; the row of band 7 exists so that the map of that
  // band can be drawn, and stays empty.
  std::array<std::array<std::array<bool, kFieldCount + 1>, kFieldCount + 1>, 8> WorkedFieldGrid{};
  Real48 FinalScore{};
  // Centre of the own square in radians, set from the own locator.
  Real48 OwnLatitude{};
  Real48 OwnLongitude{};
};

const ScoringData& Scoring();
void ResetScoringData();
