// The report of a training run: its figures (contacts, time, rates, the
// mistakes and their shares, the settings), the line the mistakes list gets
// at the quit, the summary shown until a key, and no report for the single
// station of the default trainer.
#include "training/training_report.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keyer/keyer_data.h"
#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/live_station.h"
#include "support/scenario.h"
#include "training/simulator.h"
#include "training/training_data.h"

namespace {

constexpr MonoNs kMinute = 60'000'000'000;

TEST(TrainingReport, TheRunsFiguresInOneLine) {
  struct Case {
    const char* what;
    std::vector<double> minutes;  // when each contact was logged
    int callMistakes, exchangeMistakes;
    double endMinute;
    TrainerSettings settings;
    bool changed;
    std::string line;
  };
  TrainerSettings band;
  band.callers = 3;
  band.noise = 5;
  band.lids = true;
  const Case cases[] = {
      {"no contact", {}, 0, 0, 3, {}, false,
       "RUN 2026-12-22 12:00 UTC, 3 min: 0 QSOs, 0/h, best 10 min 0/h; call mistakes 0 (0%), exchange mistakes 0 "
       "(0%); CALLERS=1 NOISE=0 QSB=0 QRM=0 LIDS=0 SERIALS=own, stations 20-40 WpM"},
      // Eight in the first ten minutes, then four more by the 45th: 16/h
      // overall, 48/h in the best ten minutes; 2 of 12 calls and 3 of 12
      // exchanges wrong.
      {"a run", {0.5, 1, 2, 3, 4, 5, 6, 9.9, 20, 30, 40, 44}, 2, 3, 45, band, false,
       "RUN 2026-12-22 12:00 UTC, 45 min: 12 QSOs, 16/h, best 10 min 48/h; call mistakes 2 (17%), exchange mistakes 3 "
       "(25%); CALLERS=3 NOISE=5 QSB=0 QRM=0 LIDS=1 SERIALS=own, stations 20-40 WpM"},
      // A run shorter than ten minutes is its own best stretch.
      {"short run", {2}, 0, 1, 4, band, false,
       "RUN 2026-12-22 12:00 UTC, 4 min: 1 QSO, 15/h, best 10 min 15/h; call mistakes 0 (0%), exchange mistakes 1 "
       "(100%); CALLERS=3 NOISE=5 QSB=0 QRM=0 LIDS=1 SERIALS=own, stations 20-40 WpM"},
      // The best ten minutes may lie anywhere: from minute 30 on here.
      {"late burst", {1, 30, 31, 32, 33, 39.9, 40.1}, 0, 7, 60, band, true,
       "RUN 2026-12-22 12:00 UTC, 60 min: 7 QSOs, 7/h, best 10 min 30/h; call mistakes 0 (0%), exchange mistakes 7 "
       "(100%); CALLERS=3 NOISE=5 QSB=0 QRM=0 LIDS=1 SERIALS=own (changed during the run), stations 20-40 WpM"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    Settings().simSpeedIndex = 18;
    gTraining.Trainer = c.settings;
    gTraining.SettingsChanged = c.changed;
    (void)TrainingRunLine();  // the run begins at 12:00
    for (double m : c.minutes) gTraining.ContactTimes.push_back(static_cast<MonoNs>(m * kMinute));
    gTraining.CallMistakes = c.callMistakes;
    gTraining.ExchangeMistakes = c.exchangeMistakes;
    sc.fake.clock.AdvanceTo(static_cast<MonoNs>(c.endMinute * kMinute));
    EXPECT_EQ(TrainingRunLine(), c.line) << c.what;
  }
}

const char* kMessages = "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\n";

// Two contacts with stations of the band, one logged right, one with a
// wrong call and a wrong serial; then the quit.
void TwoContactsAndQuit(Scenario& sc) {
  // The station comes after the pass has cleared the entry line, as the
  // trainer's does; the keys log the contact without sending.
  auto contact = [&sc](const char* call, auto keys) {
    sc.RunPart([] { MainLoopPass(); });
    FillSimStation(gTraining.SimStation, call);
    sc.Type(keys(gTraining.SimStation.expectedExchange)).Wait(60000);
    sc.RunPart([] { MainLoopPass(); });
  };
  contact("UA3ABC", [](const std::string& e) { return "ua3abc " + e + "\n"; });
  contact("RA9XX", [](const std::string& e) { return "ra9xy 999" + e.substr(3) + "\n"; });
  sc.Alt('x').Type("y");
}

TEST(TrainingReport, TheQuitAddsTheLineToTheMistakesListAndShowsItUntilAKey) {
  const std::string line =
      "RUN 2026-12-22 12:00 UTC, 3 min: 2 QSOs, 45/h, best 10 min 45/h; call mistakes 1 (50%), exchange mistakes 1 "
      "(50%); CALLERS=2 NOISE=9 QSB=1 QRM=1 LIDS=1 SERIALS=contest (changed during the run), stations 18-38 WpM";
  for (const bool key : {false, true}) {
    Scenario sc;
    Settings().simSpeedIndex = 19;
    StartLiveCwStation(sc, kTraining, kCw, "UA3ABC\r\nRA9XX\r\n", kMessages);
    // Every setting on and changed: the summary gives them two rows.
    gTraining.Trainer = {.callers = 2, .noise = 9, .qsb = true, .qrm = true, .lids = true, .contestSerials = true};
    gTraining.ReportDue = gTraining.SettingsChanged = true;
    TwoContactsAndQuit(sc);
    if (key) sc.Wait(3000).Type(" ");
    sc.fake.keyboard.SetIdleLimitMs(1000);
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    const std::string list = sc.fake.files.Get("UA3AAA.ubn").value_or("");
    ASSERT_GE(list.size(), line.size() + 2);
    EXPECT_EQ(list.substr(list.size() - line.size() - 2), line + "\r\n");
    if (key) {
      ASSERT_TRUE(r.exited);
      EXPECT_EQ(r.code, 0);
      EXPECT_NE(sc.fake.exit.said.find("tamrod: training " + line + "\n"), std::string::npos) << sc.fake.exit.said;
      continue;
    }
    // The summary waits for the key.
    ASSERT_FALSE(r.exited);
    // Each in its row inside the frame, which keeps its place (a frame
    // filling its window to the last cell would scroll it up a row).
    const std::pair<int, std::string> rows[] = {
        {7, "╔══"},
        {8, "║ Training run 2026-12-22 12:00 UTC, 3 min"},
        {10, "║ 2 contacts: 45 per hour, best 10 minutes 45 per hour"},
        {11, "║ Call mistakes 1 (50%), exchange mistakes 1 (50%)"},
        {12, "║ 2 callers, noise 9, QSB, QRM, lids, contest serials  "},
        {13, "║ (changed during the run)"},
        {14, "║ Stations 18-38 WpM"},
        {15, "║ Added to the mistakes list UA3AAA.ubn"},
        {17, "║ Any key to finish"},
        {18, "╙──"},
    };
    for (const auto& [row, shown] : rows) {
      const std::string text = sc.Text(10, row, 62);
      EXPECT_EQ(text.rfind(shown, 0), 0u) << row << ": " << text << "\n" << sc.Dump();
    }
  }
}

// The single station of the default trainer ends as it always has: no line,
// no summary, no key awaited.
TEST(TrainingReport, NoneForTheDefaultTrainer) {
  Scenario sc;
  StartLiveCwStation(sc, kTraining, kCw, "UA3ABC\r\nRA9XX\r\n", kMessages);
  TwoContactsAndQuit(sc);
  sc.fake.keyboard.SetIdleLimitMs(1000);
  const RunResult r = sc.RunPart([] {
    for (;;) MainLoopPass();
  });
  ASSERT_TRUE(r.exited);
  const std::string list = sc.fake.files.Get("UA3AAA.ubn").value_or("");
  EXPECT_EQ(list.find("RUN "), std::string::npos) << list;
  EXPECT_EQ(sc.fake.exit.said.find("training"), std::string::npos);
}

}  // namespace
