/*
 * Checks the conversion of a locator into coordinates and the distance from the own square to
 * another one. DistanceKm is given only the far locator, so the fixture first stores KO85 as the
 * own position in the global gScoring. The distance tests then compare rounded kilometres, exact
 * end values and ranges. With the show flag the same call also writes to the fake screen, which
 * the last test reads back.
 */
#include "scoring/locator.h"

#include <gtest/gtest.h>

#include "scoring/scoring_data.h"
#include "scoring/scoring_panels.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

class LocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude); }
  Scenario sc;
};

long double Deg(Real48 r) { return Real48ToLongDouble(r) * 180 / kPi; }

// KO85 by hand: K is one field east of J, so 20 + 8 * 2 + 1 = 37 degrees; O is five fields north,
// so 50 + 5 + 0.5 = 55.5.
TEST(LocatorToRadians, CentreOfTheSquare) {
  const struct {
    const char* locator;
    long double lat, lon;
  } cases[] = {
      {"JJ00", 0.5L, 1},     {"KO85", 55.5L, 37},   {"BD84", -55.5L, -143},
      {"AA00", -89.5L, -179}, {"RR99", 89.5L, 179}, {"KO85XY", 55.5L, 37},  // cut to 4
  };
  for (const auto& c : cases) {
    Real48 lat, lon;
    LocatorToRadians(c.locator, lat, lon);
    EXPECT_NEAR(Deg(lat), c.lat, 1e-9L) << c.locator;
    EXPECT_NEAR(Deg(lon), c.lon, 1e-9L) << c.locator;
    // Stored as six-byte reals of the extended value.
    EXPECT_EQ(lat, Real48FromLongDouble(c.lat * kPi / 180)) << c.locator;
  }
  // No validation: text that is no locator still gives coordinates, and a
  // short text is taken as padded with blanks.
  Real48 lat, lon;
  LocatorToRadians("??", lat, lon);
  // '?' is two below 'A' and the padding blank 16 below '0': -110 - 16 + 0.5 = -125.5 degrees,
  // which is not clamped to the pole.
  EXPECT_NEAR(Deg(lat), ('?' - 'A' - 9) * 10 + (' ' - '0') + 0.5L, 1e-9L);
}

TEST(EarthRadius, PolarToEquatorial) {
  const Real48 pole = Real48FromLongDouble(kPi / 2);
  EXPECT_NEAR(Real48ToLongDouble(EarthRadius(Real48{}, Real48{})), 6378.275L, 1e-6L);
  EXPECT_NEAR(Real48ToLongDouble(EarthRadius(pole, Real48Neg(pole))), 6356.863L, 1e-6L);
}

TEST_F(LocatorTest, WorkedDistancesFromKO85) {
  const struct {
    const char* locator;
    int km;
  } cases[] = {{"KO85", 0},    {"KO86", 111},  {"LO02", 424},  {"KO59", 571},   {"KN97", 900},
               {"MO06", 1488}, {"JO62", 1595}, {"NO14", 2881}, {"PN78", 6181},  {"BD84", 20003},
               {"KO85  ", 0}};
  for (const auto& c : cases) EXPECT_EQ(Real48Round(DistanceKm(c.locator, false)), c.km) << c.locator;
}

TEST_F(LocatorTest, OwnSquareAndAntipode) {
  EXPECT_TRUE(Real48IsZero(DistanceKm("KO85", false)));
  // C = -1, S = 0: the half circumference of the mean sphere.
  EXPECT_EQ(DistanceKm("BD84", false), Real48FromLongDouble(kMeanEarthRadius * kPi));
}

TEST_F(LocatorTest, QuarterCircleAndNonLocatorTextStayInRange) {
  // KF85 is centred on 34.5 degrees south on the same meridian, exactly 90 degrees from KO85.
  // Either narrow range passes, but the mean sphere's quarter of about 10001.5 km, which lies
  // between them, does not.
  const long double quarter = Real48ToLongDouble(DistanceKm("KF85", false));
  EXPECT_TRUE((quarter > 9993 && quarter < 9995) || (quarter > 10008 && quarter < 10010)) << quarter;
  // The explicit length of 4 keeps the zero byte inside the last text instead of ending it there.
  for (std::string_view text : {std::string_view("    "), std::string_view("????"), std::string_view(""),
                                std::string_view("\xFF\x00\x80Z", 4)}) {
    const long double d = Real48ToLongDouble(DistanceKm(text, false));
    EXPECT_GE(d, 0) << text;
    EXPECT_LE(d, 20003.5L) << text;
  }
}

TEST_F(LocatorTest, ShowFlagWritesTheRoundedDistance) {
  gShell.PanelColour = 1;
  gShell.TextColour = 7;
  const Real48 d = DistanceKm("KO86", true);
  EXPECT_EQ(Real48Round(d), 111);
  // The number is right-aligned in five columns and the rest of the 25-column line is blanked, so
  // a shorter distance leaves nothing of a longer one behind.
  EXPECT_EQ(sc.Text(56, 20, 25), "  111 km                 ");
  EXPECT_EQ(sc.Bg(56, 20), 1);
  EXPECT_EQ(sc.Fg(58, 20), 7);
  // The inverse highlight is left current.
  EXPECT_EQ(Screen().Foreground(), 1);
  EXPECT_EQ(Screen().Background(), 7);
  DistanceKm("BD84", true);
  EXPECT_EQ(sc.Text(56, 20, 8), "20003 km");
  // Without the flag nothing is drawn.
  DistanceKm("KO85", false);
  EXPECT_EQ(sc.Text(56, 20, 8), "20003 km");
}

}  // namespace
