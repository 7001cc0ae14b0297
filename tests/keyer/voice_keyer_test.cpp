// The voice keyer of a phone run on the fake platform, the main loop
// running: the function keys play their recordings with PTT (the RTS line of
// COM1) keyed around them, Esc stops one, a key pressed meanwhile follows
// it, a key without its file does nothing, Ins speaks the call and the
// exchange from the letters' recordings and "+" plays TU and logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "keyer/voice_keyer.h"
#include "log/qso_data.h"
#include "log/rig_control.h"
#include "platform/wav_file.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/live_station.h"
#include "support/scenario.h"

namespace {

constexpr int kRate = 8000;

std::string TrimRightText(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A recording that tells itself apart: ms of the given sample value.
SoundClip Clip(int ms, std::int16_t value) {
  return SoundClip{kRate, std::vector<std::int16_t>(static_cast<std::size_t>(kRate * ms / 1000), value)};
}

// UA3AAA in a phone run, PTT on COM1's RTS line with a 40 ms lead (or VOX).
struct PhoneRun {
  explicit PhoneRun(bool vox = false) {
    StartLiveCwStation(sc, kOperating, kPhone, "UA3ABC\r\nUA3ABD\r\n", "");
    if (vox) SetKeyingPort(7, nullptr);
    sc.fake.port.writes.clear();
  }
  void Put(const std::string& file, const SoundClip& clip) { sc.fake.files.Put("Voice/" + file, WavBytes(clip)); }
  // Every letter and digit, each 100 ms of its own code, with 50 ms of
  // silence before and after that the speech trims away.
  void PutLetters() {
    for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/")) {
      SoundClip s = Clip(200, 0);
      for (std::size_t i = 400; i < 1200; ++i) s.samples[i] = static_cast<std::int16_t>(100 * c);
      Put(std::string("letters/") + (c == '/' ? "slash" : std::string(1, c)) + ".wav", s);
    }
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  // Port writes in ms of virtual time.
  std::vector<std::pair<double, int>> Writes() const {
    std::vector<std::pair<double, int>> out;
    for (const auto& w : sc.fake.port.writes) out.emplace_back(static_cast<double>(w.at) / kNsPerMs, w.value);
    return out;
  }
  // The first sample of each clip of playing i: which recordings it joined.
  std::vector<int> Played(std::size_t i = 0) const {
    std::vector<int> out;
    for (const SoundClip& c : sc.fake.speaker.plays.at(i).clips) {
      int first = 0;
      for (std::int16_t v : c.samples)
        if (v != 0) {
          first = v;
          break;
        }
      out.push_back(first);
    }
    return out;
  }
  double StartMs(std::size_t i) const { return static_cast<double>(sc.fake.speaker.plays.at(i).at) / kNsPerMs; }
  double EndMs(std::size_t i) const { return static_cast<double>(sc.fake.speaker.plays.at(i).end) / kNsPerMs; }
  Scenario sc;
};

TEST(VoiceKeyer, FunctionKeysPlayTheirRecordingsWithTheBookkeepingOfTheCwKeys) {
  struct Case {
    std::uint8_t key;
    const char* file;
    bool cq;         // CqMode after
    int cwState;     // CwState after
    int exchangeStep;
  };
  const Case cases[] = {
      {key::F(1), "F1.wav", true, 1, 0},  {key::F(4), "F4.wav", false, 5, 1},
      {key::F(2), "F2.wav", false, 7, 0}, {key::F(8), "F8.wav", false, 0, 0},
      {key::ShiftF(3), "SF3.wav", false, 0, 0}, {key::ShiftF(10), "SF10.wav", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PhoneRun p;
    p.Put(c.file, Clip(500, 1234));
    p.Put("F9.wav", Clip(300, 99));  // another key's file, not played
    p.sc.Ext(c.key);
    p.Run();
    ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
    EXPECT_EQ(p.sc.fake.speaker.plays[0].clips[0].samples, Clip(500, 1234).samples);
    // PTT on, the 40 ms lead, the recording, PTT off at its end.
    const double start = p.StartMs(0);
    EXPECT_EQ(p.Writes(), (std::vector<std::pair<double, int>>{{start - 40, 2}, {start + 500, 0}}));
    EXPECT_EQ(gKeyer.CqMode, c.cq);
    EXPECT_EQ(gKeyer.CwState, c.cwState);
    EXPECT_EQ(gShell.Pass.ExchangeStep, c.exchangeStep);
  }
}

TEST(VoiceKeyer, AKeyWithoutItsRecordingDoesNothingAsBefore) {
  PhoneRun p;
  p.Put("F1.wav", Clip(400, 5));
  p.sc.fake.files.Put("Voice/F5.wav", "not a recording");
  // Ends before the notice's two seconds are over.
  p.sc.fake.keyboard.SetIdleLimitMs(1000);
  // F3 has no file; F5's cannot be played (named on the status line); F3
  // pressed while F1 plays is dropped when F1 ends.
  p.sc.Ext(key::F(3)).Ext(key::F(5)).Wait(100).Ext(key::F(1)).Ext(key::F(3), 100);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  EXPECT_EQ(p.Played(), (std::vector<int>{5}));
  const double start = p.StartMs(0);
  EXPECT_EQ(p.Writes(), (std::vector<std::pair<double, int>>{{start - 40, 2}, {start + 400, 0}}));
  EXPECT_EQ(p.sc.Text(60, 21, 20), "F5.wav: not a WAV fi");
  EXPECT_TRUE(gKeyer.CqMode);  // only F1's bookkeeping
}

// A recording is read and parsed with strict time already on, so that a
// busy machine does not hold up the start of a long one; a file that cannot
// be played lets strict time go again at once, one that plays only with PTT
// at its end.
TEST(VoiceKeyer, RecordingsAreReadWithStrictTimeOn) {
  PhoneRun p;
  p.Put("F1.wav", Clip(400, 5));
  p.sc.fake.files.Put("Voice/F5.wav", "not a recording");
  std::vector<std::pair<std::string, bool>> reads;
  p.sc.fake.files.failHook = [&](const std::string& op, const std::string& name) {
    if (op == "read" && name.rfind("Voice/", 0) == 0) reads.emplace_back(name, p.sc.fake.clock.strict);
    return 0;
  };
  p.sc.fake.clock.strictChanges.clear();
  p.sc.fake.keyboard.SetIdleLimitMs(1000);
  p.sc.Ext(key::F(5)).Wait(100).Ext(key::F(1));
  p.Run();
  EXPECT_EQ(reads, (std::vector<std::pair<std::string, bool>>{{"Voice/F5.wav", true}, {"Voice/F1.wav", true}}));
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  const std::vector<FakeClock::StrictChange>& c = p.sc.fake.clock.strictChanges;
  ASSERT_EQ(c.size(), 4u);
  EXPECT_TRUE(c[0].on && !c[1].on && c[2].on && !c[3].on);
  EXPECT_EQ(c[1].at, c[0].at);  // F5: nothing to play
  EXPECT_LT(c[1].at, c[2].at);
  EXPECT_EQ(c[3].at, p.sc.fake.speaker.plays[0].end);  // F1: with PTT at its end
}

TEST(VoiceKeyer, EscStopsTheMessageAtOnceAndDropsAQueuedKey) {
  PhoneRun p;
  p.Put("F1.wav", Clip(2000, 1));
  p.Put("F2.wav", Clip(500, 2));
  p.sc.Ext(key::F(1)).Ext(key::F(2), 300).Type("\x1b", 200);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  const auto& play = p.sc.fake.speaker.plays[0];
  const double stopped = static_cast<double>(play.stoppedAt) / kNsPerMs;
  EXPECT_NEAR(stopped - p.StartMs(0), 500 - 40, 1.0);
  EXPECT_EQ(p.Writes(), (std::vector<std::pair<double, int>>{{p.StartMs(0) - 40, 2}, {stopped, 0}}));
}

// Esc and R typed quickly while a recording plays, handed over as Alt+R:
// the Esc still stops the message at once and the R is typed.
TEST(VoiceKeyer, AnEscJoinedToALetterStillStopsTheMessage) {
  PhoneRun p;
  p.Put("F1.wav", Clip(2000, 1));
  p.sc.Ext(key::F(1)).EscThen('r', 300);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  const double stopped = static_cast<double>(p.sc.fake.speaker.plays[0].stoppedAt) / kNsPerMs;
  EXPECT_NEAR(stopped - p.StartMs(0), 300 - 40, 1.0);
  EXPECT_EQ(gQso.CallField, "R");
  EXPECT_FALSE(p.sc.fake.keyboard.Watching());
}

TEST(VoiceKeyer, AKeyPressedWhileAMessagePlaysFollowsItWithPttKeptOnAndTheEntryLineWorks) {
  PhoneRun p;
  p.Put("F1.wav", Clip(1000, 1));
  p.Put("F2.wav", Clip(600, 2));
  p.sc.Ext(key::F(1)).Type("ua3abc", 100).Ext(key::F(2), 100);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 2u);
  EXPECT_EQ(p.Played(1), (std::vector<int>{2}));
  // F2 starts when F1 ends, after the lead time spent again with PTT on.
  EXPECT_NEAR(p.StartMs(1), p.EndMs(0) + 40, 1.0);
  EXPECT_EQ(p.Writes(), (std::vector<std::pair<double, int>>{
                            {p.StartMs(0) - 40, 2}, {p.StartMs(1) - 40, 2}, {p.EndMs(1), 0}}));
  EXPECT_EQ(gQso.CallField, "UA3ABC");
  EXPECT_EQ(gKeyer.CwState, 3);  // F2 queued after F1's 1, as in CW
}

TEST(VoiceKeyer, APttAdapterPulledOutIsOpenedAgainAtTheNextMessage) {
  PhoneRun p;
  p.Put("F1.wav", Clip(300, 1));
  p.sc.fake.port.unplugged = true;
  p.sc.Ext(key::F(1));
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);  // played all the same
  EXPECT_TRUE(p.sc.fake.port.writes.empty());
  EXPECT_EQ(p.sc.Text(56, 21, 21), "COM1 lost: keying off");

  p.sc.fake.port.unplugged = false;
  p.sc.Ext(key::F(1));
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 2u);
  EXPECT_EQ(p.sc.fake.port.reopens, 1);
  EXPECT_EQ(p.Writes(), (std::vector<std::pair<double, int>>{{p.StartMs(1) - 40, 2}, {p.EndMs(1), 0}}));
  EXPECT_EQ(p.sc.Text(56, 21, 20), "COM1 back: keying on");
  EXPECT_EQ(p.sc.Bg(56, 21), gShell.PanelColour);
}

