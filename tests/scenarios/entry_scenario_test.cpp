// Whole-program runs from start-up on the fake platform: typing contacts
// into the entry line and reading the screen and the in-memory log back.
#include <gtest/gtest.h>

#include <string>

#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "logfile/logfile_data.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "support/scenario.h"

namespace {

constexpr const char* kStations = "UA3ABC\r\nUA3ABD\r\nRZ3DZZ\r\nUA9XX\r\n";

// A station in KO85 at 12:00:00 on 2026-12-22 with a short stations list,
// from the main screen on: the main loop runs as after the setup.
struct Contest {
  explicit Contest(int mode = kOperating, int emission = kCw, int band = 4, const char* stations = kStations) {
    ContestSettings& st = Settings();
    st.ownCall = "UA3AAA";
    st.locator = "KO85";
    st.operatingMode = static_cast<std::int8_t>(mode);
    st.emissionMode = static_cast<std::int8_t>(emission);
    st.band = static_cast<std::int8_t>(band);
    LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude);
    sc.fake.files.Put("Stns.lst", stations);
    sc.fake.keyboard.SetIdleLimitMs(200);
    BuildKeyTable();
    LoadStationList();
    gShell.BarColour = 0;
    DrawMainScreen();
    FormDate();
    if (mode == kWritelog) gQso.SecondText = "00";
    gShell.LoopRequest = 3;
  }
  Contest& Type(std::string_view keys) {
    sc.Type(keys);
    return *this;
  }
  Contest& Ext(std::uint8_t scan) {
    sc.Ext(scan);
    return *this;
  }
  Contest& Alt(char letter) {
    sc.Alt(letter);
    return *this;
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  std::string Record(int i) const { return gQso.QsoLog.at(static_cast<std::size_t>(i - 1)); }

  Scenario sc;
};

constexpr const char* kCtrlEnter = "\n";

TEST(EntryScenario, TypingAndEditingTheCallsign) {
  {
    Contest c;
    // Left twice and Del take out the B, X goes in its place; BkSp at the
    // end removes the C.
    c.Type("ua3abc").Ext(key::kLeft).Ext(key::kLeft).Ext(key::kDel).Type("x").Ext(key::kEnd).Type("\b");
    c.Run();
    EXPECT_EQ(gQso.CallField, "UA3AX");
    EXPECT_EQ(c.sc.Text(20, 21, 11), "UA3AX      ");
    EXPECT_EQ(Screen().CursorCol(), 25);
    EXPECT_EQ(Screen().CursorRow(), 21);
    EXPECT_EQ(c.sc.Fg(20, 21), 1);
    EXPECT_EQ(c.sc.Bg(20, 21), 7);
  }
  {
    // An eleventh character is refused; one inserted at the front drops the
    // last.
    Contest c;
    c.Type("abcdefghij").Type("k").Ext(key::kHome).Type("z");
    c.Run();
    EXPECT_EQ(gQso.CallField, "ZABCDEFGHI");
    EXPECT_EQ(gQso.CursorPos, 2);
  }
}

TEST(EntryScenario, PartialMatchesFillThreeColumnsOfEight) {
  std::string stations;
  for (char l = 'A'; l <= 'Z'; ++l) stations += std::string("UA3A") + l + "\r\n";
  stations += "R3ABCDEFUA\r\n";  // "UA" starting at position 9 still matches
  Contest c(kOperating, kCw, 4, stations.c_str());
  c.Type("ua");
  c.Run();
  EXPECT_EQ(c.sc.Text(56, 13, 8), "R3ABCDEF");
  EXPECT_EQ(c.sc.Text(56, 14, 8), "UA3AA   ");
  EXPECT_EQ(c.sc.Text(56, 20, 8), "UA3AG   ");
  EXPECT_EQ(c.sc.Text(64, 13, 8), "UA3AH   ");
  EXPECT_EQ(c.sc.Text(72, 20, 8), "UA3AW   ");  // the 24th; UA3AX on are not shown
  EXPECT_EQ(c.sc.Fg(64, 13), 7);
  EXPECT_TRUE(gQso.CompletionCall.empty());

  // One character clears the panel.
  Contest one(kOperating, kCw, 4, stations.c_str());
  one.Type("ua\b");
  one.Run();
  for (int row = 13; row <= 20; ++row) EXPECT_EQ(one.sc.Text(56, row, 25), std::string(25, ' ')) << row;
}

TEST(EntryScenario, TabCompletesAndSpacePrefillsTheStoredLocator) {
  {
    Contest c(kOperating, kCw, 3);
    // Worked on 7 MHz from KO93; then on 14 MHz the four typed letters match
    // that station alone.
    c.Type("rz3dzz 12ko93").Type(kCtrlEnter).Ext(key::kAltB).Type("rz3d\t");
    c.Run();
    EXPECT_EQ(gQso.CallField, "RZ3DZZ");
    EXPECT_EQ(gQso.ExchangeField, "KO93");
    EXPECT_EQ(gQso.ActiveField, 2);
    EXPECT_EQ(gQso.CursorPos, 1);
    EXPECT_EQ(c.sc.Text(20, 21, 11), "RZ3DZZ     ");
    EXPECT_EQ(c.sc.Text(40, 21, 9), "KO93     ");
  }
  {
    Contest c(kOperating, kCw, 3);
    c.Type("rz3dzz 12ko93").Type(kCtrlEnter).Ext(key::kAltB).Type("rz3d 7").Type(kCtrlEnter);
    c.Run();
    // Space keeps the typed call and still offers the locator; the serial
    // typed in front of it makes the exchange.
    ASSERT_EQ(gQso.QsoCount, 2);
    EXPECT_EQ(c.Record(2).substr(19), "RZ3D      002KO85 007KO93 31KO");
  }
}

TEST(EntryScenario, MidnightEndsTheDupeOfATypedCall) {
  // Logged at 23:59, typed again, then the clock passes midnight while the
  // call waits in the entry line: the station may be worked again.
  Contest c(kOperating, kPhone);
  c.sc.fake.clock.SetStart({2026, 12, 22}, {23, 59, 30, 0});
  c.Type("ua3abc 5ko93").Type(kCtrlEnter).Type("ua3abc");
  c.sc.Wait(1000);
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_TRUE(gQso.DupeFlag);
  EXPECT_EQ(c.sc.Text(49, 21, 6), " DUPE ");

  c.sc.fake.keyboard.SetIdleLimitMs(40000);
  c.Run();
  EXPECT_EQ(gQso.HourText, "00");
  EXPECT_EQ(gQso.CallField, "UA3ABC");
  EXPECT_FALSE(gQso.DupeFlag);
  EXPECT_EQ(c.sc.Text(49, 21, 6), "      ");
  EXPECT_EQ(c.sc.Fg(56, 13), 7);  // UA3ABC no longer worked
}

TEST(EntryScenario, DupeShowsTheEarlierContactUntilTheBandChanges) {
  Contest c;
  c.Type("ua3abc 5ko93").Type(kCtrlEnter).Type("ua3abc");
  c.Run();
  EXPECT_TRUE(gQso.DupeFlag);
  EXPECT_EQ(c.sc.Text(49, 21, 6), " DUPE ");
  EXPECT_EQ(c.sc.Fg(50, 21), 14);
  EXPECT_EQ(c.sc.Bg(50, 21), 4);
  EXPECT_EQ(c.sc.Text(56, 19, 25), "Mc  UT    Sent  Rcvd     ");
  EXPECT_EQ(c.sc.Text(56, 20, 25), "14  12:00  001  005KO93  ");
  EXPECT_EQ(c.sc.Fg(56, 19), 15);
  EXPECT_EQ(c.sc.Text(56, 13, 8), "UA3ABC  ");
  EXPECT_EQ(c.sc.Fg(56, 13), 12);  // worked on this band
  EXPECT_EQ(c.sc.Fg(56, 14), 7);   // UA3ABD is not

  Contest other;
  other.Type("ua3abc 5ko93").Type(kCtrlEnter).Type("ua3abc").Ext(key::kAltB);
  other.Run();
  EXPECT_FALSE(gQso.DupeFlag);
  EXPECT_EQ(gQso.CallField, "UA3ABC");  // a band step keeps the entry
  EXPECT_EQ(other.sc.Text(49, 21, 6), "      ");
  EXPECT_EQ(other.sc.Text(56, 19, 25), std::string(25, ' '));
  EXPECT_EQ(other.sc.Fg(56, 13), 7);
}

TEST(EntryScenario, CallWithoutDigitIsRefused) {
  Contest c;
  c.Type("uaabc 5ko93").Type(kCtrlEnter);
  c.Run();
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_EQ(c.sc.Text(49, 21, 5), "CALL?");
  EXPECT_EQ(c.sc.Fg(49, 21), 15);
  EXPECT_EQ(c.sc.Bg(49, 21), 4);
  EXPECT_EQ(gQso.CallField, "UAABC");
  EXPECT_EQ(gQso.ExchangeField, "5KO93");
}

TEST(EntryScenario, BandStepsWrapBetween28And18MHz) {
  Contest c(kOperating, kCw, 6);
  c.Type("ua3abc").Ext(key::kAltB);
  c.Run();
  EXPECT_EQ(Settings().band, 1);
  EXPECT_EQ(c.sc.Text(4, 21, 3), "1.8");
  EXPECT_EQ(gQso.CallField, "UA3ABC");

  Contest back(kOperating, kCw, 6);
  back.Ext(key::kAltF2).Ext(key::kAltV);
  back.Run();
  EXPECT_EQ(Settings().band, 6);
  EXPECT_EQ(back.sc.Text(4, 21, 3), "28 ");
}

TEST(EntryScenario, CtrlEnterLogsTheContactInMemoryAndScoresIt) {
  Contest c;
  c.Type("ua3abc 5ko93").Type(kCtrlEnter);
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(c.Record(1), "2026-12-2214 CW1200UA3ABC    001KO85 005KO93 31KO");
  EXPECT_EQ(gScoring.BandStats[4].qsos, 1);
  EXPECT_EQ(gScoring.BandStats[4].points, 31);
  EXPECT_EQ(gScoring.BandStats[4].bonus, 120);
  EXPECT_EQ(gShell.MinuteCounts[1], 1);
  EXPECT_EQ(gLogFile.BandChangeCount, 1);
  // The next pass shows the score, the list and the next serial, and clears
  // the entry.
  EXPECT_EQ(c.sc.Text(61, 7, 18), "    1    31   120 ");
  EXPECT_EQ(c.sc.Text(69, 11, 10), "      151 ");
  EXPECT_EQ(c.sc.Text(4, 20, 50), "14  CW 12:00    UA3ABC     001KO85  005KO93  31 KO");
  EXPECT_EQ(c.sc.Text(31, 21, 9), "002KO85  ");
  EXPECT_EQ(c.sc.Text(20, 21, 11), std::string(11, ' '));
  EXPECT_TRUE(gQso.CallField.empty());
  EXPECT_EQ(gShell.LastCall, "UA3ABC");
}

TEST(EntryScenario, WritelogMinuteBelowThePreviousAdvancesTheHour) {
  Contest c(kWritelog);
  // The time entry starts in the minute: BkSp goes to the hour "00", two
  // more empty it, 12 then 58 complete 12:58.
  c.Type("\b\b\b1258").Type("ua3abc 5ko93").Type(kCtrlEnter);
  // Next contact: the hour stays 12, minute 03 is before 58.
  c.Type("03").Type("ua3abd 7ko93").Type(kCtrlEnter);
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(c.Record(1).substr(15, 4), "1258");
  EXPECT_EQ(c.Record(2).substr(15, 4), "1303");
  int beeps = 0;
  for (const auto& e : c.sc.fake.speaker.events) beeps += e.hz == 444;
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(gShell.LastHourText, "13");
  EXPECT_EQ(gShell.LastMinuteText, "03");
  EXPECT_EQ(c.sc.Text(11, 21, 8), "13:  :  ");  // the minute waits for the next contact
}

TEST(EntryScenario, WritelogHourRulesAndMidnight) {
  Contest c(kWritelog);
  // At the hour: 3 cannot start an hour, 24 is no hour, 23 is.
  c.Type("\b\b\b").Type("3").Type("2").Type("4").Type("3").Type("10");
  c.Type("ua3abc 5ko93").Type(kCtrlEnter);
  // After midnight UA3ABC may be worked again and scores again.
  c.Type("\b\b\b0005").Type("ua3abc 6ko93").Type(kCtrlEnter);
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(c.Record(1).substr(15, 4), "2310");
  EXPECT_EQ(c.Record(2).substr(15, 4), "0005");
  EXPECT_EQ(c.Record(2).substr(45, 4), "31  ");  // points again, no second field bonus
  EXPECT_EQ(gScoring.BandStats[4].points, 62);
  // Refused digits are ignored without a beep.
  int beeps = 0;
  for (const auto& e : c.sc.fake.speaker.events) beeps += e.hz == 444;
  EXPECT_EQ(beeps, 0);
}

}  // namespace

