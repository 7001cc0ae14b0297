// A live run that follows the rig of Rig.ini, on the fake rig: the band
// steps where the rig is tuned, the status line shows its frequency (or
// that it is outside the bands, or does not answer), Alt+V and Alt+B tune
// it, a contact carries its frequency, and a mode that disagrees with the
// run's is pointed out. The rig changes at virtual times; what the screen
// shows is taken a little after each change.
#include "log/rig_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/log_file.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/stations_data.h"
#include "support/live_station.h"
#include "support/scenario.h"

namespace {

constexpr const char* kMessages = "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\n";
constexpr MonoNs kMs = kNsPerMs;

// UA3AAA on 14 MHz, live, with the rig of Rig.ini answering on rigHz.
struct RigRun {
  explicit RigRun(std::int64_t rigHz, int emission = kCw, RigMode mode = RigMode::kCw, const char* modeName = "CW") {
    sc.fake.files.Put("Rig.ini", "MODEL=2\r\nDEVICE=127.0.0.1:4532\r\n");
    if (rigHz > 0) sc.fake.rig.Tune(rigHz, mode, modeName);
    Settings().operatingMode = kOperating;
    Settings().emissionMode = static_cast<std::int8_t>(emission);
    StartRig();
    StartLiveCwStation(sc, kOperating, emission, "UA3ABC\r\nUA3ABD\r\nUA9XX\r\n", kMessages);
    sc.fake.keyboard.SetIdleLimitMs(8000);
  }
  // The rig changes at t ms; the screen is looked at 200 ms later.
  void At(int ms, std::function<void(FakeRig&)> change) {
    sc.fake.rig.At(ms * kMs, std::move(change));
    sc.fake.rig.At((ms + 200) * kMs, [this, ms](FakeRig&) { seen[ms] = Look(); });
  }
  struct Seen {
    std::string band, frequency, notice, dupe;
    int frequencyColour = 0;
    int currentScoreRow = 0;  // the band summary row in inverse video
  };
  Seen Look() const {
    Seen l;
    l.band = sc.Text(4, 21, 3);
    l.frequency = sc.Text(4, 22, 24);
    l.notice = sc.Text(29, 22, 26);
    l.dupe = sc.Text(49, 21, 6);
    l.frequencyColour = sc.Fg(5, 22);
    for (int b = 1; b <= 6; ++b)
      if (sc.Bg(62, 3 + b) == gShell.TextColour) l.currentScoreRow = b;
    return l;
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& r : sc.fake.rig.requests) out.push_back(r.what);
    return out;
  }
  std::string LogLine(int i) const {
    const std::string log = sc.fake.files.Get(LogFileName()).value_or("");
    std::size_t at = 0;
    for (int n = 0; n < i; ++n) at = log.find("QSO:", at + 1);
    return at == std::string::npos ? "" : log.substr(at, log.find("\r\n", at) - at);
  }

  Scenario sc;
  std::map<int, Seen> seen;
};

// "─" of the frame's edge, as the tests read the screen.
std::string Edge(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "─";
  return s;
}

TEST(RigControl, TheBandFollowsTheRig) {
  RigRun run(14'025'000);
  EXPECT_EQ(run.sc.fake.rig.opened.size(), 1u);
  EXPECT_EQ(run.sc.fake.rig.opened[0].device, "127.0.0.1:4532");
  EXPECT_EQ(run.Look().frequency, " 14025.0 kHz " + Edge(11));
  // UA3ABC was worked on 7 MHz.
  for (StationEntry& e : gStations.StationList)
    if (e.starts_with("UA3ABC ")) e[16] = '+';
  run.sc.Type("UA3ABC");
  run.At(1000, [](FakeRig& r) { r.Tune(7'012'340); });
  run.At(2000, [](FakeRig& r) { r.Tune(10'110'000); });
  run.At(3000, [](FakeRig& r) { r.StopAnswering(); });
  run.At(4000, [](FakeRig& r) { r.Tune(14'025'000); });
  run.Run();

  // Into 7 MHz: band label, score row and the dupe of the call typed.
  EXPECT_EQ(run.seen[1000].band, "7  ");
  EXPECT_EQ(run.seen[1000].currentScoreRow, 3);
  EXPECT_EQ(run.seen[1000].dupe, " DUPE ");
  EXPECT_EQ(run.seen[1000].frequency, " 7012.3 kHz " + Edge(12));
  EXPECT_EQ(run.seen[1000].frequencyColour, 15);
  // Outside the bands: the band stays, the frequency is marked.
  EXPECT_EQ(run.seen[2000].band, "7  ");
  EXPECT_EQ(run.seen[2000].frequency, " 10110.0 kHz outside " + Edge(3));
  EXPECT_EQ(run.seen[2000].frequencyColour, 14);
  // No answer: said so, and the band is kept.
  EXPECT_EQ(run.seen[3000].band, "7  ");
  EXPECT_EQ(run.seen[3000].frequency, " no rig answer " + Edge(9));
  EXPECT_EQ(run.seen[3000].frequencyColour, 12);
  // Back, on 14 MHz: no dupe there.
  EXPECT_EQ(run.seen[4000].band, "14 ");
  EXPECT_EQ(run.seen[4000].currentScoreRow, 4);
  EXPECT_EQ(run.seen[4000].dupe, "      ");
  EXPECT_EQ(run.seen[4000].frequency, " 14025.0 kHz " + Edge(11));
  // The call typed is still there; the rig was never asked for anything.
  EXPECT_EQ(gQso.CallField, "UA3ABC");
  EXPECT_TRUE(run.Requests().empty());
}