// While a recording plays, "TX" stands where a CW run shows the sender's
// label, with a key pressed meanwhile that the voice keyer does not take;
// that key (Alt+H) is carried out when the message ends, and the panel is
// blank again.
TEST(VoiceKeyer, TheMarkShowsTheMessageAndAKeyItDoesNotTakeFollowsIt) {
  PhoneRun p;
  p.Put("F1.wav", Clip(1000, 1));
  p.sc.Ext(key::F(1)).Alt('h', 300);
  p.sc.ReadAt({200, 600}, [&p] { return p.sc.Text(57, 22, 16) + (gKeyer.HelpShown ? " help" : ""); });
  p.Run();
  EXPECT_EQ(p.sc.SeenAt(200), "TX              ");
  EXPECT_EQ(p.sc.SeenAt(600), "TX → Alt+H      ");
  EXPECT_TRUE(gKeyer.HelpShown);
  // As the main screen drew it.
  EXPECT_EQ(p.sc.Text(57, 22, 16), std::string(16, ' '));
  EXPECT_EQ(p.sc.Bg(57, 22), gShell.PanelColour);
  EXPECT_EQ(p.sc.Fg(57, 22), gShell.BarColour);
}

TEST(VoiceKeyer, WithVoxNoLineIsKeyedAndTheMessageStartsAtOnce) {
  PhoneRun p(true);
  p.Put("F1.wav", Clip(300, 1));
  p.sc.Wait(100).Ext(key::F(1));
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  EXPECT_TRUE(p.sc.fake.port.writes.empty());
  EXPECT_FALSE(gKeyer.PttOn);
}

