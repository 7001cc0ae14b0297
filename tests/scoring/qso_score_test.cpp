/*
 * Follows a contact through scoring: the typed exchange is split into serial and locator, the
 * station is marked as worked on its band, and a new contact earns distance points and perhaps a
 * field bonus. Those totals are then weighted by band and summed into the final score. The results
 * pass through the globals gScoring and gQso and the station list, so the fixture sets the own
 * position first and the weighting tests clear the scoring data before they start. Marking has to
 * come before scoring, because it decides whether the contact counts.
 */
#include "scoring/qso_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "log/qso_data.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "scoring/scoring_panels.h"
#include "shell/shell_data.h"
#include "stations/station_list.h"
#include "support/scenario.h"

namespace {

// The exchange is rewritten in place to eight characters and the locator is returned. In these
// cases it is read from the fourth character when a capital letter stands there and from the fifth
// otherwise: "001KO85 " gives "KO85", while "12345KO8" gives "5KO8".
TEST(NormaliseExchange, SerialGetsThreeDigitsAndTheLocatorIsTaken) {
  const struct {
    std::string typed, exchange, locator;
  } cases[] = {
      {"1KO85", "001KO85 ", "KO85"},     {"12KO85", "012KO85 ", "KO85"},
      {"123KO85", "123KO85 ", "KO85"},   {"1234KO85", "1234KO85", "KO85"},
      {"KO85", "000KO85 ", "KO85"},      {"1234", "1234    ", "    "},
      {"", "        ", "    "},          {"12345KO8", "12345KO8", "5KO8"},
      {"1KO85XYZW", "001KO85X", "KO85"},  // longer than 8: cut first
      {"1ko85", "1ko85   ", "5   "},      // lower case is no letter here
  };
  for (const auto& c : cases) {
    std::string ex = c.typed;
    EXPECT_EQ(NormaliseExchange(ex), c.locator) << c.typed;
    EXPECT_EQ(ex, c.exchange) << c.typed;
  }
}

class ScoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude);
    gShell.PanelColour = 1;
  }
  // The registration's steps for one QSO: mark, then score when new.
  bool Log(const char* call, int band, const char* locator, bool show = false) {
    // A repeat skips ScoreQso, so these two texts are what Result() returns for it. Without them
    // the points of the contact before would still be there.
    gQso.PointsText = " -";
    gQso.NewFieldText = "  ";
    const bool isNew = MarkWorkedStation(call, band, locator);
    if (isNew) ScoreQso(band, locator, show);
    return isNew;
  }
  std::string Result() const { return gQso.PointsText + gQso.NewFieldText; }
  Scenario sc;
};

// Band 4 shows the sums: 31 + 57 + 62 points, and three new fields (KO, PN, FN) at 120 each make
// 360. With the single KO bonus on band 3 the total is 480.
TEST_F(ScoringTest, FirstQsoPerBandScoresAndTheFieldBonusOncePerBand) {
  const struct {
    const char* call;
    int band;
    const char* locator;
    bool isNew;
    const char* result;  // PointsText + NewFieldText
  } steps[] = {
      {"UA3AAA", 3, "KO85", true, "31KO"},   // own square: 0 km
      {"UA3BBB", 3, "KO86", true, "31  "},   // same field on the band
      {"UA3AAA", 4, "KO85", true, "31KO"},   // other band: field bonus again
      {"UA3AAA", 3, "LO02", false, " -  "},  // repeat on the band: nothing
      {"RA9XYZ", 4, "PN78", true, "57PN"},
      {"UA1CCC", 4, "FN31", true, "62FN"},   // off the map: scores, bonus
  };
  for (const auto& s : steps) {
    EXPECT_EQ(Log(s.call, s.band, s.locator), s.isNew) << s.call << " " << s.band;
    EXPECT_EQ(Result(), s.result) << s.call << " " << s.band;
  }
  EXPECT_EQ(gScoring.BandStats[3].points, 62);
  EXPECT_EQ(gScoring.BandStats[3].bonus, 120);
  EXPECT_EQ(gScoring.BandStats[4].points, 31 + 57 + 62);
  EXPECT_EQ(gScoring.BandStats[4].bonus, 360);
  EXPECT_EQ(gScoring.TotalBonus, 480);
  EXPECT_TRUE(gScoring.WorkedFieldGrid[3][FieldNumber('K')][FieldNumber('O')]);
  EXPECT_FALSE(gScoring.WorkedFieldGrid[5][FieldNumber('K')][FieldNumber('O')]);
  // The repeat updated the station's locator.
  const int i = FindStation("UA3AAA    ");
  ASSERT_GT(i, 0);
  // The call takes ten characters and the locator starts at the eleventh. The mark of band n is
  // character 14 + n, so bands 3 and 4 are at 17 and 18.
  EXPECT_EQ(StationAt(i), "UA3AAA    LO02  ++   ");
}

