// The band around the trainer's stations and the operators behind them, on
// the fake platform: the noise the speaker is given, the stations' fading,
// the interference now and then at a close pitch, the lids' habits and
// uneven hands, and the serials of a contest.
#include "training/band_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/live_station.h"
#include "support/scenario.h"
#include "support/tone_decode.h"
#include "training/operators.h"
#include "training/pile_up.h"
#include "training/sim_reply.h"
#include "training/simulator.h"
#include "training/station_keying.h"
#include "training/training_data.h"

namespace {

using VoiceRecord = FakeSpeaker::VoiceRecord;

constexpr const char* kMessages = "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\n";
constexpr const char* kStations = "UA3ABC\r\nUA3ABD\r\nRA9XX\r\nUA2FAA\r\nRW1AB\r\nUA9CDE\r\nRK3DXW\r\nUA6LCN\r\n";
constexpr MonoNs kSecond = 1'000'000'000;

struct Band {
  explicit Band(TrainerSettings band) {
    Settings().simSpeedIndex = 19;
    StartLiveCwStation(sc, kTraining, kCw, kStations, kMessages);
    gTraining.Trainer = band;
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  Scenario sc;
};

TEST(Noise, TheSpeakerGetsTheLevelAroundTheSidetonePitchAndAltZStepsIt) {
  TrainerSettings s;
  s.noise = 5;
  Band b(s);
  // Alt+Z five times: 6, 7, 8, 9, off.
  b.sc.Wait(100);
  for (int i = 0; i < 5; ++i) b.sc.Alt('z').Wait(500);
  b.Run();
  std::vector<int> levels;
  for (const auto& n : b.sc.fake.speaker.noise) {
    levels.push_back(n.level);
    EXPECT_EQ(n.centreHz, kSidetoneHz);
  }
  EXPECT_EQ(levels, (std::vector<int>{5, 6, 7, 8, 9, 0}));
}

TEST(Noise, TheSingleStationHasNone) {
  Band b(TrainerSettings{});
  b.sc.Ext(key::kF1).Wait(10000);
  b.Run();
  EXPECT_TRUE(b.sc.fake.speaker.noise.empty());
  EXPECT_TRUE(b.sc.fake.speaker.voices.empty());
}

// With QSB each station fades on its own: 4 to 26 dB deep over 3 to 12 s.
TEST(Fading, EachStationFadesOnItsOwnWithQsbOn) {
  for (const bool qsb : {false, true}) {
    TrainerSettings s;
    s.callers = 6;
    s.qsb = qsb;
    Band b(s);
    for (int i = 0; i < 4; ++i) b.sc.Ext(key::kF1).Wait(12000);
    b.Run();
    ASSERT_FALSE(b.sc.fake.speaker.voices.empty());
    std::vector<MonoNs> periods;
    for (const VoiceRecord& r : b.sc.fake.speaker.voices) {
      if (!qsb) {
        EXPECT_EQ(r.v.fadeDepth, 0);
        continue;
      }
      EXPECT_GE(r.v.fadeDepth, 0.4);
      EXPECT_LE(r.v.fadeDepth, 0.95);
      EXPECT_GE(r.v.fadePeriod, 3 * kSecond);
      EXPECT_LE(r.v.fadePeriod, 12 * kSecond);
      periods.push_back(r.v.fadePeriod);
    }
    std::sort(periods.begin(), periods.end());
    if (qsb) {
      EXPECT_GT(std::unique(periods.begin(), periods.end()) - periods.begin(), 2);
    }
  }
}

// Alt+F in the middle of a run: the single station being worked stays and
// is heard from then on as a station of the band (a voice of its own, at a
// level, fading), and the callers already waiting in a pile-up fade at
// once, as the ones that join.
TEST(Fading, AltFMidRunReachesTheStationsAlreadyThere) {
  {
    Band b(TrainerSettings{});
    b.sc.Ext(key::kF1).Wait(12000);
    b.sc.Alt('f').Wait(500).Ext(key::kF1).Wait(12000);
    b.Run();
    ASSERT_FALSE(b.sc.fake.speaker.voices.empty()) << "the single station fell silent on the band";
    const VoiceRecord& r = b.sc.fake.speaker.voices.front();
    EXPECT_EQ(r.v.text, gTraining.SimStation.call);
    EXPECT_GE(r.voice, 0);
    EXPECT_GT(r.v.level, 0);
    EXPECT_GE(r.v.fadeDepth, 0.4);
  }
  {
    TrainerSettings s;
    s.callers = 6;
    Band b(s);
    b.sc.Ext(key::kF1).Wait(12000);
    b.Run();
    const std::size_t before = b.sc.fake.speaker.voices.size();
    ASSERT_GT(before, 0u);
    b.sc.Alt('f').Wait(500).Ext(key::kF1).Wait(12000);
    b.Run();
    ASSERT_GT(b.sc.fake.speaker.voices.size(), before);
    for (std::size_t i = before; i < b.sc.fake.speaker.voices.size(); ++i) EXPECT_GE(b.sc.fake.speaker.voices[i].v.fadeDepth, 0.4) << i;
  }
}

// With QRM on, an unrelated station is heard now and then while the
// operator sits idle: a CQ or its part of a contact, on the interference's
// own voice, 5 to 30 s apart.
TEST(Interference, NowAndThenACqOrAnExchangeNearby) {
  TrainerSettings s;
  s.qrm = true;
  Band b(s);
  b.sc.fake.keyboard.SetIdleLimitMs(300000);
  b.sc.Wait(100);
  b.Run();
  std::vector<VoiceRecord> qrm;
  for (const VoiceRecord& r : b.sc.fake.speaker.voices)
    if (r.voice == kQrmVoice) qrm.push_back(r);
  ASSERT_GE(qrm.size(), 6u);
  for (std::size_t i = 0; i < qrm.size(); ++i) {
    const std::string& text = qrm[i].v.text;
    EXPECT_TRUE(text.find("TEST") != std::string::npos || text.find("UR ") == 0 || text.find(" NR ") != std::string::npos ||
                text.find("QSL TU") == 0)
        << text;
    EXPECT_GE(qrm[i].v.hz, 250);
    EXPECT_LE(qrm[i].v.hz, 850);
    if (i > 0) {
      const MonoNs quiet = qrm[i].at - qrm[i - 1].End();
      EXPECT_GE(quiet, 5 * kSecond);
      EXPECT_LE(quiet, 30 * kSecond);
    }
  }
  // The first comes 3 to 12 s after the run began.
  EXPECT_LE(qrm[0].at, 13 * kSecond);
}

// Close to the station being worked: 40 to 150 Hz off its pitch; a key that
// breaks into the station's answer leaves it alone; Alt+I ends it.
TEST(Interference, SitsCloseToTheStationAndOutlivesABreakIn) {
  TrainerSettings s;
  s.qrm = true;
  s.callers = 2;
  Band b(s);
  // Due near the end of the CQ (4.45 s), before any station calls.
  gTraining.NextQrmAt = 4300 * kNsPerMs;
  b.sc.Ext(key::kF1).Wait(4600).Ext(key::F(5)).Wait(200).Alt('i').Wait(3000);
  b.Run();
  const auto& voices = b.sc.fake.speaker.voices;
  const auto qrm = std::find_if(voices.begin(), voices.end(), [](const VoiceRecord& r) { return r.voice == kQrmVoice; });
  ASSERT_NE(qrm, voices.end());
  // Started before any station called: anywhere in the stations' range.
  EXPECT_GE(qrm->v.hz, 300);
  EXPECT_LE(qrm->v.hz, 699);
  // Cut by Alt+I (4.8 s in), not by F5 (4.6 s).
  EXPECT_EQ(qrm->stoppedAt, 4800 * kNsPerMs);
  for (const VoiceRecord& r : voices)
    if (r.voice != kQrmVoice && r.stoppedAt >= 0) {
      EXPECT_EQ(r.stoppedAt, 4600 * kNsPerMs);
    }
}

TEST(Interference, PitchIsNearTheWorkedStation) {
  TrainerSettings s;
  s.qrm = true;
  s.callers = 3;
  Band b(s);
  b.Run();
  SimStationRecord& w = gTraining.SimStation;
  FillSimStation(w, "UA3ABC");
  w.toneHz = 500;
  w.level = 0.1;
  for (int i = 0; i < 20; ++i) {
    gTraining.NextQrmAt = 1;
    TickTrainer();
    const VoiceRecord& r = b.sc.fake.speaker.voices.back();
    ASSERT_EQ(r.voice, kQrmVoice);
    const int off = std::abs(r.v.hz - 500);
    EXPECT_GE(off, 40);
    EXPECT_LE(off, 150);
  }
}

// --- the operators -----------------------------------------------------------

TEST(Lids, OneOperatorInThreeHasAHabitOrMoreAndNoneWithoutLids) {
  for (const bool lids : {false, true}) {
    Scenario sc;
    gTraining.Trainer.lids = lids;
    int lidCount = 0, twice = 0, repeats = 0, uneven = 0;
    constexpr int kStations = 600;
    for (int i = 0; i < kStations; ++i) {
      SimStationRecord st;
      DrawOperator(st);
      const bool lid = st.callsTwice || st.repeatsExchange || !st.keying.Exact();
      lidCount += lid;
      twice += st.callsTwice;
      repeats += st.repeatsExchange;
      uneven += !st.keying.Exact();
      if (!st.keying.Exact()) {
        const KeyingHabit& h = st.keying;
        EXPECT_GE(std::abs(h.weight), 0.15);
        EXPECT_LE(std::abs(h.weight), 0.35);
        EXPECT_TRUE((h.dashRatio >= 2.5 && h.dashRatio <= 2.9) || (h.dashRatio >= 3.3 && h.dashRatio <= 3.7));
        EXPECT_GE(h.spacing, 0.7);
        EXPECT_LE(h.spacing, 1.5);
      }
    }
    if (!lids) {
      EXPECT_EQ(lidCount, 0);
      continue;
    }
    EXPECT_GT(lidCount, kStations / 4);
    EXPECT_LT(lidCount, kStations * 5 / 12);
    EXPECT_GT(twice, 0);
    EXPECT_GT(repeats, 0);
    EXPECT_GT(uneven, 0);
  }
}

// A good hand keys exactly as the single station does; a lid's hand is off
// by its habit: heavier or lighter, its own dash, stretched spaces, every
// element a little off.
TEST(StationKeying, AGoodHandKeysAsTheSingleStationAndALidsHandIsOffByItsHabit) {
  Scenario sc;
  BuildMorseTable();
  gKeyer.MeasuredCentis = 300;
  FillDotTable();
  // The single station's "DE UA3ABC" at step 14, from the speaker.
  Settings().operatingMode = kTraining;
  Settings().emissionMode = kCw;
  SimStationRecord& sim = gTraining.SimStation;
  sim.call = sim.generatedCall = "UA3ABC";
  sim.toneHz = 500;
  gShell.Pass.SimSpeedStep = 14;
  gKeyer.CwState = 1;
  sc.fake.random.script = {0};
  SimReply();
  const auto single = morse::ToneAt(sc.fake.speaker.events, 500);
  ASSERT_FALSE(single.empty());
  const MonoNs dot = 38 * kNsPerMs;
  const KeySpans good = StationKeying("DE UA3ABC", dot);
  ASSERT_EQ(good.size(), single.size());
  for (std::size_t i = 0; i < good.size(); ++i) {
    EXPECT_EQ(good[i].first, single[i].start - single[0].start) << i;
    EXPECT_EQ(good[i].second, single[i].end - single[0].start) << i;
  }

  // A heavy hand with long dashes and wide spaces: the averages show it.
  KeyingHabit lid;
  lid.weight = 0.3;
  lid.dashRatio = 3.6;
  lid.spacing = 1.4;
  lid.jitter = 0.1;
  lid.seed = 77;
  const std::string text = "EEEEE TTTTT EEEEE TTTTT EEEEE TTTTT";
  const KeySpans spans = StationKeying(text, dot, lid);
  ASSERT_EQ(spans.size(), 30u);
  double dots = 0, dashes = 0, letterGaps = 0;
  int nLetterGaps = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const double len = static_cast<double>(spans[i].second - spans[i].first) / static_cast<double>(dot);
    ((i / 5) % 2 == 0 ? dots : dashes) += len;
    EXPECT_GE(len, 1.0 / 3 - 1e-9);
    if (i + 1 < spans.size() && (i + 1) % 5 != 0) {
      letterGaps += static_cast<double>(spans[i + 1].first - spans[i].second) / static_cast<double>(dot);
      ++nLetterGaps;
    }
  }
  EXPECT_NEAR(dots / 15, 1.3, 0.06);
  EXPECT_NEAR(dashes / 15, 3.9, 0.06);
  // Between the letters of a word: the element's gap (1 - 0.3) and two dots
  // of the letter end stretched by 1.4.
  EXPECT_NEAR(letterGaps / nLetterGaps, 0.7 + 2.8, 0.06);
  // Not every element is alike.
  EXPECT_NE(spans[0].second - spans[0].first, spans[1].second - spans[1].first);
}

TEST(Lids, ALidCallsTwiceAndRepeatsTheExchangeUnasked) {
  TrainerSettings s;
  s.callers = 3;
  s.lids = true;
  Band b(s);
  b.Run();
  // One caller, a lid with both habits and a good hand.
  SimStationRecord st;
  FillSimStation(st, "UA3ABC");
  st.toneHz = 450;
  st.speedStep = 14;
  st.level = 0.1;
  st.voice = 0;
  st.patience = 5;
  st.callsTwice = st.repeatsExchange = true;
  gTraining.Pile.push_back(st);
  b.sc.Ext(key::kF1).Wait(10000);
  b.Run();
  const auto& voices = b.sc.fake.speaker.voices;
  const auto lid = std::find_if(voices.begin(), voices.end(), [](const VoiceRecord& r) { return r.v.hz == 450; });
  ASSERT_NE(lid, voices.end());
  const std::string call = lid->v.text;
  EXPECT_TRUE(call == "UA3ABC UA3ABC" || call == "DE UA3ABC UA3ABC") << call;
  // Picked with its exchange asked for, until it gives it.
  for (int i = 0; i < 6 && gKeyer.CwState != 4; ++i) {
    b.sc.Type(i == 0 ? "UA3ABC" : "").Ext(key::kIns).Wait(12000);
    b.Run();
  }
  ASSERT_EQ(gKeyer.CwState, 4);
  const std::string answer = b.sc.fake.speaker.voices.back().v.text;
  const std::string& exchange = gTraining.SimStation.replyExchange;
  EXPECT_TRUE(answer.ends_with(exchange + " " + exchange)) << answer;
}

// With SERIALS=contest a station sends the count of its own contacts: one
// at the start of the run, then its rate times the hours gone, whatever the
// operator's own serial; a station met again has gone on at the same rate.
TEST(ContestSerials, FollowTheTimeOfTheRunAtEachStationsRate) {
  Scenario sc;
  Settings().serialNumber = 900;
  gTraining.Trainer.contestSerials = true;
  TickTrainer();  // the run begins
  SimStationRecord st;
  FillSimStation(st, "UA3ABC");
  EXPECT_EQ(st.expectedExchange.substr(0, 3), "001");
  const int rate = gTraining.StationRates.at("UA3ABC");
  EXPECT_GE(rate, 20);
  EXPECT_LE(rate, 140);
  sc.fake.clock.Advance(90 * 60 * kSecond);
  FillSimStation(st, "UA3ABC");
  const int later = 1 + rate * 90 / 60;
  std::string serial = std::to_string(later);
  if (serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  EXPECT_EQ(st.expectedExchange.substr(0, serial.size()), serial);
  EXPECT_EQ(gTraining.StationRates.at("UA3ABC"), rate);
  // Stations differ in rate.
  for (const char* call : {"RA9XX", "UA2FAA", "RW1AB", "UA9CDE"}) FillSimStation(st, call);
  std::vector<int> rates;
  for (const auto& [call, r] : gTraining.StationRates) rates.push_back(r);
  std::sort(rates.begin(), rates.end());
  EXPECT_GT(std::unique(rates.begin(), rates.end()) - rates.begin(), 2);
}

}  // namespace