TEST(VoiceKeyer, PttThroughTheRigKeysTheRigOfRigIniAroundTheMessage) {
  PhoneRun p(true);
  p.sc.fake.files.Put("Ports.ini", "PTT=rig\r\n");
  p.sc.fake.files.Put("Rig.ini", "MODEL=2\r\nDEVICE=localhost:4532\r\n");
  p.Put("F1.wav", Clip(500, 1));
  gSetup.state.formRow = 11;
  StartRig();
  SelectVoicePtt();
  ASSERT_EQ(p.sc.fake.rig.opened.size(), 1u);
  EXPECT_EQ(p.sc.fake.rig.opened[0].model, 2);
  EXPECT_EQ(p.sc.Text(5, 13, 19), "  PTT     :  rig   ");
  p.sc.Ext(key::F(1)).Ext(key::F(1), 700);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 2u);
  std::vector<std::pair<double, std::string>> ptt;
  for (const auto& r : p.sc.fake.rig.requests) ptt.emplace_back(static_cast<double>(r.at) / kNsPerMs, r.what);
  EXPECT_EQ(ptt, (std::vector<std::pair<double, std::string>>{{p.StartMs(0) - 40, "ptt 1"},
                                                               {p.EndMs(0), "ptt 0"},
                                                               {p.StartMs(1) - 40, "ptt 1"},
                                                               {p.EndMs(1), "ptt 0"}}));
  EXPECT_TRUE(p.sc.fake.port.writes.empty());
}

