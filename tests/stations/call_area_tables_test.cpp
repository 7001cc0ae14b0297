#include "stations/call_area_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <ostream>
#include <string>

#include "support/scenario.h"

namespace {

struct GuessCase {
  const char* call;
  std::deque<int> draws;  // the random values handed out, longitude first
  const char* locator;
  std::size_t drawsLeft = 0;
};

// Named by the case: the call and the locator it gives ("R2AA_KO04").
std::string CaseName(const ::testing::TestParamInfo<GuessCase>& info) {
  std::string name = *info.param.call ? info.param.call : "empty";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + info.param.locator;
}

void PrintTo(const GuessCase& c, std::ostream* os) { *os << '"' << c.call << "\" -> " << c.locator; }

class GuessLocatorTest : public ::testing::TestWithParam<GuessCase> {
 protected:
  Scenario sc;
};

TEST_P(GuessLocatorTest, LocatorFromTheCallsign) {
  const GuessCase& c = GetParam();
  sc.fake.random.script = c.draws;
  EXPECT_EQ(GuessLocator(c.call), c.locator) << c.call;
  EXPECT_EQ(sc.fake.random.script.size(), c.drawsLeft) << c.call;
}

INSTANTIATE_TEST_SUITE_P(
    NationalCalls, GuessLocatorTest,
    ::testing::Values(
        // Digit at position 2 or 3, then the letter after it picks the cell.
        GuessCase{"R1AA", {3, 7}, "KO37"}, GuessCase{"RA1A", {0, 9}, "KO09"},
        GuessCase{"R1OAB", {5, 5}, "LP55"}, GuessCase{"UA9M", {1, 2}, "MO12"},
        GuessCase{"UA0K", {4, 4}, "AP44"}, GuessCase{"UA0Z", {4, 4}, "QO44"},
        GuessCase{"UI8T", {6, 1}, "OO61"}, GuessCase{"U1AA", {2, 3}, "KO23"},
        GuessCase{"UA6E", {2, 3}, "LN23"}, GuessCase{"RA6Y", {2, 3}, "KN23"},
        GuessCase{"UA4A", {0, 0}, "LN00"}, GuessCase{"UA3M", {8, 8}, "LO88"},
        // Call area 2 is one square, drawn without random digits.
        GuessCase{"R2AA", {5, 5}, "KO04", 2}, GuessCase{"UA2FZ", {}, "KO04"}, GuessCase{"RK2Z", {}, "KO04"},
        // Areas without a known field keep the national default.
        GuessCase{"R7AA", {1, 2}, "LO12"}, GuessCase{"UA5B", {1, 2}, "LO12"}, GuessCase{"RA6K", {3, 4}, "LO34"},
        GuessCase{"UA6T", {3, 4}, "LO34"}, GuessCase{"UA8A", {3, 4}, "LO34"},
        // No digit, or a digit without a letter after it: the national default.
        GuessCase{"RAEM", {9, 0}, "LO90"}, GuessCase{"R3", {9, 0}, "LO90"}, GuessCase{"R", {9, 0}, "LO90"},
        // The first digit decides: a digit after it is no letter.
        GuessCase{"R23A", {9, 0}, "LO90"}, GuessCase{"RA22", {9, 0}, "LO90"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Prefixes, GuessLocatorTest,
    ::testing::Values(
        // Each digit is from + a draw below (to - from).
        GuessCase{"UN7AB", {8, 5}, "MO85"}, GuessCase{"UN7AB", {0, 0}, "MO00"},
        GuessCase{"EM5A", {7, 0}, "KN86"}, GuessCase{"EY8M", {3, 1}, "MM68"},
        GuessCase{"ES1X", {2, 0}, "KO37"}, GuessCase{"YL2SM", {3, 1}, "KO37"},
        GuessCase{"U5ZZ", {0, 0}, "KN16"}, GuessCase{"UR5AB", {7, 2}, "KN88"},
        // An empty range gives its first value and uses no draw.
        GuessCase{"EN1A", {2, 5}, "KO30", 1}, GuessCase{"UT0A", {0}, "KO10"},
        GuessCase{"UU5JK", {}, "KN74"}, GuessCase{"ER1A", {5, 1}, "KN37"},
        // KO04 belongs to call area 2.
        GuessCase{"LY2BB", {0, 0}, "KO84"}, GuessCase{"LY2BB", {0, 1}, "KO05"},
        GuessCase{"LY2BB", {2, 2}, "KO26"},
        // Prefixes in neither table.
        GuessCase{"DL1ABC", {}, "KO74"}, GuessCase{"UJ8A", {}, "KO74"}, GuessCase{"U", {}, "KO74"},
        GuessCase{"", {}, "KO74"}, GuessCase{"ra1a", {}, "KO74"}),
    CaseName);

// Unscripted draws of every prefix row stay inside its ranges and never give
// KO04.
TEST(GuessLocator, PrefixDigitsStayInsideTheirRanges) {
  Scenario sc;
  for (const PrefixField& p : PrefixFields) {
    const std::string call = std::string(p.prefix) + "1ABC";
    for (int i = 0; i < 200; ++i) {
      const std::string loc = GuessLocator(call);
      ASSERT_EQ(loc.size(), 4u);
      EXPECT_EQ(loc.substr(0, 2), p.field) << call;
      EXPECT_NE(loc, "KO04") << call;
      if (loc == "KO84" && p.field == "KO") continue;
      const int lon = loc[2] - '0', lat = loc[3] - '0';
      EXPECT_GE(lon, p.longitudeFrom) << call;
      EXPECT_LE(lon, std::max(p.longitudeFrom, p.longitudeTo - 1)) << call;
      EXPECT_GE(lat, p.latitudeFrom) << call;
      EXPECT_LE(lat, std::max(p.latitudeFrom, p.latitudeTo - 1)) << call;
    }
  }
}

TEST(CallAreaFields, CellsByDigitAndLetter) {
  EXPECT_EQ(CallAreaField(0, 'A'), "NO");
  EXPECT_EQ(CallAreaField(0, 'Z'), "QO");
  EXPECT_EQ(CallAreaField(9, 'X'), "LP");
  EXPECT_EQ(CallAreaField(6, 'R'), "  ");
  EXPECT_EQ(CallAreaField(8, 'V'), "OO");
  EXPECT_EQ(CallAreaField(10, 'A'), "  ");
  EXPECT_EQ(CallAreaField(1, '['), "  ");
  for (std::string_view row : CallAreaFields) EXPECT_EQ(row.size(), 52u);
}

}  // namespace
