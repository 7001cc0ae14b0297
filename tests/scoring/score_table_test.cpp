#include "scoring/score_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "log/qso_data.h"
#include "logfile/log_test_support.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "scoring/scoring_data.h"
#include "setup/settings_file.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

// Replaces the band's whole entry but leaves TotalQsos and TotalBonus alone, so each test sets
// those to match.
void SetBand(int band, int qsos, int points, int bonus) {
  gScoring.BandStats[static_cast<std::size_t>(band)] = BandStat{qsos, points, bonus};
}

TEST(ScoreTable, OneBandLeavesZerosOnTheOtherRows) {
  Scenario sc;
  SetBand(4, 3, 100, 240);
  gScoring.TotalQsos = 3;
  gScoring.TotalBonus = 240;
  EXPECT_EQ(ScoreTableText(),
            "------------------------\r\n"
            "      SCORE  TABLE\r\n"
            "------------------------\r\n"
            "Band QSOs  Points  Bonus\r\n"
            "------------------------\r\n"
            "1.8      0      0      0\r\n"
            "3.5      0      0      0\r\n"
            "7        0      0      0\r\n"
            "14       3    100    240\r\n"
            "21       0      0      0\r\n"
            "28       0      0      0\r\n"
            "\r\n"
            "Sum:      3    100    240\r\n"
            "-------------------------\r\n"
            "FINAL SCORE:   100 + 240 = 340\r\n"
            "\r\n"
            "  This is to certify that I (we) have observed\r\n"
            "all the Rules and regulations of this Contest.\r\n"
            "  Operator(s):\r\n");
  // Building the text also computes the final score and leaves it in gScoring.
  EXPECT_EQ(Real48Round(gScoring.FinalScore), 340);
}

TEST(ScoreTable, BandSevenCountsOnlyInTheSumRow) {
  Scenario sc;
  // 45 points on 1.8 MHz weigh 58 in the contest's arithmetic.
  SetBand(1, 2, 45, 120);
  SetBand(7, 1, 31, 0);
  gScoring.TotalQsos = 3;
  gScoring.TotalBonus = 120;
  const std::string table = ScoreTableText();
  // Cuts out the part from the first band row up to the final line, so the heading is not compared
  // again.
  const std::string rows = table.substr(table.find("1.8"), table.find("FINAL") - table.find("1.8"));
  EXPECT_EQ(rows,
            "1.8      2     58    120\r\n"
            "3.5      0      0      0\r\n"
            "7        0      0      0\r\n"
            "14       0      0      0\r\n"
            "21       0      0      0\r\n"
            "28       0      0      0\r\n"
            "\r\n"
            "Sum:      3     58    120\r\n"
            "-------------------------\r\n");
  EXPECT_NE(table.find("\r\nFINAL SCORE:    58 + 120 = 178\r\n"), std::string::npos);

  // A number wider than its field pushes the rest of the line right.
  SetBand(4, 1, 12345678, 0);
  gScoring.TotalQsos = 4;
  // The points field is seven wide, so the eight digits of 12345678 run straight into the QSO
  // count 1 before them. The sum adds the 58 of band 1: 12345678 + 58 = 12345736.
  const std::string wide = ScoreTableText();
  EXPECT_NE(wide.find("\r\n14       112345678      0\r\n"), std::string::npos);
  EXPECT_NE(wide.find("\r\nFINAL SCORE: 12345736 + 120 = 12345856\r\n"), std::string::npos);
}

// --- the quit dialogue -------------------------------------------------------

// Phone, OPERATING, 7 MHz; the log's header completes the previous setup.
const std::string kIni = "TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n";
const std::string kQsoLine =
    "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO85    UA3XYZ        001KO86   31  KO     111 km\r\n";
// Built from kQsoLine, so it has to stay below it: constants in a file are initialised in the
// order they are written. It ends without END-OF-LOG, so a test can tell whether the closing lines
// were added.
const std::string kLog =
    "START-OF-LOG: 2.0\r\n"
    "CALLSIGN: RA3ABC\r\n"
    "SECTION (QTH-loc): KO85\r\n"
    "QTH: Moscow\r\n"
    "OP1: Ivan\r\n"
    "ADDRESS: Lenina 1\r\n" +
    kQsoLine;
// 31 points on 7 MHz weigh 36; the field KO gives 120.
const std::string kClosingLines =
    "END-OF-LOG:\r\n"
    "\r\n"
    "------------------------\r\n"
    "      SCORE  TABLE\r\n"
    "------------------------\r\n"
    "Band QSOs  Points  Bonus\r\n"
    "------------------------\r\n"
    "1.8      0      0      0\r\n"
    "3.5      0      0      0\r\n"
    "7        1     36    120\r\n"
    "14       0      0      0\r\n"
    "21       0      0      0\r\n"
    "28       0      0      0\r\n"
    "\r\n"
    "Sum:      1     36    120\r\n"
    "-------------------------\r\n"
    "FINAL SCORE:    36 + 120 = 156\r\n"
    "\r\n"
    "  This is to certify that I (we) have observed\r\n"
    "all the Rules and regulations of this Contest.\r\n"
    "  Operator(s):\r\n";

