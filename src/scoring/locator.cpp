#include "scoring/locator.h"

#include <cmath>
#include <string>

#include "scoring/scoring_data.h"

namespace {
// The angles, the cosine, the ratio, the radius and the distance are kept as
// six-byte reals between the steps; the trigonometry runs in extended
// precision.
long double X(Real48 r) { return Real48ToLongDouble(r); }
Real48 R(long double v) { return Real48FromLongDouble(v); }

int Code(std::string_view s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
}
}  // namespace

void LocatorToRadians(std::string_view locator, Real48& latitude, Real48& longitude) {
  const int c1 = Code(locator, 0) - 'A';
  const int c2 = Code(locator, 1) - 'A';
  const int c3 = Code(locator, 2) - '0';
  const int c4 = Code(locator, 3) - '0';
  // Field J lies at the equator and at the prime meridian; the half steps
  // put the point at the centre of the square.
  const long double latDeg = (c2 - 9) * 10.0L + c4 + 0.5L;
  const long double lonDeg = (c1 - 9) * 20.0L + c3 * 2.0L + 1.0L;
  latitude = R(latDeg * kPi / 180.0L);
  longitude = R(lonDeg * kPi / 180.0L);
}

Real48 EarthRadius(Real48 latitude1, Real48 latitude2) {
  return R(6356.863L + 21.412L * std::cos(std::fabs(X(latitude1)) / 2 + std::fabs(X(latitude2)) / 2));
}

Real48 DistanceKm(std::string_view locator) {
  Real48 lat2, lon2;
  LocatorToRadians(locator.substr(0, 4), lat2, lon2);
  const long double p1 = X(gScoring.OwnLatitude), l1 = X(gScoring.OwnLongitude);
  const long double p2 = X(lat2), l2 = X(lon2);
  const Real48 c = R(std::sin(p2) * std::sin(p1) + std::cos(p2) * std::cos(p1) * std::cos(l2 - l1));
  const Real48 radius = EarthRadius(gScoring.OwnLatitude, lat2);
  Real48 d;
  if (Real48IsZero(c)) {
    d = R(X(radius) * kPi / 2);
  } else {
    const long double cv = X(c);
    const Real48 s = R(std::sqrt(std::fmax(0.0L, 1 - cv * cv)));
    const Real48 t = R(X(s) / cv);
    d = R(X(radius) * std::atan(X(t)));
    // Beyond a quarter circle the angle is measured from the half
    // circumference of the mean sphere.
    if (cv < 0) d = R(kMeanEarthRadius * kPi + X(d));
  }
  return d;
}
