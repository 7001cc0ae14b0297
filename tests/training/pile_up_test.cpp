// The trainer on a band, on the fake platform: pile-ups of stations that
// call at once, each a voice of its own at its pitch, speed, delay and
// level; picking one by its call, whole or in part; the contact judged
// against the station actually worked; the others calling again after "+";
// search and pounce with the single dialogue on a voice; and the moment an
// answer starts.
#include "training/pile_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "log/qso_data.h"
#include "platform/text_util.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/live_station.h"
#include "support/scenario.h"
#include "support/tone_decode.h"
#include "training/simulator.h"
#include "training/training_data.h"

namespace {

using Texts = std::vector<std::string>;
using VoiceRecord = FakeSpeaker::VoiceRecord;

constexpr const char* kMessages =
    "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\nF6:  AGN\r\nF7:  NR?\r\n"
    "F8:  QSO B4\r\nF9:  CQ CQ $\r\nF10:  CQ $\r\n";
constexpr const char* kStations =
    "UA3ABC\r\nUA3ABD\r\nRA9XX\r\nUA2FAA\r\nRW1AB\r\nUA9CDE\r\nRK3DXW\r\nUA6LCN\r\nRZ3AZ\r\nUA4HBW\r\n"
    "RA1QD\r\nUA0SE\r\nRN6BN\r\nUA1ANA\r\nRV9CX\r\n";

const std::string kHeaderEnd = "BAND MODE UT STATION SENT RCVD  Mistakes:\r\n\r\n";

MonoNs Unit(int step) { return static_cast<MonoNs>(gKeyer.DotTable[static_cast<std::size_t>(step)]) * kNsPerMs; }

// The text a voice sounds, read from its keying alone (cut where it was
// stopped) with the dot of its own speed.
std::string Heard(const VoiceRecord& r) {
  std::vector<MonoNs> units;
  for (int s = 1; s <= 25; ++s) units.push_back(Unit(s));
  const auto downs = morse::VoiceDowns({r}, r.v.hz);
  // The unit that makes every element a dot or a dash.
  for (MonoNs u : units) {
    const bool fits = std::all_of(downs.begin(), downs.end(), [u](const morse::KeyDown& d) {
      return d.end - d.start == u || d.end - d.start == 3 * u;
    });
    if (fits && std::any_of(downs.begin(), downs.end(), [u](const morse::KeyDown& d) { return d.end - d.start == u; }))
      return morse::Text(morse::Decode(downs, {u}, downs.back().end + 100 * u));
  }
  return "<uneven>";
}

// The words of a transmission without its blanks, as Heard reads them.
std::string Solid(std::string s) {
  std::erase(s, ' ');
  return s;
}

// UA3AAA in KO85 on 14 MHz, CW, TRAINING, 28 WpM, 40 ms PTT lead, serial 50,
// stations from step 19 down; the band as the test sets it.
struct Band {
  explicit Band(TrainerSettings band, std::string_view stations = kStations) {
    Settings().simSpeedIndex = 19;
    Settings().serialNumber = 50;
    StartLiveCwStation(sc, kTraining, kCw, stations, kMessages);
    gTraining.Trainer = band;
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  std::vector<VoiceRecord>& Voices() { return sc.fake.speaker.voices; }
  // The voices started from record `from` on, grouped by the moment each
  // answer counts from.
  std::vector<std::vector<VoiceRecord>> Answers(std::size_t from = 0) {
    std::map<MonoNs, std::vector<VoiceRecord>> byAt;
    for (std::size_t i = from; i < Voices().size(); ++i) byAt[Voices()[i].at].push_back(Voices()[i]);
    std::vector<std::vector<VoiceRecord>> out;
    for (auto& [at, v] : byAt) out.push_back(v);
    return out;
  }
  // The operator's messages from the sidetone, with where each ends.
  std::vector<morse::Heard> Own() const { return morse::Transmissions(sc.fake.speaker.events, kSidetoneHz, {Unit(14)}); }
  std::string Mistakes() const {
    const std::string list = sc.fake.files.Get("UA3AAA.ubn").value_or("");
    const auto at = list.find(kHeaderEnd);
    return at == std::string::npos ? "<no header>" : list.substr(at + kHeaderEnd.size());
  }
  Scenario sc;
};

// CALLERS=n on a band with a faint noise, so that even one caller is a
// voice on the band rather than the single station.
TrainerSettings Callers(int n) {
  TrainerSettings s;
  s.callers = n;
  s.noise = 1;
  return s;
}

// A caller's call: its call, sometimes after DE.
std::string CallOf(const std::string& text) { return text.rfind("DE ", 0) == 0 ? text.substr(3) : text; }

TEST(PileUp, EachCqBringsOneToCallersStationsEachHeardAtItsOwnPitchAndMoment) {
  for (const int callers : {1, 3, 6}) {
    SCOPED_TRACE(std::to_string(callers) + " callers");
    Band b(Callers(callers));
    // Five CQs, each after the callers of the one before have finished.
    for (int i = 0; i < 5; ++i) b.sc.Ext(key::kF1).Wait(12000);
    b.Run();
    const auto own = b.Own();
    const auto answers = b.Answers();
    ASSERT_GE(answers.size(), 3u);  // one time in fifteen nobody calls
    std::size_t most = 0;
    for (const auto& answer : answers) {
      most = std::max(most, answer.size());
      EXPECT_LE(answer.size(), static_cast<std::size_t>(callers));
      // Every caller starts a PTT lead after the end of a CQ (3 units after
      // its last element), then its own delay of 0 to 660 ms.
      const bool afterACq = std::any_of(own.begin(), own.end(), [&](const morse::Heard& h) {
        return answer[0].at == h.end + 3 * Unit(14) + 40 * kNsPerMs;
      });
      EXPECT_TRUE(afterACq);
      std::set<std::string> calls;
      for (const VoiceRecord& r : answer) {
        const std::string call = CallOf(r.v.text);
        EXPECT_EQ(Heard(r), Solid(r.v.text));
        EXPECT_NE(std::string(kStations).find(call + "\r\n"), std::string::npos) << call;
        EXPECT_TRUE(calls.insert(call).second) << call << " twice in one pile-up";
        const MonoNs delay = r.v.keyDowns.front().first;
        EXPECT_EQ(delay % (60 * kNsPerMs), 0);
        EXPECT_LE(delay, 660 * kNsPerMs);
        EXPECT_GE(r.v.level, 0.03 - 1e-9);
        EXPECT_LE(r.v.level, 0.12 + 1e-9);
        EXPECT_GE(r.v.hz, 300);
        EXPECT_LE(r.v.hz, 699);
        // Apart by 60 Hz at least while the range has room for it.
        for (const VoiceRecord& other : answer)
          if (&other != &r && answer.size() <= 4) {
            EXPECT_GE(std::abs(other.v.hz - r.v.hz), 60);
          }
      }
    }
    // The pile grows as callers join.
    if (callers > 1) {
      EXPECT_GE(most, 2u);
    }
    EXPECT_LE(gTraining.Pile.size(), static_cast<std::size_t>(callers));
    // Nothing sounds through the sidetone's generator but the sidetone.
    for (const auto& e : b.sc.fake.speaker.events) EXPECT_TRUE(e.hz == 0 || e.hz == kSidetoneHz);
  }
}

// Three stations waiting, as after a CQ: UA3ABC at 400 Hz, UA3ABD at 500 Hz
// and RA9XX at 600 Hz, on voices 0 to 2; the entry line is ready for the
// operator's reply.
void ThreeWaiting(Band& b) {
  b.Run();
  const struct {
    const char* call;
    int hz, step;
  } calls[] = {{"UA3ABC", 400, 14}, {"UA3ABD", 500, 16}, {"RA9XX", 600, 18}};
  int voice = 0;
  for (const auto& c : calls) {
    SimStationRecord st;
    FillSimStation(st, c.call);
    st.toneHz = c.hz;
    st.speedStep = c.step;
    st.level = 0.1;
    st.voice = voice++;
    st.patience = 5;
    gTraining.Pile.push_back(st);
  }
  gKeyer.CwState = 2;
}

const SimStationRecord* Waiting(const std::string& call) {
  for (const SimStationRecord& s : gTraining.Pile)
    if (s.call == call) return &s;
  return nullptr;
}

TEST(PileUp, TheCallSentPicksTheStationsThatMatchAndTheOthersWait) {
  struct Case {
    const char* sent;
    bool withExchange;      // Ins (call and exchange), else F5 (the call alone)
    std::set<std::string> heard;  // the stations that answer
    const char* worked;     // the station now worked ("" none)
    int cwState;
  };
  const Case cases[] = {
      {"UA3ABD", true, {"UA3ABD"}, "UA3ABD", 4},   // the whole call: its exchange
      {"UA3?", true, {"UA3ABC", "UA3ABD"}, "", 2},  // two fit: both call again
      {"?ABD", true, {"UA3ABD"}, "UA3ABD", 4},      // one fits: its call and exchange
      {"UA3ABE", true, {"UA3ABC", "UA3ABD"}, "", 2},  // copied wrong, close to two
      {"RA9XY", true, {"RA9XX"}, "RA9XX", 4},         // copied wrong, close to one
      {"9XX", false, {"RA9XX"}, "RA9XX", 2},          // a part alone: its call
      {"UA3?", false, {"UA3ABC", "UA3ABD"}, "", 2},
      {"DL1ABC", true, {"UA3ABC", "UA3ABD", "RA9XX"}, "", 2},  // nobody: all call again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sent) + (c.withExchange ? " with Ins" : " with F5"));
    TrainerSettings s = Callers(3);
    Band b(s);
    ThreeWaiting(b);
    b.sc.Type(c.sent);
    if (c.withExchange) b.sc.Ext(key::kIns);
    else b.sc.Ext(key::F(5));
    b.sc.Wait(15000);
    b.Run();
    // Each station answers on its own pitch.
    const std::map<int, std::string> byPitch = {{400, "UA3ABC"}, {500, "UA3ABD"}, {600, "RA9XX"}};
    std::set<std::string> heard;
    for (const VoiceRecord& r : b.Voices()) {
      ASSERT_TRUE(byPitch.contains(r.v.hz)) << r.v.hz;
      heard.insert(byPitch.at(r.v.hz));
      EXPECT_EQ(Heard(r), Solid(r.v.text));
    }
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(gTraining.SimStation.call, c.worked);
    EXPECT_EQ(gKeyer.CwState, c.cwState);
    if (std::string(c.worked).empty()) continue;
    // The worked station is no longer among those waiting.
    EXPECT_EQ(Waiting(c.worked), nullptr);
    ASSERT_EQ(b.Voices().size(), 1u);
    const SimStationRecord& w = gTraining.SimStation;
    const std::string& said = b.Voices()[0].v.text;
    if (std::string(c.sent) == c.worked) {
      // The whole call: the single station's answers to the exchange.
      EXPECT_TRUE(said.ends_with(w.replyExchange) || said == "?" || said == "NR ?") << said;
    } else if (c.withExchange) {
      // A part or a miscopy: the call whole, then the exchange.
      EXPECT_EQ(said, w.call + " " + w.replyExchange);
    } else {
      EXPECT_EQ(said, w.call);
    }
  }
}

// The contact is judged against the station the operator actually worked,
// whatever call he logs.
TEST(PileUp, TheContactIsJudgedAgainstTheStationWorked) {
  Band b(Callers(3));
  ThreeWaiting(b);
  b.sc.Type("?ABD").Ext(key::kIns).Wait(15000);
  b.Run();
  ASSERT_EQ(gTraining.SimStation.call, "UA3ABD");
  const std::string exchange = gTraining.SimStation.expectedExchange;
  // Logged as the other UA3: a call mistake naming UA3ABD, the exchange right.
  b.sc.Type(exchange + " ").Ext(key::kHome).Type("\x1b").Type("ua3abc+").Wait(1000);
  b.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(b.Mistakes(), "14  CW 12:00 UA3ABC     050KO85  " + PadRight(exchange, 8) + "   Station: UA3ABD    \r\n");
}

// After "+" the stations still waiting call again and new ones may join,
// never more than CALLERS; the one worked is gone.
TEST(PileUp, AfterThePlusTheOthersCallAgainAndNewOnesJoin) {
  Band b(Callers(3));
  ThreeWaiting(b);
  b.sc.Type("UA3ABC").Ext(key::kIns).Wait(15000);
  b.Run();
  ASSERT_EQ(gTraining.SimStation.call, "UA3ABC");
  // A repeat asked for is sent again until the exchange comes.
  for (int i = 0; i < 5 && gKeyer.CwState == 2; ++i) {
    b.sc.Ext(key::kIns).Wait(15000);
    b.Run();
  }
  ASSERT_EQ(gKeyer.CwState, 4);
  const std::size_t before = b.Voices().size();
  b.sc.Type(gTraining.SimStation.expectedExchange + "+").Wait(15000);
  b.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(b.Mistakes(), "");
  const auto answers = b.Answers(before);
  ASSERT_EQ(answers.size(), 1u);
  std::set<std::string> calls;
  for (const VoiceRecord& r : answers[0]) calls.insert(CallOf(r.v.text));
  EXPECT_TRUE(calls.contains("UA3ABD"));
  EXPECT_TRUE(calls.contains("RA9XX"));
  EXPECT_FALSE(calls.contains("UA3ABC"));
  EXPECT_LE(calls.size(), 3u);
  EXPECT_EQ(gKeyer.CwState, 2);
}

// A station calls only so often before it goes elsewhere.
TEST(PileUp, CallersGiveUpAfterAFewCalls) {
  Band b(Callers(3));
  for (int i = 0; i < 12; ++i) b.sc.Ext(key::kF1).Wait(12000);
  b.Run();
  // The answers in a row that each station is heard in (it may come back
  // later, as a new caller).
  std::map<std::string, int> inARow, longest;
  for (const auto& answer : b.Answers()) {
    std::set<std::string> now;
    for (const VoiceRecord& r : answer) now.insert(CallOf(r.v.text));
    for (auto& [call, n] : inARow)
      if (!now.contains(call)) n = 0;
    for (const std::string& call : now) longest[call] = std::max(longest[call], ++inARow[call]);
  }
  for (const auto& [call, n] : longest) EXPECT_LE(n, 5) << call;
  EXPECT_GE(longest.size(), 4u);
}

// In search and pounce the station answers as the single station does, on
// a voice of its own; the contact is judged.
TEST(OnTheBand, SearchAndPounceKeepsTheSingleDialogue) {
  TrainerSettings s;
  s.noise = 3;
  Band b(s);
  b.sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000);
  b.Run();
  for (int i = 0; i < 5 && gTraining.SimStation.call.empty(); ++i) {  // nobody this time
    b.sc.Ext(key::F(4)).Wait(10000);
    b.Run();
  }
  const SimStationRecord w = gTraining.SimStation;
  ASSERT_EQ(w.call, "UA3BBB");
  ASSERT_FALSE(b.Voices().empty());
  const std::string first = b.Voices().back().v.text;
  EXPECT_TRUE(first == "UA3AAA " + w.replyExchange || first == "QRZ? UA3BBB") << first;
  EXPECT_EQ(b.Voices().back().v.hz, w.toneHz);
  if (first != "QRZ? UA3BBB") {
    b.sc.Type(" " + w.expectedExchange + "-").Wait(10000);
    b.Run();
    ASSERT_EQ(gQso.QsoCount, 1);
    const std::string closing = b.Voices().back().v.text;
    EXPECT_NE(closing, first);
    EXPECT_EQ(Heard(b.Voices().back()), Solid(closing));
  }
  for (const auto& e : b.sc.fake.speaker.events) EXPECT_TRUE(e.hz == 0 || e.hz == kSidetoneHz);
}

// The worked station's answer starts one PTT lead after the operator's
// message ends, to the nanosecond on the virtual clock.
TEST(OnTheBand, TheAnswerStartsOnePttLeadAfterTheMessage) {
  for (const int lead : {0, 40, 150}) {
    SCOPED_TRACE(std::to_string(lead) + " ms lead");
    Band b(Callers(3));
    Settings().pttDelayMs = static_cast<std::uint16_t>(lead);
    ScaleTimings();
    ThreeWaiting(b);
    b.sc.Type("UA3ABC").Ext(key::kIns).Wait(15000);
    b.Run();
    ASSERT_EQ(b.Voices().size(), 1u);
    const auto own = b.Own();
    ASSERT_FALSE(own.empty());
    const MonoNs messageEnd = own.back().end + 3 * Unit(14);
    EXPECT_EQ(b.Voices()[0].at - messageEnd, lead * kNsPerMs);
    EXPECT_EQ(b.Voices()[0].v.keyDowns.front().first, 0);
  }
}

// A key that sends cuts every caller off at once; letters typed meanwhile
// go into the call field and the callers go on.
TEST(OnTheBand, BreakInStopsEveryCallerAndTypingDoesNot) {
  for (const bool breakIn : {false, true}) {
    Band b(Callers(3));
    ThreeWaiting(b);
    // Before the CQ the three are waiting; the CQ brings them (and maybe
    // others) in again. The CQ lasts 4.45 s.
    b.sc.Ext(key::kF1).Wait(4700).Type("UA");
    if (breakIn) b.sc.Ext(key::F(5));
    b.sc.Wait(10000);
    b.Run();
    const auto answers = b.Answers();
    ASSERT_FALSE(answers.empty());
    for (const VoiceRecord& r : answers[0]) {
      EXPECT_EQ(r.stoppedAt >= 0, breakIn) << r.v.text;
      if (breakIn) {
        EXPECT_LT(r.End(), r.at + r.v.Length());
      }
    }
    EXPECT_EQ(gQso.CallField, "UA");
  }
}

// Esc and R typed quickly while the pile-up answers, handed over as Alt+R
// (the key of the serials' setting): the program watches for its STOP key
// then, so it is Esc and the letter R typed, and the serials stay as set.
TEST(OnTheBand, AnEscJoinedToALetterDuringTheAnswerIsStillEsc) {
  Band b(Callers(3));
  b.sc.Ext(key::kF1).Wait(4700).EscThen('r');
  b.sc.ReadAt({4750}, [&b] { return std::string(gTraining.Answering ? "answering" : "silent") +
                                    (b.sc.fake.keyboard.Watching() ? ", watched" : ""); });
  b.Run();
  EXPECT_EQ(b.sc.SeenAt(4750), "answering, watched");
  EXPECT_EQ(gQso.CallField, "R");
  EXPECT_FALSE(gTraining.Trainer.contestSerials);
  EXPECT_FALSE(b.sc.fake.keyboard.Watching());
}

TEST(CallMatches, AQuestionMarkStandsForTheCharactersNotCopied) {
  struct Case {
    const char* sent;
    const char* call;
    bool matches;
  };
  const Case cases[] = {
      {"UA3?", "UA3ABC", true},    {"UA3?", "RA3ABC", false},   {"?ABC", "UA3ABC", true},
      {"?ABC", "UA3ABD", false},   {"UA?BC", "UA3ABC", true},   {"UA?BC", "UA3ABD", false},
      {"?3A?", "UA3ABC", true},    {"?3A?", "UA2ABC", false},   {"?", "UA3ABC", true},
      {"U?3?C", "UA3ABC", true},   {"U?C?3", "UA3ABC", false},  {"UA3ABC?", "UA3ABC", true},
      // Without '?': a part of two characters or more, or one miscopied.
      {"3AB", "UA3ABC", true},     {"BC", "UA3ABC", true},      {"C", "UA3ABC", false},
      {"UA3ABD", "UA3ABC", true},  {"UA3AB", "UA3ABC", true},   {"UA3AXY", "UA3ABC", true},
      {"UA4XYZ", "UA3ABC", false}, {"RA9XY", "RA9XX", true},    {"RA8XY", "RA9XX", false},
      {"", "UA3ABC", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CallMatches(c.sent, c.call), c.matches) << c.sent << " / " << c.call;
}

}  // namespace
