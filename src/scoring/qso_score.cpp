/*
 * Extracts the locator from a received exchange, tells whether a station is new on a band, and
 * keeps the score counters in gScoring. ScoreNewQso adds raw distance points and field bonuses;
 * the band weights are applied only when a total is asked for. FinalScore is therefore current
 * only after ComputeFinalScore has run again.
 */
#include "scoring/qso_score.h"

#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_state.h"
#include "stations/station_list.h"

namespace {
constexpr std::size_t kExchangeLength = 8;
}  // namespace

// With p the one-based place of the first capital, "7KO85" gives p = 2, gains two zeros and
// becomes "007KO85 ", so "KO85" is returned. "1234KO85" stays as it is and its locator is taken
// from the fifth character.
std::string NormaliseExchange(std::string& exchange) {
  std::size_t p = 0;
  for (std::size_t i = 0; i < exchange.size() && i < kExchangeLength; ++i) {
    if (IsCapitalLatin(exchange[i])) {
      p = i + 1;
      break;
    }
  }
  // Padding to eight first keeps exchange[3] and the final substr within the text, even for an
  // empty exchange.
  exchange = PadRight(Cut(exchange, kExchangeLength), kExchangeLength);
  // The serial number gets three digits, so the locator starts at 4.
  if (p >= 1 && p <= 3) exchange = Cut(std::string(4 - p, '0') + exchange, kExchangeLength);
  // A fourth character below "A" is the fourth digit of a serial number.
  const bool fromFour = static_cast<unsigned char>(exchange[3]) >= 'A';
  return exchange.substr(fromFour ? 3 : 4, 4);
}

bool MarkWorkedStation(std::string_view call, int band, std::string_view locator) {
  band = ValidBand(band);
  int insertAt = 0;
  int i = FindStation(call, &insertAt);
  bool isNew = true;
  // The mark is read here, before MarkStationWorked below sets it; the other way round no station
  // would be new.
  if (i > 0) {
    // Band 7 has no mark of its own (column 21 is the origin mark).
    isNew = band == kNoBand || StationAt(i)[StationMarkColumn(band) - 1] == ' ';
  } else {
    const std::string padded = PadRight(Cut(call, kStationCallLength), kStationCallLength);
    // A full list (or heap) leaves the station unrecorded: a repeat with it
    // on the same band scores again.
    if (!InsertStationAt(insertAt, padded + std::string(kStationEntryLength - kStationCallLength, ' ')))
      return true;
    i = insertAt;
  }
  SetStationLocator(i, locator);
  if (band <= kGridBands) MarkStationWorked(i, band);
  return isNew;
}

int FieldNumber(char letter) {
  if (!IsLocatorFieldLetter(letter)) return 0;
  // Adding 18 before the remainder keeps letters before J from going negative: A gives (-9 + 18) %
  // 18 + 1 = 10.
  return (letter - 'J' + kFieldCount) % kFieldCount + 1;
}

bool IsValidLocator(std::string_view l) { return IsLocatorSquare(l.substr(0, 4)); }

int DistancePointsFor(Real48 distanceKm) {
  std::int64_t k = Real48Round(distanceKm);
  // Makes a full thousand belong to the lower bracket: 1000 km becomes 999 and earns 31 points,
  // 1001 km earns 35.
  if (k > 0) --k;
  const std::int64_t bracket = k / 1000;
  return DistancePoints[static_cast<std::size_t>(bracket < 7 ? (bracket < 0 ? 0 : bracket) : 7)];
}

// Does not check for repeats: a second call adds the distance points again, though not the field
// bonus.
NewQsoScore ScoreNewQso(int band, std::string_view locator) {
  band = ValidBand(band);
  NewQsoScore score;
  if (!IsValidLocator(locator)) return score;
  score.scored = true;
  const int x = FieldNumber(locator[0]);
  const int y = FieldNumber(locator[1]);
  score.distanceKm = DistanceKm(locator);
  score.points = DistancePointsFor(score.distanceKm);
  // Band 7 has no field grid and earns no field bonus.
  if (band <= kGridBands && !gScoring.WorkedFieldGrid[band][x][y]) {
    gScoring.WorkedFieldGrid[band][x][y] = true;
    score.newField = MapField{x, y};
    gScoring.BandStats[band].bonus += FieldBonus;
    gScoring.TotalBonus += FieldBonus;
  }
  gScoring.BandStats[band].points += score.points;
  return score;
}

std::int64_t WeightedBandPoints(int band) {
  if (band < 1 || band > kGridBands) return 0;
  // Each band is rounded before summing: 31 points at 1.25 are 38.75 and count as 39.
  return Real48Round(Real48FromInt(gScoring.BandStats[band].points) * BandPointFactor[band]);
}

std::int64_t WeightedPointsSum() {
  std::int64_t sum = 0;
  for (int b = 1; b <= kGridBands; ++b) sum += WeightedBandPoints(b);
  return sum;
}

Real48 ComputeFinalScore() {
  gScoring.FinalScore = Real48FromInt(WeightedPointsSum()) + Real48FromInt(gScoring.TotalBonus);
  return gScoring.FinalScore;
}

void ClearScores() {
  // The reset replaces the whole record, so the coordinates are carried across it.
  const Real48 lat = gScoring.OwnLatitude, lon = gScoring.OwnLongitude;
  ResetScoringData();
  gScoring.OwnLatitude = lat;
  gScoring.OwnLongitude = lon;
}

void CountQso(int band) {
  // The band is used as an index unchecked.
  ++gScoring.BandStats[static_cast<std::size_t>(band)].qsos;
  ++gScoring.TotalQsos;
}

void SetOwnLocator(std::string_view locator) { LocatorToRadians(locator, gScoring.OwnLatitude, gScoring.OwnLongitude); }