// The bad locators include letters past R, a zero in place of the letter O, a letter where a digit
// belongs, lower case and a short text. The contact is still marked as new, since marking does not
// depend on a valid locator.
TEST_F(ScoringTest, InvalidLocatorScoresNothing) {
  for (const char* locator : {"KS85", "SO85", "K085", "KOA5", "    ", "5KO8", "ko85", "KO8"}) {
    EXPECT_TRUE(Log("UA3AAA", 1, locator)) << locator;
    EXPECT_EQ(Result(), " -  ") << locator;
    // Forgets the mark on band 1; otherwise the same call would be a repeat in the next round and
    // never reach ScoreQso.
    ResetStationsData();
  }
  EXPECT_EQ(gScoring.BandStats[1].points, 0);
  EXPECT_EQ(gScoring.TotalBonus, 0);
}

TEST_F(ScoringTest, BandSevenHasNoMarkAndNoBonus) {
  // The plus is character 21, just where a mark for band 7 would fall by the layout of the other
  // bands.
  ASSERT_TRUE(InsertStationAt(1, "UA3AAA              +"));
  EXPECT_TRUE(Log("UA3AAA", 7, "KO86"));
  EXPECT_EQ(Result(), "31  ");
  // A repeat counts as new again, and the origin mark is left alone.
  EXPECT_TRUE(Log("UA3AAA", 7, "KO86"));
  EXPECT_EQ(StationAt(1), "UA3AAA    KO86      +");
  EXPECT_EQ(gScoring.BandStats[7].points, 62);
  EXPECT_EQ(gScoring.BandStats[7].bonus, 0);
  EXPECT_EQ(gScoring.TotalBonus, 0);
  EXPECT_EQ(WeightedPointsSum(), 0);
}

// The distance is rounded to whole kilometres before the bracket is chosen: 1000.4 becomes 1000
// and earns 31, 1000.5 becomes 1001 and earns 35.
TEST(DistancePointsFor, ThousandKilometreBrackets) {
  const struct {
    long double km;
    int points;
  } cases[] = {{0, 31},      {0.4L, 31},    {1000, 31},    {1000.4L, 31}, {1000.5L, 35},
               {2000, 35},   {2000.5L, 38}, {3001, 42},    {4001, 47},    {5001, 52},
               {6001, 57},   {7000, 57},    {7000.5L, 62}, {20003.4L, 62}};
  for (const auto& c : cases) EXPECT_EQ(DistancePointsFor(Real48FromLongDouble(c.km)), c.points) << c.km;
}

TEST(FieldNumber, NumberedFromJEastwardAndNorthward) {
  const std::pair<char, int> cases[] = {{'J', 1}, {'K', 2}, {'R', 9}, {'A', 10}, {'I', 18}, {'S', 0}, {'a', 0}};
  for (const auto& [letter, n] : cases) EXPECT_EQ(FieldNumber(letter), n) << letter;
}

TEST_F(ScoringTest, ShowDrawsTheNewFieldInTheMap) {
  // The map has three columns to a field and one row, with north at the top. JJ (1, 1) is at
  // column 26, row 12, so AR (10, 9) is at column 26 + 9 * 3 = 53, row 12 - 8 = 4.
  Log("UA3AAA", 2, "JJ00", true);
  EXPECT_EQ(sc.Text(26, 12, 3), "JJ ");
  EXPECT_EQ(sc.Fg(26, 12), 15);
  EXPECT_EQ(sc.Bg(26, 12), 1);
  EXPECT_EQ(Real48Round(DistanceKm("JJ00", false)), 6929);
  EXPECT_EQ(sc.Text(56, 20, 8), " 6929 km");  // the distance was shown too
  Log("UA3BBB", 2, "AR09", true);
  EXPECT_EQ(sc.Text(53, 4, 2), "AR");
  // Fields beyond the map are not drawn; neither is anything without show.
  const std::string before = sc.Dump();
  ShowWorkedField(11, 1);
  ShowWorkedField(1, 10);
  Log("UA3CCC", 2, "KO85", false);
  EXPECT_EQ(sc.Dump(), before);
  // JJ, AR and KO at 120 each: the contact logged without show still earns its bonus.
  EXPECT_EQ(gScoring.BandStats[2].bonus, 360);
}

