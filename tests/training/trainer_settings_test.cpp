// The trainer's band settings: Trainer.ini read through the settings-line
// reader (the values, the notices for what it ignores), its row on the
// setup form, the keys that change the settings while training with their
// notes on the status line, and the help page that lists them.
#include "training/trainer_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/help_screen.h"
#include "keyer/keyer_data.h"
#include "platform/keys.h"
#include "setup/setup_data.h"
#include "shell/key_map.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "support/live_station.h"
#include "support/scenario.h"
#include "training/band_conditions.h"
#include "training/trainer_ini.h"
#include "training/training_data.h"

namespace {

TrainerSettings With(int callers, int noise, bool qsb, bool qrm, bool lids, bool contest) {
  return {callers, noise, qsb, qrm, lids, contest};
}

TEST(TrainerIni, ValuesAndTheLinesItIgnores) {
  struct Case {
    const char* text;
    TrainerSettings settings;
    std::vector<std::string> notices;
  };
  const TrainerSettings defaults;
  const Case cases[] = {
      {"", defaults, {}},
      {"CALLERS=3\r\nNOISE=5\r\nQSB=1\r\nQRM=1\r\nLIDS=1\r\nSERIALS=contest\r\n", With(3, 5, true, true, true, true), {}},
      // Names and words in any case, blanks around them, comments, LF ends,
      // a later line winning.
      {"# my band\n callers = 6 \nnoise=9\nSerials=Contest\nserials=own\nqsb=0\n", With(6, 9, false, false, false, false), {}},
      {"CALLERS=0\nCALLERS=7\nNOISE=10\nQSB=2\nQRM=yes\nLIDS=\nSERIALS=mine\nSPEED=30\nnoise\n", defaults,
       // A line that is no NAME=VALUE at all is noticed first, as in every
       // settings file.
       {"Trainer.ini line 9 ignored: NAME=VALUE expected",
        "Trainer.ini line 1 ignored: CALLERS must be 1 to 6", "Trainer.ini line 2 ignored: CALLERS must be 1 to 6",
        "Trainer.ini line 3 ignored: NOISE must be 0 to 9", "Trainer.ini line 4 ignored: QSB must be 0 or 1",
        "Trainer.ini line 5 ignored: QRM must be 0 or 1", "Trainer.ini line 6 ignored: LIDS must be 0 or 1",
        "Trainer.ini line 7 ignored: SERIALS must be own or contest",
        "Trainer.ini line 8 ignored: unknown setting \"SPEED\" (CALLERS, NOISE, QSB, QRM, LIDS, SERIALS)"}},
      // What is valid is taken beside what is not.
      {"CALLERS=4\nNOISE=-1\n", With(4, 0, false, false, false, false), {"Trainer.ini line 2 ignored: NOISE must be 0 to 9"}},
  };
  for (const Case& c : cases) {
    const TrainerIni ini = ParseTrainerIni(c.text);
    EXPECT_EQ(TrainerSettingsText(ini.settings), TrainerSettingsText(c.settings)) << c.text;
    EXPECT_EQ(ini.notices, c.notices) << c.text;
  }
  EXPECT_EQ(TrainerSettingsText(With(3, 5, true, false, true, false)), "CALLERS=3 NOISE=5 QSB=1 QRM=0 LIDS=1 SERIALS=own");
}

// The setup shows the file's settings on a row of its own, and its first
// ignored line in yellow on the row below; where the form has no row left
// for the notice it follows the settings, and on the deepest form both go
// beside the style. No file, no row; no row outside TRAINING.
TEST(TrainerIni, TheSetupFormShowsWhatWasRead) {
  struct Case {
    int mode;
    const char* file;  // nullptr: none
    int formRow;       // the form's last row before
    int rows;          // rows the trainer adds
    const char* text;  // on the trainer's row (or beside the style)
    int colour;
    const char* notice;  // on the row below
    bool band;
  };
  const char* noisy = "CALLERS=2\r\nNOISE=11\r\nQRM=1\r\nSPEED\r\n";
  const Case cases[] = {
      {kTraining, "CALLERS=3\r\nNOISE=4\r\nQSB=1\r\n", 15, 1, " 3 callers, noise 4, QSB, own serials", 15, "", true},
      // The settings whole, the notice below them.
      {kTraining, noisy, 15, 2, " 2 callers, no noise, QRM, own serials  ", 15,
       "Trainer.ini line 4 ignored: NAME=VALUE expected (and 1 more)", true},
      // No row for the notice: after the settings, cut to the row at a word.
      {kTraining, noisy, 20, 1, " 2 callers, no noise, QRM, own serials; Trainer.ini line 4", 14, "", true},
      // The deepest form: beside the style (row 14 here), cut.
      {kTraining, noisy, 21, 0, " Trainer.ini line 4 ignored: NAME=VALUE expected", 14, "", true},
      {kTraining, "", 15, 1, " 1 caller, no noise, own serials", 15, "", false},
      {kTraining, nullptr, 15, 0, "", 0, "", false},
      {kOperating, "CALLERS=3\r\n", 15, 0, "", 0, "", false},
  };
  for (const Case& c : cases) {
    Scenario sc;
    Settings().operatingMode = static_cast<std::int8_t>(c.mode);
    if (c.file) sc.fake.files.Put("Trainer.ini", c.file);
    gSetup.state.formRow = static_cast<std::uint8_t>(c.formRow);
    gSetup.state.styleRow = 14;
    ReadTrainerSettings();
    EXPECT_EQ(gSetup.state.formRow, c.formRow + c.rows) << c.text;
    EXPECT_EQ(BandTrainerOn(), c.band) << c.text;
    EXPECT_EQ(gTraining.ReportDue, c.file && c.mode == kTraining) << c.text;
    if (!*c.text) continue;
    const int row = c.rows > 0 ? c.formRow + 1 : 14;
    const int col = c.rows > 0 ? 17 : 28;
    if (c.rows > 0) {
      EXPECT_EQ(sc.Text(5, row, 11), "  Trainer :");
    }
    EXPECT_EQ(sc.Text(col, row, static_cast<int>(std::string(c.text).size())), c.text);
    EXPECT_EQ(sc.Fg(col + 1, row), c.colour) << c.text;
    if (!*c.notice) continue;
    EXPECT_EQ(sc.Text(7, row + 1, static_cast<int>(std::string(c.notice).size())), c.notice);
    EXPECT_EQ(sc.Fg(7, row + 1), 14);
  }
}

// Each trainer key steps its setting (callers and noise round and round),
// shows it on the status line and marks the run for a report; outside
// TRAINING the keys do nothing.
TEST(TrainerKeys, StepTheSettingsAndShowThemOnTheStatusLine) {
  struct Case {
    char alt;
    int presses;
    const char* note;
    TrainerSettings after;
  };
  const Case cases[] = {
      {'p', 1, "Callers: 1-2", With(2, 0, false, false, false, false)},
      {'p', 5, "Callers: 1-6", With(6, 0, false, false, false, false)},
      {'p', 6, "Callers: 1", With(1, 0, false, false, false, false)},
      {'z', 1, "Noise: 1", With(1, 1, false, false, false, false)},
      {'z', 10, "Noise: off", With(1, 0, false, false, false, false)},
      {'f', 1, "QSB: on", With(1, 0, true, false, false, false)},
      {'f', 2, "QSB: off", With(1, 0, false, false, false, false)},
      {'i', 1, "QRM: on", With(1, 0, false, true, false, false)},
      {'o', 1, "Lids: on", With(1, 0, false, false, true, false)},
      {'r', 1, "Serials: contest", With(1, 0, false, false, false, true)},
      {'r', 2, "Serials: own", With(1, 0, false, false, false, false)},
  };
  for (const Case& c : cases) {
    Scenario sc;
    StartLiveCwStation(sc, kTraining, kCw, "UA3ABC\r\n", "F1:  CQ $\r\n");
    gShell.LoopRequest = 0;
    for (int i = 0; i < c.presses; ++i) sc.Alt(c.alt);
    sc.fake.keyboard.SetIdleLimitMs(0);
    sc.RunPart([] {
      for (;;) HandleKey();
    });
    EXPECT_EQ(TrainerSettingsText(gTraining.Trainer), TrainerSettingsText(c.after)) << c.alt << c.presses;
    EXPECT_EQ(sc.Text(60, 21, 20), std::string(c.note) + std::string(20 - std::string(c.note).size(), ' '));
    EXPECT_TRUE(gTraining.ReportDue);
    EXPECT_TRUE(gTraining.SettingsChanged);
  }
  Scenario sc;
  for (const std::uint8_t scan : {key::kAltP, key::kAltZ, key::kAltF, key::kAltI, key::kAltO, key::kAltR}) {
    Settings().operatingMode = kOperating;
    EXPECT_EQ(FindKeyBinding(true, scan), nullptr) << int(scan);
    EXPECT_FALSE(TrainerSettingKey(scan));
    Settings().operatingMode = kTraining;
    ASSERT_NE(FindKeyBinding(true, scan), nullptr) << int(scan);
  }
  EXPECT_EQ(TrainerSettingsText(gTraining.Trainer), TrainerSettingsText(TrainerSettings{}));
}

// In TRAINING the help has a fourth page with the trainer's keys, after
// the third; elsewhere PgDn stays on the third.
TEST(TrainerKeys, TheHelpHasAPageOfThemInTraining) {
  for (const bool training : {false, true}) {
    Scenario sc;
    StartLiveCwStation(sc, training ? kTraining : kOperating, kCw, "UA3ABC\r\n", "F1:  CQ $\r\n");
    gShell.LoopRequest = 0;
    sc.Alt('h').Ext(key::kPgDn).Ext(key::kPgDn).Ext(key::kPgDn).Ext(key::kPgDn);
    sc.fake.keyboard.SetIdleLimitMs(0);
    sc.RunPart([] {
      for (;;) HandleKey();
    });
    EXPECT_EQ(gKeyer.HelpPage, training ? 48 : 32);
    EXPECT_EQ(sc.Text(57, 3, 20), training ? "Alt+P   Callers 1-6 " : "Ctrl+F9    Stn's CW ");
    for (std::string_view line : TrainerHelpLines) EXPECT_LE(line.size(), 23u);
    // And back.
    sc.Ext(key::kPgUp);
    sc.RunPart([] {
      for (;;) HandleKey();
    });
    EXPECT_EQ(gKeyer.HelpPage, training ? 32 : 16);
  }
}

}  // namespace
