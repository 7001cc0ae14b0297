/*
 * Drives the partial-match search, the dupe check, the contact list, the call history and the
 * clearing of worked marks against hand-built data. Each test first creates a Scenario, then fills
 * the global station list or log with fixed-width text, calls the routine and reads back the
 * screen cells and the globals it left. The log and its count are separate globals, so a test that
 * adds records sets QsoCount as well. Because the data is positional, one space too many or too
 * few in a literal moves a mark to another band.
 */
#include "log/dupe_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "log/qso_data.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"
#include "support/scenario.h"

namespace {

// Entries as the list holds them: call, locator, marks for bands 1..6 and
// the origin mark.
void SetStations(std::vector<std::string> entries) {
  for (std::string& e : entries) {
    // Pads to the full width, so a literal may stop after its last mark; an entry that ends early
    // gets a blank origin mark.
    e.resize(kStationEntryLength, ' ');
    // Charges the heap for each entry, since ResetWorkedData gives back kStationEntryBytes for an
    // entry it drops and the last test compares the heap use.
    ASSERT_TRUE(Heap().Allocate(kStationEntryBytes));
  }
  // Matches are shown in list order, so the expected cells depend on this sort.
  std::sort(entries.begin(), entries.end());
  gStations.StationList = entries;
  gStations.StationCount = static_cast<std::uint16_t>(entries.size());
}

// Builds a log line by column: date 10, band 3, mode 2, time 4, call 10, sent 8, received 8, then
// the tail. The band must come padded to three characters ("7  "), or all that follows it up to
// the call shifts left. The resize calls pad short fields and cut long ones.
std::string Record(const char* band, const char* time, const char* call, const char* sent, const char* rcvd) {
  std::string r = "2026-12-22" + std::string(band) + "CW" + time + call;
  r.resize(29, ' ');
  r += sent;
  r.resize(37, ' ');
  r += rcvd;
  r.resize(45, ' ');
  return r + "31KO";
}

void Show(const char* call) {
  gQso.CallField = call;
  ShowPartialMatches();
}

TEST(PartialMatches, MatchesCompletionAndPrefill) {
  Scenario sc;
  Settings().band = 4;
  // The call takes positions 1 to 10, the locator 11 to 14, bands 1 to 6 positions 15 to 20, and
  // the origin mark 21. UA3ABC's first plus is at 18, so it is worked on band 4 only.
  SetStations({"RA3ABC    KO85      +", "UA3ABC    KO93   +  +", "UA3ABD               +",
               "ABCDEFGHIJKO85      +"});
  struct Case {
    const char* typed;
    int shown;
    const char* completion;
    const char* prefill;
  };
  const Case cases[] = {
      {"A3AB", 3, "", ""},              // anywhere in the call
      {"UA3ABD", 1, "UA3ABD", ""},      // unique, no locator stored
      {"RA3", 1, "RA3ABC", "KO85"},
      {"IJ", 1, "ABCDEFGHIJ", "KO85"},  // starting at position 9
      {"JK", 0, "", ""},                // position 10 is too far
      {"XX", 0, "", ""},
  };
  for (const Case& c : cases) {
    Show(c.typed);
    int shown = 0;
    // Matches fill the panel downwards in columns eight wide, so counting the first column is
    // enough for up to eight of them.
    for (int row = 13; row <= 20; ++row) shown += sc.Text(56, row, 8) != std::string(8, ' ');
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(gQso.CompletionCall, c.completion) << c.typed;
    EXPECT_EQ(gQso.PrefillExchange, c.prefill) << c.typed;
    EXPECT_FALSE(gQso.DupeFlag) << c.typed;
  }
  Show("UA3ABC");
  EXPECT_TRUE(gQso.DupeFlag);
  EXPECT_EQ(gQso.CompletionCall, "UA3ABC");
  // No record of it in the log: the heading alone.
  EXPECT_EQ(sc.Text(56, 19, 20), "Mc  UT    Sent  Rcvd");
  EXPECT_EQ(sc.Text(56, 20, 25), std::string(25, ' '));
  // UA3ABC has no mark at position 17, so the same call is no dupe here.
  Settings().band = 3;
  Show("UA3ABC");
  EXPECT_FALSE(gQso.DupeFlag);
  Settings().band = 7;  // no worked marks on an unknown band
  Show("UA3ABC");
  EXPECT_FALSE(gQso.DupeFlag);
}

TEST(PartialMatches, DupeIsFoundBeyondTheTwentyFourShown) {
  Scenario sc;
  Settings().band = 2;
  // 26 calls that contain UA1Z and sort before it, then UA1Z itself,
  // worked on 3.5 MHz.
  std::vector<std::string> entries;
  // AAUA1Z to AZUA1Z take the first 26 places, which makes UA1Z the 27th match, past the 24 cells
  // of three columns by eight rows.
  for (char c = 'A'; c <= 'Z'; ++c) entries.push_back(std::string("A") + c + "UA1Z");
  entries.push_back("UA1Z           +");
  SetStations(entries);
  gQso.QsoLog.push_back(Record("3.5", "0910", "UA1Z", "012KO85", "033KO91"));
  gQso.QsoCount = 1;
  Show("UA1Z");
  // The third column starts with the 17th match on row 13, so the 22nd is on row 18, the last row
  // above the two dupe lines.
  EXPECT_EQ(sc.Text(72, 18, 8), "AVUA1Z  ");  // the 22nd match; the 24th is AXUA1Z
  EXPECT_TRUE(gQso.CompletionCall.empty());
  EXPECT_TRUE(gQso.DupeFlag);
  EXPECT_EQ(sc.Text(56, 20, 24), "3.5 09:10  012  033KO91 ");
  EXPECT_EQ(sc.Text(49, 21, 6), " DUPE ");
}

TEST(PartialMatches, EmptyCallClearsTheDupeFlagOneCharacterKeepsIt) {
  Scenario sc;
  gQso.DupeFlag = true;
  Show("U");
  EXPECT_TRUE(gQso.DupeFlag);
  // The stale flag still has its rows cleared.
  for (int row = 13; row <= 20; ++row) EXPECT_EQ(sc.Text(56, row, 25), std::string(25, ' '));
  Show("");
  EXPECT_FALSE(gQso.DupeFlag);
}

TEST(PartialMatches, HelpPanelKeepsTheUpperRows) {
  Scenario sc;
  SetStations({"UA3ABC"});
  OpenWindow(56, 13, 80, 17, 0, 7);
  WriteAt(1, 1, "help text");
  gKeyer.HelpShown = true;
  Show("UA3");
  EXPECT_EQ(sc.Text(56, 13, 9), "help text");
  EXPECT_EQ(gQso.CompletionCall, "UA3ABC");
}

TEST(QsoList, NewestOnTheBottomRow) {
  Scenario sc;
  gQso.QsoLog = {Record("7  ", "1001", "UA1A", "001KO85", "005KO93"),
                 Record("14 ", "1002", "UA2BB", "002KO85", "1234KO93"),
                 Record("28 ", "1003", "UA3CCCCCCC", "1003KO85", "007KO93")};
  gQso.QsoCount = 3;
  ShowQsoList();
  for (int row = 14; row <= 17; ++row) EXPECT_EQ(sc.Text(4, row, 51), std::string(51, ' ')) << row;
  EXPECT_EQ(sc.Text(4, 18, 50), "7   CW 10:01    UA1A       001KO85  005KO93  31 KO");
  EXPECT_EQ(sc.Text(4, 20, 50), "28  CW 10:03    UA3CCCCCCC 1003KO85 007KO93  31 KO");
  EXPECT_EQ(sc.Fg(4, 20), 7);
  EXPECT_EQ(sc.Bg(4, 20), 1);
}

TEST(CallHistory, EveryEarlierContactOldestFirstScrolling) {
  Scenario sc;
  gKeyer.HelpShown = true;
  for (int i = 1; i <= 7; ++i) {
    const std::string time = "10" + std::string(1, '0') + std::to_string(i);
    // The fourth contact is with another station, so six of the seven belong in the history and
    // 10:04 must be missing.
    gQso.QsoLog.push_back(Record(i % 2 ? "7  " : "14 ", time.c_str(), i == 4 ? "UA9XX" : "UA3ABC", "015KO85", "007KO93"));
  }
  gQso.QsoCount = 7;
  gQso.CallField = "UA3ABC";
  gQso.CallChanged = true;
  OpenWindow(56, 13, 80, 17, 7, 1);
  WriteAt(1, 1, " Alt+T   Edit CW MSGs");
  ShowCallHistory();
  EXPECT_FALSE(gKeyer.HelpShown);
  // No line of the hidden help is left above the history.
  EXPECT_EQ(sc.Text(56, 13, 25), std::string(25, ' '));
  EXPECT_EQ(sc.Bg(56, 13), 1);
  EXPECT_FALSE(gQso.CallChanged);
  // The heading and six lines, each with its line end, scroll the heading
  // out of the seven rows.
  EXPECT_EQ(sc.Text(56, 14, 25), "7   10:01  015  007KO93  ");
  EXPECT_EQ(sc.Text(56, 15, 25), "14  10:02  015  007KO93  ");
  EXPECT_EQ(sc.Text(56, 17, 25), "7   10:05  015  007KO93  ");
  EXPECT_EQ(sc.Text(56, 19, 25), "7   10:07  015  007KO93  ");
  EXPECT_EQ(sc.Text(56, 20, 25), std::string(25, ' '));
  EXPECT_EQ(sc.Fg(56, 14), 15);
}

TEST(WorkedMarks, ClearAndReset) {
  Scenario sc;
  SetStations({"UA3ABC    KO93+++++++", "UA9XX     MO06 +    "});
  // Taken after both entries are charged, so the reset should lower it by exactly one entry.
  const std::size_t used = Heap().Used();
  gScoring.BandStats[4] = {3, 93, 120};
  gScoring.TotalQsos = 3;
  gScoring.WorkedFieldGrid[4][2][6] = true;
  gShell.LastHourText = "17";

  ClearWorkedMarks();
  EXPECT_EQ(gStations.StationList[0], "UA3ABC    KO93      +");
  EXPECT_EQ(gStations.StationList[1], "UA9XX     MO06       ");
  EXPECT_EQ(gScoring.BandStats[4].points, 93);  // scores stay

  ResetWorkedData();
  // The station added while logging goes, the listed one keeps its call.
  ASSERT_EQ(gStations.StationCount, 1);
  // The locator is blanked along with the band marks; only the call and the origin mark stay.
  EXPECT_EQ(gStations.StationList[0], "UA3ABC              +");
  EXPECT_EQ(Heap().Used(), used - kStationEntryBytes);
  EXPECT_EQ(gScoring.BandStats[4].qsos, 0);
  EXPECT_EQ(gScoring.TotalQsos, 0);
  EXPECT_FALSE(gScoring.WorkedFieldGrid[4][2][6]);
  EXPECT_EQ(gShell.LastHourText, "00");
  EXPECT_EQ(gShell.ClockHourSeen, 0);
  EXPECT_TRUE(gShell.ScreenRefresh);
}

}  // namespace
