/*
 * Checks the text header written at the top of a log. The tests fill the global settings inside a
 * Scenario, then compare the whole header byte for byte, with its CR LF line ends, or look at
 * single parts of it.
 */
#include "logfile/cabrillo_header.h"

#include <gtest/gtest.h>

#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

TEST(CabrilloHeader, FullHeaderByteForByte) {
  Scenario sc;
  ContestSettings& s = Settings();
  s.ownCall = "RK3AWL";
  s.qth = "Moscow, MO";
  s.locator = "KO85";
  s.categoryText = "SOSB-14";
  s.powerText = "LP";
  // The time entry comes from this number, not from the category text: 7 gives 4 hours.
  s.category = 7;
  s.club = "Radio club";
  // Empty names still get their OP lines, so the header keeps its line count.
  s.operatorNames = {"Ivan Petrov", "", ""};
  s.addressLines = {"Lenina 1", "Moscow", "Russia"};
  s.email = "op@example.org";
  const std::string expected =
      "START-OF-LOG: 2.0\r\n"
      "CREATED-BY: VELKOR software\r\n"
      "CONTEST: \x92\x80\x8C\x90\x8E\x84\r\n"
      "CALLSIGN: RK3AWL\r\n"
      "QTH: Moscow, MO\r\n"
      "SECTION (QTH-loc): KO85\r\n"
      "CATEGORY1: SOSB-14 LP\r\n"
      "CATEGORY2: \r\n"
      "TIME ENTRY: 4 hours\r\n"
      "CLAIMED QSO TOTAL: \r\n"
      "CLUB: Radio club\r\n"
      "OP1: Ivan Petrov\r\n"
      "OP2: \r\n"
      "OP3: \r\n"
      "ADDRESS: Lenina 1\r\n"
      "ADDRESS: Moscow\r\n"
      "ADDRESS: Russia\r\n"
      "E-MAIL: op@example.org\r\n"
      "EQUIPMENT:\r\n"
      "ANTENNAE:\r\n"
      "SOAPBOX:\r\n"
      "     FREQ MODE DATE      UTC  MYCALL        SENT       CALL          RCVD     PTS LOC   DISTANCE\r\n";
  EXPECT_EQ(LogHeaderText(), expected);
}

TEST(CabrilloHeader, EmptyPowerKeepsTheBlankAndTimeEntryFollowsTheCategory) {
  Scenario sc;
  Settings().powerText = "";
  EXPECT_NE(HeaderFieldsText().find("CATEGORY1: SOAB \r\n"), std::string::npos);
  // Together the two lists cover categories 1 to 16 once each, and a failure prints the category.
  const int fourHour[] = {3, 4, 5, 6, 7, 8, 9, 10, 13};
  const int eightHour[] = {1, 2, 11, 12, 14, 15, 16};
  for (int c : fourHour) EXPECT_EQ(TimeEntryHours(c), 4) << c;
  for (int c : eightHour) EXPECT_EQ(TimeEntryHours(c), 8) << c;
}

}  // namespace
