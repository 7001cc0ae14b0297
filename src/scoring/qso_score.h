// The contest's scoring rules: the received exchange and its locator, the
// first QSO with a station on a band, distance points by 1000-km bracket,
// the bonus for the first QSO in each locator field on each band, and the
// weighted band points that make the final score.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scoring/real48.h"

// Points by distance bracket (k div 1000); bracket 7 and above give 62.
inline constexpr std::array<int, 8> DistancePoints = {31, 35, 38, 42, 47, 52, 57, 62};
inline constexpr int FieldBonus = 120;

// Band weights as stored, index = band 1..6; 1.3 and 1.15 lie slightly
// below their decimal values and 1.1 slightly above.
inline constexpr std::array<Real48, 7> BandPointFactor = {
    Real48{},
    Real48FromBytes({0x81, 0x66, 0x66, 0x66, 0x66, 0x26}),  // 1.8 MHz: 1.3
    Real48FromBytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x20}),  // 3.5 MHz: 1.25
    Real48FromBytes({0x81, 0x33, 0x33, 0x33, 0x33, 0x13}),  // 7 MHz: 1.15
    Real48FromBytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x00}),  // 14 MHz: 1.0
    Real48FromBytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x00}),  // 21 MHz: 1.0
    Real48FromBytes({0x81, 0xCD, 0xCC, 0xCC, 0xCC, 0x0C}),  // 28 MHz: 1.1
};

// Pads the exchange (serial digits, then the locator) to 8 characters with
// the serial made three digits long, and returns the 4-character locator.
std::string NormaliseExchange(std::string& exchange);

// Looks the callsign up in the stations list (adding it when new and there
// is room), stores the locator and marks the band; true when the station is
// new on the band. Band 7 has no mark: every QSO there counts as new.
bool MarkWorkedStation(std::string_view call, int band, std::string_view locator);

// Field number 1..18 of a locator letter "A".."R" (J = 1, A = 10), else 0.
int FieldNumber(char letter);
// True for two letters "A".."R" followed by two digits.
bool IsValidLocator(std::string_view locator);
// The points of a QSO at this distance (rounded to whole km first).
int DistancePointsFor(Real48 distanceKm);

// A locator field as the map numbers it: x and y 1..18 (FieldNumber).
struct MapField {
  int x = 0, y = 0;
};
// What a QSO new on its band scored.
struct NewQsoScore {
  bool scored = false;  // false: the locator is invalid and scores nothing
  Real48 distanceKm{};
  int points = 0;
  std::optional<MapField> newField;  // the first QSO in this field on this band
};
// Scores a QSO new on its band: adds to the band's points and, for the first
// QSO in its field on the band, to the bonus.
NewQsoScore ScoreNewQso(int band, std::string_view locator);

// The band's points times its weight, rounded (bands 1..6).
std::int64_t WeightedBandPoints(int band);
// The sum of the six weighted values (band 7 takes no part).
std::int64_t WeightedPointsSum();
// FinalScore := the weighted sum + TotalBonus; returns it.
Real48 ComputeFinalScore();
// Clears the counters, the field grid and the final score; the own
// coordinates stay.
void ClearScores();
// Counts a contact on its band (1..7): every contact counts, dupes included.
void CountQso(int band);
// The own station's coordinates, the centre of its square, from its locator.
void SetOwnLocator(std::string_view locator);
