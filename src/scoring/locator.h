// QTH-locator geometry: the centre of a 4-character locator square and the
// great-circle distance from the own square, on a sphere whose radius
// follows the latitudes of the two squares.
#pragma once

#include <string_view>

#include "platform/text_util.h"
#include "scoring/real48.h"

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr long double kMeanEarthRadius = 6367.28L;  // km

// The letters of a locator's field, "A" to "R".
constexpr bool IsLocatorFieldLetter(int c) { return c >= 'A' && c <= 'R'; }
// A 4-character locator: two field letters, two square digits.
constexpr bool IsLocatorSquare(std::string_view s) {
  return s.size() == 4 && IsLocatorFieldLetter(s[0]) && IsLocatorFieldLetter(s[1]) && IsDecimalDigit(s[2]) &&
         IsDecimalDigit(s[3]);
}

// Field letters and square digits by character code, without validation:
// text that is no locator gives meaningless coordinates. Only the first four
// characters count; a shorter text is taken as padded with blanks.
void LocatorToRadians(std::string_view locator, Real48& latitude, Real48& longitude);
// 6356.863 km at the poles, 6378.275 km at the equator.
Real48 EarthRadius(Real48 latitude1, Real48 latitude2);
// The distance in km (not rounded) from OwnLatitude/OwnLongitude.
Real48 DistanceKm(std::string_view locator);