// Points decimal-weighted with halves rounded up, in integers: factor =
// num / den.
std::int64_t DecimalWeighted(std::int64_t points, std::int64_t num, std::int64_t den) {
  // Adding den before dividing by twice den rounds a half up: for 45 at 13/10, (1170 + 10) / 20 =
  // 59.
  return (points * num * 2 + den) / (den * 2);
}

std::int64_t Weighted(int band, std::int32_t points) {
  gScoring.BandStats[band].points = points;
  return WeightedBandPoints(band);
}

// Only totals ending in 5 give a half at 1.3, which is 500 of the 5000 tried. The test pins the
// 118 of them that come out one lower than decimal rounding, such as 45: 58.5 becomes 58, not 59.
TEST(WeightedBandPoints, OneEightMegahertzRoundsSomeHalvesDown) {
  ResetScoringData();
  std::vector<int> roundedDown;
  for (int t = 0; t < 5000; ++t) {
    const std::int64_t w = Weighted(1, t), decimal = DecimalWeighted(t, 13, 10);
    if (w != decimal) {
      EXPECT_EQ(w, decimal - 1) << t;
      roundedDown.push_back(t);
    }
  }
  EXPECT_EQ(roundedDown.size(), 118u);
  // Stops the test here if the list is too short, since begin() + 7 below would run past its end.
  ASSERT_GE(roundedDown.size(), 7u);
  EXPECT_EQ(std::vector<int>(roundedDown.begin(), roundedDown.begin() + 7),
            (std::vector<int>{45, 85, 95, 165, 175, 185, 195}));
  EXPECT_EQ(Weighted(1, 45), 58);
  EXPECT_EQ(Weighted(1, 35), 46);
  EXPECT_EQ(Weighted(1, 5), 7);
}

TEST(WeightedBandPoints, OtherBandsEqualTheDecimalFactorRoundedHalfUp) {
  ResetScoringData();
  const struct {
    int band;
    std::int64_t num, den;
  } bands[] = {{2, 125, 100}, {3, 115, 100}, {4, 1, 1}, {5, 1, 1}, {6, 11, 10}};
  for (const auto& b : bands) {
    // Each mismatch is counted, but only the first three on a band are reported, so a wrong factor
    // does not flood the output.
    int mismatches = 0;
    for (int t = 0; t <= 250000; ++t)
      if (Weighted(b.band, t) != DecimalWeighted(t, b.num, b.den) && ++mismatches <= 3)
        ADD_FAILURE() << "band " << b.band << " total " << t;
    EXPECT_EQ(mismatches, 0) << "band " << b.band;
  }
  EXPECT_EQ(Weighted(2, 2), 3);
}

TEST(ComputeFinalScore, WeightedSumOfSixBandsPlusBonus) {
  ResetScoringData();
  const std::int32_t points[8] = {0, 45, 2, 100, 31, 0, 35, 5000};  // band 7 takes no part
  for (int b = 1; b <= 7; ++b) gScoring.BandStats[b].points = points[b];
  gScoring.TotalBonus = 600;
  // Each band is rounded before the sum: 35 * 1.1 = 38.5 counts as 39 and 2 * 1.25 = 2.5 as 3.
  // That makes 246, and 846 with the bonus.
  const std::int64_t sum = 58 + 3 + 115 + 31 + 0 + 39;
  EXPECT_EQ(WeightedPointsSum(), sum);
  EXPECT_EQ(ComputeFinalScore(), Real48FromInt(sum + 600));
  EXPECT_EQ(gScoring.FinalScore, Real48FromInt(sum + 600));
  // Clearing for a replay of the log keeps the own coordinates.
  LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude);
  const Real48 lat = gScoring.OwnLatitude;
  // Set by hand, as no contact was logged here; otherwise the check after ClearScores would pass
  // even if the grid were left alone.
  gScoring.WorkedFieldGrid[2][3][4] = true;
  ClearScores();
  EXPECT_EQ(WeightedPointsSum(), 0);
  EXPECT_TRUE(Real48IsZero(gScoring.FinalScore));
  EXPECT_EQ(gScoring.TotalBonus, 0);
  EXPECT_FALSE(gScoring.WorkedFieldGrid[2][3][4]);
  EXPECT_EQ(gScoring.OwnLatitude, lat);
}

}  // namespace
