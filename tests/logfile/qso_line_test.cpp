#include "logfile/qso_line.h"

#include <gtest/gtest.h>

#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/log_test_support.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_registration.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "stations/stations_data.h"
#include "support/scenario.h"

namespace {

TEST(QsoLine, FixedColumnsOfTheLineAndTheRecord) {
  Scenario sc;
  logtest::SetUpStation();
  QsoLineValues q;
  q.band = 1;
  q.mode = 2;
  q.date = "2026-12-22";
  q.hour = "09";
  q.minute = "05";
  q.call = "UA3ABC    ";
  q.sent = "017KO85 ";
  q.rcvd = "005KO91 ";
  gQso.PointsText = "31";
  gQso.NewFieldText = "KO";
  const std::string line = QsoLineText(q) + DistanceText("KO86");
  EXPECT_EQ(line, "QSO:  1810 PH 2026-12-22 0905 RK3AWL        017KO85    UA3ABC        005KO91   31  KO     111 km\r\n");
  EXPECT_EQ(line.size(), 96u + 2);
  EXPECT_EQ(QsoRecordText(q), "2026-12-221.8PH0905UA3ABC    017KO85 005KO91 31KO");

  // A short sent exchange moves the rest of the line left, but the record
  // keeps its columns.
  q.sent = "01 ";
  q.band = 7;
  EXPECT_EQ(QsoLineText(q), "QSO: 00000 PH 2026-12-22 0905 RK3AWL        01    UA3ABC        005KO91   31  KO");
  EXPECT_EQ(QsoRecordText(q), "2026-12-2200 PH0905UA3ABC    01      005KO91 31KO");
}

TEST(QsoLine, FrequencyTextsAndTokens) {
  // The band comes from the frequency's range, edges included; the band's
  // own texts are frequencies of it too.
  const struct {
    const char* text;
    int band;
  } cases[] = {
      {" 1810", 1},  {"1800", 1},   {"2000", 1},   {"1799", 7},   {"2001", 7},   {" 3500", 2},  {"3800", 2},
      {"3801", 7},   {" 7000", 3},  {"7200", 3},   {"7201", 7},   {"14000", 4},  {"14350", 4},  {"14351", 7},
      {"21000", 5},  {"21450", 5},  {"21451", 7},  {"28000", 6},  {"29700", 6},  {"29701", 7},  {"14025", 4},
      {" 3512", 2},  {"1810 ", 1},  {"1810.5", 1}, {"10110", 7},  {"00000", 7},  {"1.8", 7},    {"", 7},
      {"CW", 7},     {"99999999999999999999", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(BandFromFrequencyText(c.text), c.band) << c.text;
  EXPECT_EQ(FrequencyText(1834), " 1834");
  EXPECT_EQ(FrequencyText(14025), "14025");
  std::string s = "QSO:   14000 CW";
  SkipToken(s);
  EXPECT_EQ(s, "14000 CW");
  s = "  CW";
  SkipToken(s);
  EXPECT_EQ(s, "CW");
  s = "last";
  SkipToken(s);
  EXPECT_EQ(s, "");
}

struct ReadCase {
  const char* line;
  bool registered;
  int band, mode;
  const char* date;
  const char* hour;
  const char* minute;
  const char* sent;
  const char* call;
  const char* rcvd;
};

TEST(QsoLine, ReadingLinesBack) {
  const ReadCase cases[] = {
      {"QSO: 14000 CW 2026-12-22 1234 RK3AWL        017KO85    UA3ABC        005KO91   31  KO     111 km", true, 4,
       1, "2026-12-22", "12", "34", "017KO85", "UA3ABC", "005KO91"},
      // Leading blanks, a left-aligned frequency, a mode that is not CW.
      {"   QSO: 1810 SSB 2026-12-22 0100 RK3AWL  001KO85  UA3ABC  002KO91", true, 1, 2, "2026-12-22", "01", "00",
       "001KO85", "UA3ABC", "002KO91"},
      // With single blanks the sent exchange runs on into the call (only a
      // double blank ends it).
      {"QSO: 14000 CW 2026-12-22 0100 RK3AWL 001KO85 UA3ABC  002KO91", true, 4, 1, "2026-12-22", "01", "00",
       "001KO85A", "002KO91", ""},
      // An actual frequency gives its band; "cw" does not begin with C.
      {"QSO: 1810.5 cw 2026-12-22 0100 RK3AWL  001KO85  UA3ABC  002KO91", true, 1, 2, "2026-12-22", "01", "00",
       "001KO85", "UA3ABC", "002KO91"},
      // A three-digit time is read without its leading zero.
      {"QSO: 14000 CW 2026-12-22 930 RK3AWL  001KO85  UA3ABC  002KO91", true, 4, 1, "2026-12-22", "09", "30",
       "001KO85", "UA3ABC", "002KO91"},
      // A time that is no number keeps the previous one.
      {"QSO: 14000 CW 2026-12-22 x5 RK3AWL  001KO85  UA3ABC  002KO91", true, 4, 1, "2026-12-22", "11", "11",
       "001KO85", "UA3ABC", "002KO91"},
      // Four-digit serials; characters other than digits and A-R are passed
      // over; a single blank does not end the exchange. The call ends at
      // its first blank.
      {"QSO: 14000 CW 2026-12-22 1234 RK3AWL  1234KO85 UA3ABC 12-3 KO91", true, 4, 1, "2026-12-22", "12", "34",
       "1234KO85", "UA3ABC", "123KO91"},
      // A received exchange that starts with a double blank is empty.
      {"QSO: 14000 CW 2026-12-22 1234 RK3AWL  001KO85  UA3ABC", true, 4, 1, "2026-12-22", "12", "34", "001KO85",
       "UA3ABC", ""},
      // Ends before the callsign: dropped (the values read so far stay).
      {"QSO: 21000 CW 2026-12-22 1234 RK3AWL  001KO85  UA3", false, 5, 1, "2026-12-22", "12", "34", "001KO85", "", ""},
      {"QSO:", false, 7, 2, "", "11", "11", "", "", ""},
      // Garbage around the marker.
      {"xx QSO: \x01\xFF 14000 CW", false, 7, 2, "14000 CW", "11", "11", "", "", ""},
  };
  for (const ReadCase& c : cases) {
    Scenario sc;
    gQso.HourText = "11";
    gQso.MinuteText = "11";
    gShell.LastHourText = "11";
    QsoLineValues q;
    const bool registered = ReadQsoLine(c.line, q);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(registered, c.registered);
    EXPECT_EQ(Settings().band, c.band);
    EXPECT_EQ(q.mode, c.mode);
    EXPECT_EQ(q.date, c.date);
    EXPECT_EQ(gQso.HourText, c.hour);
    EXPECT_EQ(gQso.MinuteText, c.minute);
    EXPECT_EQ(Settings().sentExchange, c.sent);
    if (c.registered) {
      EXPECT_EQ(gQso.CallField, c.call);
      EXPECT_EQ(gQso.ExchangeField, c.rcvd);
    }
  }
}

TEST(QsoLine, TheFrequencyColumnIsKeptAsWritten) {
  // The column read back: the band from its range, and the text kept when it
  // is an actual frequency (empty: the band's own text is written).
  const struct {
    const char* column;
    int band;
    const char* kept;
  } cases[] = {
      {"14025", 4, "14025"}, {"14000", 4, ""},       {"3505 ", 2, " 3505"},  {"1834", 1, " 1834"},
      {"1810.5", 1, "1810.5"}, {"10110", 7, "10110"}, {"00000", 7, ""},       {"1.8", 7, "  1.8"},
      {"ABCDE", 7, ""},      {"14000CW", 4, ""},     {"3512.5.1", 2, "3512."},
  };
  for (const auto& c : cases) {
    Scenario sc;
    QsoLineValues q;
    const std::string line = std::string("QSO: ") + c.column + " CW 2026-12-22 0100 RK3AWL  001KO85  UA3ABC  002KO91";
    SCOPED_TRACE(line);
    ASSERT_TRUE(ReadQsoLine(line, q));
    EXPECT_EQ(q.band, c.band);
    EXPECT_EQ(Settings().band, c.band);
    EXPECT_EQ(q.frequency, c.kept);
  }

  // Written, the line carries it and the record keeps it after its columns.
  Scenario sc;
  logtest::SetUpStation();
  QsoLineValues q;
  q.band = 4;
  q.date = "2026-12-22";
  q.call = "UA3ABC    ";
  q.sent = "017KO85 ";
  q.rcvd = "005KO91 ";
  q.frequency = "14025";
  EXPECT_EQ(QsoLineText(q).substr(0, 14), "QSO: 14025 CW ");
  const std::string record = QsoRecordText(q);
  EXPECT_EQ(record.size(), kQsoRecordLength + 5);
  EXPECT_EQ(RecordFrequencyText(record), "14025");
  // A band edited to another one gives the frequency up for the new band's
  // text; band 7 keeps its own frequency.
  std::string edited = record;
  edited.replace(10, 3, "21 ");
  EXPECT_EQ(RecordFrequencyText(edited), "21000");
  EXPECT_EQ(RecordFrequencyText(std::string(record, 0, kQsoRecordLength)), "14000");
  q.band = 7;
  q.frequency = "10110";
  EXPECT_EQ(RecordFrequencyText(QsoRecordText(q)), "10110");
}

TEST(QsoLine, ChangeOfHourAndOfDay) {
  Scenario sc;
  gShell.LastHourText = "23";
  gLogFile.BandChangeCount = 5;
  gStations.StationList = {"UA3ABC    KO91++++++ "};
  gStations.StationCount = 1;
  QsoLineValues q;
  ASSERT_TRUE(ReadQsoLine("QSO: 14000 CW 2026-12-23 0001 RK3AWL  001KO85  UA3ABC  002KO91", q));
  EXPECT_EQ(gShell.LastHourText, "00");
  EXPECT_EQ(gLogFile.BandChangeCount, 0);
  // A new day: every worked mark is gone, the locator stays.
  EXPECT_EQ(gStations.StationList[0], "UA3ABC    KO91       ");

  // 11 to 13 is only a new hour.
  gShell.LastHourText = "11";
  gStations.StationList = {"UA3ABC    KO91++++++ "};
  ASSERT_TRUE(ReadQsoLine("QSO: 14000 CW 2026-12-23 1301 RK3AWL  001KO85  UA3ABC  002KO91", q));
  EXPECT_EQ(gStations.StationList[0], "UA3ABC    KO91++++++ ");
  EXPECT_EQ(gShell.LastHourText, "13");
}

}  // namespace