TEST(RigControl, AContactCarriesTheRigsFrequencyOnItsBand) {
  RigRun run(14'025'900);
  // Logged with Ctrl+Enter: on the rig's frequency, in whole kHz; with the
  // rig outside the bands, the band's own text.
  run.sc.Type("UA3ABC 1KO86\n");
  run.At(500, [](FakeRig& r) { r.Tune(10'110'000); });
  run.sc.Wait(1000).Type("UA3ABD 2KO86\n");
  run.At(1500, [](FakeRig& r) { r.Tune(3'512'000); });
  run.sc.Wait(1000).Type("UA9XX 3KO86\n");
  run.Run();
  ASSERT_EQ(gQso.QsoCount, 3);
  EXPECT_EQ(run.LogLine(1).substr(0, 14), "QSO: 14025 CW ");
  EXPECT_EQ(run.LogLine(2).substr(0, 14), "QSO: 14000 CW ");
  EXPECT_EQ(run.LogLine(3).substr(0, 14), "QSO:  3512 CW ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kBand), "14 ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(3), kBand), "3.5");
  EXPECT_EQ(gScoring.BandStats[4].qsos, 2);
  EXPECT_EQ(gScoring.BandStats[2].qsos, 1);
}

TEST(RigControl, TheRigsLastAnswerWithoutOneLogsTheBandsText) {
  RigRun run(14'025'000);
  run.At(100, [](FakeRig& r) { r.StopAnswering(); });
  run.sc.Wait(500).Type("UA3ABC 1KO86\n");
  run.Run();
  EXPECT_EQ(run.LogLine(1).substr(0, 14), "QSO: 14000 CW ");
}

TEST(RigControl, BandStepsTuneTheRig) {
  RigRun run(14'025'000);
  // Alt+V: to 7 MHz, where the rig has not been: its CW start. The rig is
  // slow to carry it out, and a reading of the old band that comes meanwhile
  // does not take the band back.
  run.sc.fake.rig.holdRequests = true;
  run.sc.Alt('v');
  run.At(300, [](FakeRig& r) { r.Tune(14'025'000); });
  run.At(600, [](FakeRig& r) { r.ReleaseRequests(); });
  // Alt+B: back to 14 MHz, to where the rig was there.
  run.sc.Alt('b', 1000);
  run.Run();
  EXPECT_EQ(run.seen[300].band, "7  ");
  EXPECT_EQ(run.seen[600].band, "7  ");
  EXPECT_EQ(run.seen[600].frequency, " 7010.0 kHz " + Edge(12));
  EXPECT_EQ(run.Requests(), (std::vector<std::string>{"freq 7010000", "freq 14025000"}));
  EXPECT_EQ(run.Look().band, "14 ");
}

TEST(RigControl, PhoneStartsAndARigThatDoesNotAnswerIsNotTuned) {
  {
    RigRun run(14'200'000, kPhone, RigMode::kPhone, "USB");
    run.sc.Alt('b');
    run.Run();
    EXPECT_EQ(run.Requests(), (std::vector<std::string>{"freq 21200000"}));
    EXPECT_EQ(run.Look().band, "21 ");
  }
  RigRun run(0);
  run.sc.Alt('v');
  run.Run();
  EXPECT_TRUE(run.Requests().empty());
  EXPECT_EQ(run.Look().band, "7  ");
  EXPECT_EQ(run.Look().frequency, " no rig answer " + Edge(9));
}

TEST(RigControl, AModeThatDisagreesWithTheRunIsPointedOut) {
  {
    RigRun run(14'025'000);
    run.At(500, [](FakeRig& r) { r.Tune(14'250'000, RigMode::kPhone, "USB"); });
    run.At(1000, [](FakeRig& r) { r.Tune(14'025'000, RigMode::kCw, "CW"); });
    run.At(1500, [](FakeRig& r) { r.Tune(14'070'000, RigMode::kOther, "PKTUSB"); });
    run.Run();
    EXPECT_EQ(run.seen[500].notice, " rig in USB, not CW " + Edge(6));
    EXPECT_EQ(run.seen[1000].notice, Edge(26));
    EXPECT_EQ(run.seen[1500].notice, Edge(26));
    // The run's mode stays.
    EXPECT_EQ(Settings().emissionMode, kCw);
  }
  RigRun run(7'030'000, kPhone);
  run.Run();
  EXPECT_EQ(run.Look().notice, " rig in CW, not PH " + Edge(7));
  EXPECT_EQ(Settings().emissionMode, kPhone);
}

TEST(RigControl, StartFrequenciesAndTheShownKilohertz) {
  EXPECT_EQ(BandStartHz(1, true), 1'810'000);
  EXPECT_EQ(BandStartHz(6, false), 28'500'000);
  EXPECT_EQ(BandStartHz(7, true), 0);
  EXPECT_EQ(KhzText(1'834'560), "1834.5 kHz");
  EXPECT_EQ(KhzText(145'000'000), "145000.0 kHz");
}

}  // namespace