TEST(EntryScenario, WritelogTimeChangedBehindATypedDupeRedoesTheDupeDisplay) {
  constexpr const char* kCtrlT = "\x14";
  // 23:10 UA3ABC, then at 23:20 UA3ABC again: a dupe on 14 MHz.
  Contest night(kWritelog);
  night.Type("\b\b\b2310").Type("ua3abc 5ko93").Type(kCtrlEnter).Type("20").Type("ua3abc");
  // The time was past midnight: Ctrl+T, back to the hour, 00:05.
  night.Type(kCtrlT).Type("\b\b\b\b\b0005");
  night.Run();
  EXPECT_EQ(gQso.HourText, "00");
  EXPECT_FALSE(gQso.DupeFlag);
  EXPECT_EQ(night.sc.Text(49, 21, 6), "      ");
  EXPECT_EQ(night.sc.Text(56, 19, 25), std::string(25, ' '));
  EXPECT_EQ(night.sc.Fg(56, 13), 7);

  // A band stepped inside the time entry: UA3ABC was not worked on 21 MHz.
  Contest band(kWritelog);
  band.Type("\b\b\b2310").Type("ua3abc 5ko93").Type(kCtrlEnter).Type("20").Type("ua3abc");
  band.Type(kCtrlT).Alt('b').Type("\r");
  band.Run();
  EXPECT_EQ(Settings().band, 5);
  EXPECT_FALSE(gQso.DupeFlag);
  EXPECT_EQ(band.sc.Text(49, 21, 6), "      ");
}