TEST(VoiceKeyer, SetupShowsThePttLineAndWhyItCannotBeUsed) {
  struct Case {
    const char* ports;
    const char* rig;  // Rig.ini, or null
    const char* shown;
  };
  const Case cases[] = {
      {"COM2=/dev/ttyUSB0\r\nPTT=COM2\r\n", nullptr, "  PTT     :  COM2"},
      {"PTT=RIG\r\n", nullptr, "  PTT     :  rig  no Rig.ini: VOX"},
      {"PTT=RIG\r\n", "DEVICE=x\r\n", "  PTT     :  rig  the rig of Rig.ini is not open: VOX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports);
    PhoneRun p(true);
    p.sc.fake.files.Put("Ports.ini", c.ports);
    if (c.rig) p.sc.fake.files.Put("Rig.ini", c.rig);
    gSetup.state.formRow = 11;
    SelectVoicePtt();
    EXPECT_EQ(TrimRightText(p.sc.Text(5, 12, 72)), c.shown);
  }
  // No PTT line: VOX, and the form shows nothing.
  PhoneRun p(true);
  gSetup.state.formRow = 11;
  SelectVoicePtt();
  EXPECT_EQ(gSetup.state.formRow, 11);
  EXPECT_EQ(gKeyer.VoicePtt, 0);
}

TEST(VoiceKeyer, InsSpeaksTheCallAndTheSentExchangeFromTheLetters) {
  PhoneRun p;
  p.PutLetters();
  p.sc.Type("ua3/ab").Ext(key::kIns);
  p.Run();
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  // Letters 100 ms each after trimming (with 10 ms kept on both sides), 60 ms
  // between letters, 300 ms between the call and the exchange 001KO85.
  std::vector<int> want;
  for (const char c : std::string("UA3/AB001KO85")) {
    want.push_back(100 * c);
    want.push_back(0);  // the gap after it
  }
  want.pop_back();
  EXPECT_EQ(p.Played(), want);
  const auto& clips = p.sc.fake.speaker.plays[0].clips;
  EXPECT_EQ(clips[0].samples.size(), 960u);     // 100 ms and the two margins
  EXPECT_EQ(clips[1].Length(), 60 * kNsPerMs);  // between letters
  EXPECT_EQ(clips[11].Length(), 300 * kNsPerMs);  // between call and exchange
  EXPECT_EQ(gKeyer.CwState, 3);
  EXPECT_EQ(gShell.Pass.ExchangeStep, 1);
  EXPECT_EQ(gQso.ActiveField, 2);
}

TEST(VoiceKeyer, InsOnADuplicateSpeaksTheCallThenF8) {
  PhoneRun p;
  p.PutLetters();
  p.Put("F8.wav", Clip(400, 8));
  // Logged once ("+" without TU.wav logs silently), then the call again.
  p.sc.Type("ua3abc ko93+").Wait(100).Type("ua3abc").Ext(key::kIns);
  p.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
  std::vector<int> want;
  for (const char c : std::string("UA3ABC")) {
    want.push_back(100 * c);
    want.push_back(0);  // the gap after it
  }
  want.push_back(8);
  EXPECT_EQ(p.Played(), want);
  EXPECT_EQ(p.sc.fake.speaker.plays[0].clips[11].Length(), 300 * kNsPerMs);
  EXPECT_EQ(gKeyer.CwState, 8);
}

TEST(VoiceKeyer, InsWithALetterMissingSaysNothingAndMovesOnAsBefore) {
  PhoneRun p;
  p.PutLetters();
  p.sc.fake.files.Remove("Voice/letters/Q.wav");
  p.sc.Type("uq3abc").Ext(key::kIns);
  p.Run();
  EXPECT_TRUE(p.sc.fake.speaker.plays.empty());
  EXPECT_TRUE(p.sc.fake.port.writes.empty());
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(gQso.ActiveField, 2);
}

TEST(VoiceKeyer, PlusPlaysTuAndLogsAndEscDuringItKeepsTheContact) {
  {
    PhoneRun p;
    p.Put("TU.wav", Clip(700, 21));
    p.sc.Type("ua3abc ko93+");
    p.Run();
    ASSERT_EQ(p.sc.fake.speaker.plays.size(), 1u);
    EXPECT_EQ(p.Played(), (std::vector<int>{21}));
    EXPECT_EQ(gQso.QsoCount, 1);
  }
  {
    PhoneRun p;
    p.Put("TU.wav", Clip(700, 21));
    p.sc.Type("ua3abc ko93+").Type("\x1b", 200);
    p.Run();
    EXPECT_EQ(gQso.QsoCount, 0);
  }
  {
    // No TU.wav: "+" logs silently, as before.
    PhoneRun p;
    p.sc.Type("ua3abc ko93+");
    p.Run();
    EXPECT_TRUE(p.sc.fake.speaker.plays.empty());
    EXPECT_EQ(gQso.QsoCount, 1);
  }
}

TEST(VoiceKeyer, EqualsLogsOnlyWhenPressedDuringAMessage) {
  {
    PhoneRun p;
    p.Put("TU.wav", Clip(700, 21));
    p.sc.Type("ua3abc ko93=");
    p.Run();
    EXPECT_TRUE(p.sc.fake.speaker.plays.empty());
    EXPECT_EQ(gQso.QsoCount, 0);
  }
  {
    PhoneRun p;
    p.Put("TU.wav", Clip(700, 21));
    p.Put("F2.wav", Clip(700, 2));
    p.sc.Type("ua3abc ko93").Ext(key::F(2)).Type("=", 200);
    p.Run();
    ASSERT_EQ(p.sc.fake.speaker.plays.size(), 2u);
    EXPECT_EQ(p.Played(1), (std::vector<int>{21}));
    EXPECT_EQ(gQso.QsoCount, 1);
  }
}

TEST(VoiceKeyer, AutomaticCqRepeatsF10UntilAKey) {
  PhoneRun p;
  p.Put("F10.wav", Clip(500, 10));
  p.sc.Ext(key::kF10).Type("u", 5500);
  p.Run();
  // 0.5 s of CQ and a 2 s pause: three calls before the key at 5.5 s.
  EXPECT_EQ(p.sc.fake.speaker.plays.size(), 3u);
  EXPECT_EQ(gQso.CallField, "U");
  EXPECT_FALSE(gKeyer.PttOn);
}

}  // namespace