// The program from start-up on the files to the main screen (a key for the
// memory screen, the previous setup), then the keys.
Scenario& Started(Scenario& sc) {
  // Both files have to be in place before Run, because start-up reads them. Nothing runs here: the
  // keys are only queued, and returning the scenario lets a test chain its own keys behind them.
  sc.fake.keyboard.SetIdleLimitMs(2000);
  sc.fake.files.Put("Tamrod.ini", kIni);
  sc.fake.files.Put("RA3ABC.CBR", kLog);
  sc.Type(" \n\ny");
  sc.Wait(500);
  return sc;
}

TEST(ConfirmQuit, AnyKeyButYDeclinesAndRestoresTheFrameLine) {
  {
    Scenario sc;
    Started(sc).Alt('x');
    // With no answer queued the program does not exit, and the question can be read while it is
    // still on the screen.
    ASSERT_FALSE(sc.Run().exited);
    EXPECT_EQ(sc.Text(9, 22, 40), "   Do you really want to quit?  (Y/N)   ");
    EXPECT_EQ(sc.Bg(9, 22), 4);
    EXPECT_EQ(sc.Fg(12, 22), 15);
  }
  // An arrow key sends two codes, a zero and then its scan code. The dialogue has to take both, or
  // the second would be read as a typed letter.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> answers = {
      {"N", {'N'}}, {"n", {'n'}}, {"Esc", {key::kEsc}}, {"Up", {0, key::kUp}}};
  for (const auto& [name, codes] : answers) {
    SCOPED_TRACE(name);
    Scenario sc;
    Started(sc).Alt('x');
    sc.fake.keyboard.Push(codes);
    // Typed after the refusal, to show that keys reach the entry line again.
    sc.Type("ua");
    const RunResult r = sc.Run();
    ASSERT_FALSE(r.exited) << r.message;
    std::string frameLine;
    // The frame character takes several bytes, so the line is joined from strings instead of
    // repeating a single char.
    for (int i = 0; i < 40; ++i) frameLine += "─";
    EXPECT_EQ(sc.Text(9, 22, 40), frameLine);
    EXPECT_EQ(sc.Fg(9, 22), gShell.TextColour);
    EXPECT_EQ(sc.Bg(48, 22), gShell.PanelColour);
    // The frame corners beside the line are untouched.
    EXPECT_EQ(sc.Text(2, 22, 1), "╙");
    EXPECT_EQ(sc.Text(55, 22, 1), "┘");
    // The arrow's second code (72, "H") did not reach the entry line, nor
    // did the arrow open the log editor; typing goes on as before.
    EXPECT_EQ(gQso.CallField, "UA");
    EXPECT_EQ(gShell.LogRequest, 0);
    // The log as the start-up wrote it, without closing lines.
    EXPECT_TRUE(sc.fake.files.Get("RA3ABC.CBR").value_or("").ends_with(kQsoLine));
  }
}

TEST(ConfirmQuit, YesSavesTheSettingsThenClosesTheLogAndEndsWithZero) {
  for (const char* answer : {"y", "Y"}) {
    SCOPED_TRACE(answer);
    Scenario sc;
    std::vector<std::string> ops;
    sc.fake.files.failHook = [&ops](const std::string& op, const std::string& name) {
      ops.push_back(op + " " + name);
      return 0;
    };
    Started(sc).Alt('x').Type(answer);
    const RunResult r = sc.Run();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << r.message;
    const std::string log = sc.fake.files.Get("RA3ABC.CBR").value_or("");
    EXPECT_TRUE(log.starts_with("START-OF-LOG: 2.0\r\n")) << log;
    EXPECT_TRUE(log.ends_with(kQsoLine + kClosingLines)) << log;
    EXPECT_EQ(sc.fake.files.Get("Tamrod.ini"), SettingsFileText());
    // The settings first (put in place), then the log: opened for
    // appending, closed.
    const auto settings = std::find(ops.begin(), ops.end(), "rename Tamrod.ini.new");
    const auto append = std::find(ops.begin(), ops.end(), "append RA3ABC.CBR");
    EXPECT_TRUE(settings < append);
    ASSERT_NE(append, ops.end());
    // Then the log's ADIF copy, put in place once complete.
    const auto closed = std::find(append, ops.end(), "close RA3ABC.CBR");
    EXPECT_LT(closed, std::find(append, ops.end(), "create RA3ABC.adi.new"));
    EXPECT_EQ(ops.back(), "rename RA3ABC.adi.new");
    const std::string adif = sc.fake.files.Get("RA3ABC.adi").value_or("");
    EXPECT_NE(adif.find("<CALL:6>UA3XYZ <QSO_DATE:8>20261222 <TIME_ON:4>1100 <BAND:3>40m <MODE:3>SSB "), std::string::npos)
        << adif;
    EXPECT_EQ(sc.fake.exit.said,
              "tamrod: 1 contact in RA3ABC.CBR, final score 156\n"
              "ADIF for a logbook: RA3ABC.adi; Address.ini names no PH address to send the log to\n");
    // The farewell has gone: the screen is restored.
    EXPECT_EQ(sc.Dump().find("GOOD LUCK"), std::string::npos);
    EXPECT_EQ(sc.Bg(40, 12), 0);
  }
}

