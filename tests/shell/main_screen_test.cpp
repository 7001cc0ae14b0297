/*
 * Draws the main screen and its panels on a fake screen and checks characters, colours and cursor.
 * Two tests compare a dump of the whole screen with a stored golden file; the others read single
 * cells. The drawing calls take their data from shared globals (settings, scoring, shell, log
 * file), so a test fills those first and then draws. The ClockTick tests share a fixture that
 * draws the screen once and then moves a fake clock, because a tick writes only what has changed
 * since the one before.
 */
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "keyer/help_screen.h"
#include "keyer/keyer_data.h"
#include "keyer/operating_styles.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "logfile/logfile_data.h"
#include "scoring/scoring_data.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "stations/stations_data.h"
#include "support/scenario.h"

namespace {

// The whole screen as text: the characters, then the foreground and the
// background colour of every cell as one hex digit each.
std::string ScreenDump(const Scenario& sc) {
  // Colours must lie in 0 to 15, since each one indexes this string: 14 is written as E.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "# characters\n" + sc.Dump() + "# foreground\n";
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) out += kHex[sc.Fg(c, r)];
    out += '\n';
  }
  out += "# background\n";
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) out += kHex[sc.Bg(c, r)];
    out += '\n';
  }
  return out;
}

// Compares with tests/shell/golden/<name>; TAMROD_UPDATE_GOLDEN=1 rewrites
// the file instead.
void ExpectGolden(const Scenario& sc, const std::string& name) {
  const std::string path = std::string(TAMROD_TEST_DATA_DIR) + "/shell/golden/" + name;
  const std::string actual = ScreenDump(sc);
  // It is enough that the variable exists; its value is not looked at. In that mode nothing is
  // compared, so the test passes whatever was drawn.
  if (std::getenv("TAMROD_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  // Read and written in binary, so that line ends are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "screen differs from " << path;
}

// A contest under way: scores on two bands, opened fields, band changes.
void SetUpContest() {
  // The totals below are set by hand and must agree with the bands: 3 + 12 + 20 = 35 QSOs and 120
  // + 360 + 600 = 1080 bonus points.
  gShell.BarColour = 0;
  ContestSettings& st = Settings();
  st.locator = "KO85";
  st.serialNumber = 18;
  gScoring.BandStats[1] = {3, 45, 120};   // 45 points weigh 58 on 1.8 MHz
  gScoring.BandStats[3] = {12, 400, 360};  // 460
  gScoring.BandStats[4] = {20, 700, 600};
  gScoring.TotalQsos = 35;
  gScoring.TotalBonus = 1080;
  // The indexes are the band, then the field's first and second letter. In the first letter K is
  // 2, L is 3 and A, which follows R, is 10; in the second O is 6 and R is 9.
  gScoring.WorkedFieldGrid[3][2][6] = true;  // KO on 7 MHz
  gScoring.WorkedFieldGrid[4][3][6] = true;  // LO on 14 MHz
  gScoring.WorkedFieldGrid[4][10][9] = true; // AR, the map's north-east corner
  gLogFile.BandChangeCount = 3;
}

TEST(DrawMainScreen, CwOperatingScreenAfterTheFirstTick) {
  Scenario sc;
  sc.fake.clock.SetStart({2026, 12, 22}, {14, 37, 5, 0});
  SetUpContest();
  Settings().emissionMode = kCw;
  Settings().operatingMode = kOperating;
  Settings().band = 4;
  gShell.MinuteCounts[3] = 2;
  gShell.MinuteCounts[8] = 3;  // 5 QSOs in ten minutes: 30 an hour
  DrawMainScreen();
  // Drawing the screen takes the serial number back by one, from 18 to 17, and StepSerial then
  // raises it to 18 again. Without that step the screen would show a number one too low.
  EXPECT_EQ(Settings().serialNumber, 17);
  StepSerial(+1, true);
  DrawScoreValues();
  ClockTick();
  ExpectGolden(sc, "main_screen_cw_operating.txt");
  // The cursor waits in the call field.
  EXPECT_EQ(Screen().CursorCol(), 20);
  EXPECT_EQ(Screen().CursorRow(), 21);
}

TEST(DrawMainScreen, WritelogPhoneScreen) {
  Scenario sc;
  SetUpContest();
  Settings().emissionMode = kPhone;
  Settings().operatingMode = kWritelog;
  Settings().band = 2;
  // Switched on beforehand so that the check at the end proves that it was cleared.
  gKeyer.HalfBaudOn = true;
  DrawMainScreen();
  StepSerial(+1, true);
  DrawScoreValues();
  ExpectGolden(sc, "main_screen_writelog_phone.txt");
  EXPECT_FALSE(gKeyer.HalfBaudOn);
}

TEST(DrawMainScreen, SerialNumberZeroStaysZero) {
  Scenario sc;
  // The step back by one stops at zero; otherwise the number would become negative.
  Settings().serialNumber = 0;
  DrawMainScreen();
  EXPECT_EQ(Settings().serialNumber, 0);
}

class ClockTickTest : public ::testing::Test {
 protected:
  // The scenario is a member and so exists before SetUp runs, which the drawing needs.
  void SetUp() override {
    gShell.BarColour = 0;
    Settings().emissionMode = kCw;
    DrawMainScreen();
  }
  void At(int hour, int minute, int second, int hundredths = 0) {
    sc.fake.clock.SetStart({2026, 12, 22}, {hour, minute, second, hundredths});
  }
  void AdvanceMs(int ms) { sc.fake.clock.Advance(ms * kNsPerMs); }
  Scenario sc;
};

TEST_F(ClockTickTest, TimeFieldsFollowTheClock) {
  At(9, 5, 7, 50);
  ClockTick();
  EXPECT_EQ(sc.Text(3, 21, 16), " 7   CW 09:05:07");
  EXPECT_EQ(gQso.HourText, "09");
  EXPECT_EQ(gQso.MinuteText, "05");
  EXPECT_EQ(gQso.SecondText, "07");
  // The numeric values are packed into one number: 9 * 10000 + 5 * 100 + 7 = 90507.
  EXPECT_EQ(gQso.HourValue * 10000 + gQso.MinuteValue * 100 + gQso.SecondValue, 90507);
  EXPECT_FALSE(gShell.ScreenRefresh);
  EXPECT_EQ(sc.Fg(11, 21), 1);
  EXPECT_EQ(sc.Bg(11, 21), 7);

  // Only the fields that changed are written again.
  Screen().Window(11, 21, 20, 21);
  // Marks the hour and the minute on the screen only. The marks last until the program writes
  // those fields again, which shows which fields a tick touched.
  Screen().Write("xx:xx");
  AdvanceMs(600);  // 09:05:08.10
  ClockTick();
  EXPECT_EQ(sc.Text(11, 21, 8), "xx:xx:08");
  AdvanceMs(52000);  // 09:06:00.10
  ClockTick();
  EXPECT_EQ(sc.Text(11, 21, 8), "xx:06:00");
  // The refresh flag makes the tick write all fields, changed or not, so the last mark disappears.
  gShell.ScreenRefresh = true;
  ClockTick();
  EXPECT_EQ(sc.Text(11, 21, 8), "09:06:00");

  // The cursor goes back into the active field.
  gQso.ActiveField = 2;
  gQso.CursorPos = 3;
  ClockTick();
  EXPECT_EQ(Screen().CursorCol(), 42);
  EXPECT_EQ(Screen().CursorRow(), 21);
}

TEST_F(ClockTickTest, MidnightClearsWorkedMarksAndFormsTheNewDate) {
  struct Case {
    int hour, minute;
    bool dayChanges;
  };
  // Only the step from 23 to 0 is a new day. The change to 13, to 12 and to 1 o'clock must leave
  // the marks and the date alone.
  const Case cases[] = {{23, 59, true}, {12, 59, false}, {11, 59, false}, {0, 59, false}};
  for (const Case& c : cases) {
    // Put back in every round, since the midnight case wipes it. Characters 15 to 20, behind the
    // locator, are the marks to be cleared; character 21 must survive, which the second station
    // shows.
    gStations.StationList = {"RA3AA     KO85++++++ ", "UA9XYZ    MO06  +   +"};
    gStations.StationCount = 2;
    gShell.TodayDate = "untouched";
    gShell.ClockHourSeen = 0;  // as after the start-up read-back
    At(c.hour, c.minute, 59, 50);
    ClockTick();
    EXPECT_EQ(gStations.StationList[0], "RA3AA     KO85++++++ ") << c.hour;
    AdvanceMs(1000);
    ClockTick();
    if (c.dayChanges) {
      EXPECT_EQ(gStations.StationList[0], "RA3AA     KO85       ");
      EXPECT_EQ(gStations.StationList[1], "UA9XYZ    MO06      +");
      EXPECT_EQ(gShell.TodayDate, "2026-12-23");
      EXPECT_EQ(gQso.HourText, "00");
    } else {
      EXPECT_EQ(gStations.StationList[0], "RA3AA     KO85++++++ ") << c.hour;
      EXPECT_EQ(gShell.TodayDate, "untouched") << c.hour;
    }
  }
}

TEST_F(ClockTickTest, BandChangeCounterRestartsEveryHour) {
  At(10, 59, 58);
  ClockTick();
  // Set after the first tick, so that only a later one can clear it.
  gLogFile.BandChangeCount = 7;
  ShowBandChanges();
  AdvanceMs(1000);
  ClockTick();
  EXPECT_EQ(gLogFile.BandChangeCount, 7);
  EXPECT_EQ(sc.Text(14, 3, 3), "  7");
  AdvanceMs(1000);  // 11:00:00
  ClockTick();
  EXPECT_EQ(gLogFile.BandChangeCount, 0);
  EXPECT_EQ(sc.Text(14, 3, 3), "  0");
}

TEST(ShowBandChanges, WhiteOnRedFromTen) {
  struct Case {
    int count, fg, bg;
    const char* text;
  };
  // The colour changes between 9 and 10. The background is read at column 17, one cell behind the
  // three-digit number, so the red has to cover the trailing space too.
  const Case cases[] = {{0, 0, 7, "  0"}, {9, 0, 7, "  9"}, {10, 15, 4, " 10"}, {27, 15, 4, " 27"}};
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    gLogFile.BandChangeCount = static_cast<std::int8_t>(c.count);
    ShowBandChanges();
    EXPECT_EQ(sc.Text(14, 3, 4), std::string(c.text) + " ") << c.count;
    EXPECT_EQ(sc.Fg(15, 3), c.fg) << c.count;
    EXPECT_EQ(sc.Bg(17, 3), c.bg) << c.count;
  }
}

TEST_F(ClockTickTest, RateGraphShowsTheLastTenMinutes) {
  At(14, 37, 30);
  ClockTick();  // the first graph: nothing logged yet
  EXPECT_EQ(sc.Text(3, 4, 4), "   0");
  EXPECT_EQ(sc.Text(2, 12, 19), " 0←────min────→60  ");

  // Index 0 is unused, as the slots run from 1 to 10. The sum of 25 QSOs in ten minutes gives 25 *
  // 6 = 150 an hour, and one full block stands for 20.
  const int spread[11] = {0, 3, 2, 4, 1, 2, 3, 2, 5, 1, 2};  // 25 QSOs
  for (int k = 1; k <= 10; ++k) gShell.MinuteCounts[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(spread[k]);
  AdvanceMs(30000);  // 14:38:00: slot 9 of the minutes, slot 4 of the bars
  ClockTick();
  EXPECT_EQ(sc.Text(3, 4, 4), " 150");
  // The rate of 150 still includes the one QSO of this slot, so the graph is worked out before the
  // slot is emptied.
  EXPECT_EQ(gShell.MinuteCounts[9], 0);  // the new minute starts empty
  // Seven full blocks fill rows 5-11; the half block scrolled out.
  for (int row = 5; row <= 11; ++row) {
    EXPECT_EQ(sc.Text(11, row, 2), "██") << row;
    EXPECT_EQ(sc.Fg(11, row), 6) << row;
  }
  EXPECT_EQ(sc.Text(2, 12, 19), " 0←────min────→60  ");

  // At the next ten minutes the finished bar turns grey and the new one
  // starts brown.
  AdvanceMs(120000);  // 14:40:00
  ClockTick();
  // One tick covers both minutes, so slot 10, which belongs to 14:39, was not emptied and its 2
  // QSOs still count.
  const int rate = (25 - 1) * 6;  // slot 9 was emptied, slot 1 is the new minute
  EXPECT_EQ(sc.Text(3, 4, 4), " " + std::to_string(rate));
  EXPECT_EQ(sc.Fg(11, 11), 7);
  EXPECT_EQ(sc.Fg(14, 11), 6);
  EXPECT_EQ(sc.Text(14, 5, 2), "██");  // 144: seven full blocks again
}

TEST(DrawRateGraph, HalfBlockForTenToNineteen) {
  struct Case {
    int qsos;
    const char* rows8to11;  // four rows of the bar, top first
  };
  // The rate is six times the count, and each row holds 20. For 5 QSOs that is 30: one full block
  // and, for the remaining 10, a half block. For 7 it is 42, and the remaining 2 show nothing.
  const Case cases[] = {{0, "        "}, {1, "        "}, {2, "      ▄▄"}, {5, "    ▄▄██"}, {7, "    ████"}, {9, "  ▄▄████"}};
  for (const Case& c : cases) {
    Scenario sc;
    gShell.MinuteCounts[1] = static_cast<std::uint16_t>(c.qsos);
    gShell.MinuteSlot = 2;
    gShell.TenMinuteSlot = 1;
    DrawRateGraph();
    std::string bar;
    for (int row = 8; row <= 11; ++row) bar += sc.Text(2, row, 2);
    EXPECT_EQ(bar, c.rows8to11) << c.qsos;
  }
}

TEST(DrawSectorMap, BandStepRepaintsTheMapAndMovesTheCurrentRow) {
  Scenario sc;
  SetUpContest();
  Settings().band = 3;
  DrawMainScreen();
  DrawScoreValues();
  // KO at (29,7), LO at (32,7); band rows 4..9 for 1.8..28 MHz.
  EXPECT_EQ(sc.Text(29, 7, 5), "KO LO");
  EXPECT_EQ(sc.Fg(29, 7), 15);
  EXPECT_EQ(sc.Fg(32, 7), 8);
  EXPECT_EQ(sc.Bg(61, 6), 7);
  EXPECT_EQ(sc.Bg(61, 7), 1);
  EXPECT_EQ(sc.Text(61, 6, 18), "   12   460   360 ");

  // Both calls are needed after a change of band: the first relights the map with the fields
  // worked on the new band, the second moves the highlighted row of the score table from 6 to 7.
  Settings().band = 4;
  DrawSectorMap();
  DrawScoreValues();
  EXPECT_EQ(sc.Fg(29, 7), 8);
  EXPECT_EQ(sc.Fg(32, 7), 15);
  EXPECT_EQ(sc.Fg(53, 4), 15);  // AR
  EXPECT_EQ(sc.Bg(61, 6), 1);
  EXPECT_EQ(sc.Fg(61, 6), 7);
  EXPECT_EQ(sc.Bg(78, 7), 7);
  EXPECT_EQ(sc.Fg(61, 7), 1);

  // A read-back band outside the six lights nothing and marks no row.
  Settings().band = 7;
  DrawSectorMap();
  DrawScoreValues();
  EXPECT_EQ(sc.Fg(32, 7), 8);
  for (int row = 4; row <= 9; ++row) EXPECT_EQ(sc.Bg(61, row), 1) << row;
}

TEST(DrawScoreValues, TotalsAndFinalScore) {
  Scenario sc;
  SetUpContest();
  DrawScoreFrame();
  DrawScoreValues();
  // The points are the weighted ones: 58 + 460 + 700 = 1218. With the bonus of 1080 they make the
  // final score of 2298.
  EXPECT_EQ(sc.Text(57, 10, 22), "Sum:   35  1218  1080 ");
  EXPECT_EQ(sc.Text(57, 11, 22), "Final score:     2298 ");
  EXPECT_EQ(sc.Fg(70, 11), 15);
  EXPECT_EQ(sc.Bg(70, 11), 4);
  EXPECT_EQ(Real48Round(gScoring.FinalScore), 2298);
}

TEST(HelpHint, ShowAndHide) {
  Scenario sc;
  gShell.BarColour = 0;
  DrawMainScreen();
  gKeyer.HelpPage = 32;
  ShowHelpHint();
  EXPECT_TRUE(gKeyer.HelpShown);
  EXPECT_EQ(gKeyer.HelpPage, 0);
  EXPECT_EQ(sc.Text(57, 1, 24), "PgUp ↑          PgDwn ↓ ");
  EXPECT_EQ(sc.Fg(57, 1), 14);
  EXPECT_EQ(sc.Bg(57, 1), 0);

  // Covers the score panel as the real help does, so the checks below show that HideHelp draws the
  // panel again and not just the hint.
  OpenWindow(56, 2, 80, 17, 7, 0);  // the help panel
  HideHelp();
  EXPECT_FALSE(gKeyer.HelpShown);
  EXPECT_EQ(sc.Text(57, 1, 24), "           Alt+H = HELP ");
  EXPECT_EQ(sc.Fg(68, 1), 7);
  EXPECT_EQ(sc.Text(56, 3, 25), "║Band  QSOs  Pts Ad.pts│ ");
  EXPECT_EQ(sc.Text(57, 10, 22), "Sum:    0     0     0 ");
}

}  // namespace