// The ADIF copy is a convenience: a disk that refuses it leaves the old one
// as it was and the quit goes on, saying why.
TEST(ConfirmQuit, AnAdifFileThatCannotBeWrittenIsNamedInTheQuitLines) {
  Scenario sc;
  sc.fake.files.Put("RA3ABC.adi", "old export");
  sc.fake.files.failHook = [](const std::string& op, const std::string& name) {
    return op == "write" && name == "RA3ABC.adi.new" ? ENOSPC : 0;
  };
  Started(sc).Alt('x').Type("y");
  const RunResult r = sc.Run();
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(sc.fake.files.Get("RA3ABC.adi"), "old export");
  EXPECT_FALSE(sc.fake.files.Get("RA3ABC.adi.new"));
  EXPECT_EQ(sc.fake.exit.said,
            "tamrod: 1 contact in RA3ABC.CBR, final score 156\n"
            "ADIF not written: RA3ABC.adi: cannot write: No space left on device (error 28); "
            "Address.ini names no PH address to send the log to\n");
}

TEST(ConfirmQuit, AFailedAppendOfTheClosingLinesIsReported) {
  for (const char* failing : {"append", "write"}) {
    SCOPED_TRACE(failing);
    Scenario sc;
    bool settingsSaved = false;
    const std::string op = failing;
    sc.fake.files.failHook = [&](const std::string& o, const std::string& name) {
      if (o == "rename" && name == "Tamrod.ini.new") settingsSaved = true;
      return settingsSaved && o == op && name == "RA3ABC.CBR" ? ENOSPC : 0;
    };
    Started(sc).Alt('x').Type("y");
    const RunResult r = sc.Run();
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.message.rfind("Cannot append to log RA3ABC.CBR: No space left on device (error 28)", 0), 0u)
        << r.message;
    EXPECT_EQ(sc.fake.files.Get("Tamrod.ini"), SettingsFileText());
    EXPECT_EQ(sc.fake.files.Get("RA3ABC.CBR").value_or("").find("END-OF-LOG:"), std::string::npos);
  }
}

// Every other orderly end is Alt+X at a prompt of the start-up. Before the
// setup has put the log in place nothing is written, and the line says so
// and names a log of the call that is there; from the WRITELOG date prompt
// on the log is in place, and the lines and the ADIF file are those of the
// quit dialogue.
TEST(LeaveAtStartUp, TheLineAfterTheTerminalSaysWhatBecameOfTheLog) {
  struct Case {
    const char* name;
    const char* ini;  // Tamrod.ini; none when empty
    const char* keysBeforeAltX;
    std::string said;
    bool adif;  // RA3ABC.adi written
  };
  const Case cases[] = {
      {"the free-memory screen, an empty folder", "", "", "tamrod: left before the contest began; no log written\n",
       false},
      {"the title of the previous setup", kIni.c_str(), " ",
       "tamrod: left before the contest began; the log RA3ABC.CBR (1 contact) is as it was\n", false},
      {"the date prompt of a WRITELOG run", "TEST\r\nRA3ABC\r\n3127011\r\n001KO85\r\nT1914040100\r\n", " \n\ny",
       "tamrod: 1 contact in RA3ABC.CBR, final score 156\n"
       "ADIF for a logbook: RA3ABC.adi; send the log to cw@contest.example\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario sc;
    sc.fake.keyboard.SetIdleLimitMs(2000);
    sc.fake.files.Put("Address.ini", "CW=cw@contest.example\r\nPH=ph@contest.example\r\n");
    if (*c.ini) {
      sc.fake.files.Put("Tamrod.ini", c.ini);
      sc.fake.files.Put("RA3ABC.CBR", kLog);
    }
    sc.Type(c.keysBeforeAltX).Wait(1000).Ext(key::kAltX);
    const RunResult r = sc.Run();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(sc.fake.exit.said, c.said);
    const std::optional<std::string> adif = sc.fake.files.Get("RA3ABC.adi");
    ASSERT_EQ(adif.has_value(), c.adif);
    if (c.adif) {
      EXPECT_NE(adif->find("<CALL:6>UA3XYZ "), std::string::npos) << *adif;
    } else if (*c.ini) {
      EXPECT_EQ(sc.fake.files.Get("RA3ABC.CBR"), kLog);
    }
  }
}

}  // namespace
