// Messages through a keyer that takes text, on the fake platform: the
// message sender's expansion reaches it as characters with the speed
// changes in their places, handed over a character or two ahead; Esc stops
// it at once; the message ends when the keyer has sent it; a keyer that is
// lost keys nothing and is used again when it is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyboard_sender.h"
#include "keyer/keyer_data.h"
#include "keyer/keyer_test_support.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "setup/port_step.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/live_station.h"

namespace {

using Reports = FakeTextKeyer::Reports;

struct TextKeyerTest : KeyerTest {
  TextKeyerTest() { Use(Reports::kCount); }
  // COM2 stands for the text keyer, which reports as given.
  void Use(Reports reports) {
    FakeTextKeyer& k = Keyer();
    k.reports = reports;
    k.trouble.clear();
    k.keyed.clear();
    k.log.clear();
    k.mostHeld = 0;
    k.description = "keyer chip on /dev/ttyUSB1, version 23";
    sc.fake.port.textPort = 2;
    Prepare(14, 2);
    Settings().cwPort = 2;
    // As the port step leaves it for a keyer with a sidetone of its own.
    gKeyer.SidetoneOn = false;
  }
  FakeTextKeyer& Keyer() { return sc.fake.port.keyer; }
  double Ms(MonoNs t) const { return static_cast<double>(t - t0) / kNsPerMs; }
  // When the keyer keyed its last element.
  MonoNs KeyerEnd() { return Keyer().keyed.empty() ? t0 : Keyer().keyed.back().end; }
};

TEST_F(TextKeyerTest, MessagesReachTheKeyerWithTheirSpeedsInPlace) {
  struct Case {
    const char* text;
    bool halfBaud;
    const char* keyed;
  };
  const Case cases[] = {
      {"CQ TEST $", false, "{28}CQ TEST UA3AAA"},
      // "-" six steps slower from there, "+" faster; a space returns to the
      // speed of the setting.
      {"QRL? -QRL? QRL?", false, "{28}QRL? {16}QRL? {28}QRL?"},
      {"+TU", false, "{40}TU"},
      // Half-baud: the words after a space go faster, the own call and the
      // exchange at the speed of the setting.
      {"5NN TEST", true, "{28}5NN {40}TEST"},
      {"TU $", true, "{28}TU UA3AAA"},
      // The exchange with its cut numbers; its pause mark is a word space.
      {"#", false, "{28}TT1 KO74"},
      // The understood sign has no letter of its own: two joined.
      {"\"", false, "{28}[EF]"},
      // Cyrillic letters go as the Latin letters of the same sound.
      {"\x8C\x9E", false, "{28}M[EW]"},
  };
  for (const Case& c : cases) {
    Use(Reports::kCount);
    Settings().sentExchange = "001KO74";
    Settings().cutZero = 'T';
    Settings().cutOne = '1';
    Settings().cutNine = '9';
    gQso.CallField = "UA3ABC";
    gKeyer.HalfBaudOn = c.halfBaud;
    SendText(c.text, true);
    EXPECT_EQ(Keyer().Text(), c.keyed) << c.text;
    // No line of a port is touched and no sidetone sounds.
    EXPECT_TRUE(sc.fake.port.writes.empty()) << c.text;
    EXPECT_TRUE(morse::ToneOn(sc.fake.speaker.events).empty()) << c.text;
  }
}

TEST_F(TextKeyerTest, HandedOverAheadAndTheMessageEndsWithTheKeyer) {
  // The keyer chip counts what it still has (echo); the daemon only says
  // when it is done; the rig says nothing and the program estimates.
  struct Case {
    Reports reports;
    int mostHeld;
  };
  for (const Case c : {Case{Reports::kCount, 2}, Case{Reports::kDone, 3}, Case{Reports::kNothing, 3}}) {
    Use(c.reports);
    SendText("CQ CQ TEST UA3AAA UA3AAA TEST", true);
    SCOPED_TRACE(static_cast<int>(c.reports));
    EXPECT_EQ(Keyer().Text(), "{28}CQ CQ TEST UA3AAA UA3AAA TEST");
    // The first character is handed over at once; the keyer's own lead
    // time comes before it is keyed.
    ASSERT_FALSE(Keyer().keyed.empty());
    EXPECT_EQ(Ms(Keyer().keyed.front().handed), 0);
    EXPECT_EQ(Ms(Keyer().keyed.front().start), 40);
    EXPECT_EQ(Keyer().log.back().second, "speed 28");
    // A character or two ahead of the one keyed, never the whole message.
    EXPECT_EQ(Keyer().mostHeld, c.mostHeld);
    // Every character is there in time: the keying has no gap the message
    // does not have.
    for (std::size_t i = 1; i < Keyer().keyed.size(); ++i)
      EXPECT_EQ(Keyer().keyed[i].start, Keyer().keyed[i - 1].end) << i;
    // The message is over when the keyer is, give or take a poll.
    EXPECT_GE(sc.fake.clock.Now(), KeyerEnd());
    EXPECT_LE(sc.fake.clock.Now(), KeyerEnd() + 6 * kNsPerMs);
    EXPECT_FALSE(gKeyer.PttOn);
  }
}

TEST_F(TextKeyerTest, ACallCorrectedDuringSendingIsSentCorrected) {
  gQso.CallField = "UA3ABC";
  gQso.ActiveField = 1;
  gQso.CursorPos = 7;
  // Backspace and D typed while "UA" is keyed: the rest of the call has not
  // been handed over yet.
  sc.fake.keyboard.Push({8}, 150);
  sc.fake.keyboard.Push({'D'});
  SendText("@ 5NN", true);
  EXPECT_EQ(Keyer().Text(), "{28}UA3ABD 5NN");
}

TEST_F(TextKeyerTest, EscStopsTheKeyerAtOnce) {
  sc.fake.keyboard.Push({27}, 700);
  SendText("CQ CQ TEST UA3AAA UA3AAA TEST", true);
  ASSERT_FALSE(Keyer().log.empty());
  EXPECT_EQ(Keyer().log.back().second, "stop");
  EXPECT_LE(Ms(Keyer().log.back().first), 700 + 5);
  // What it had is dropped and the character in progress cut.
  const std::string text = Keyer().Text();
  EXPECT_EQ(text.back(), '/') << text;
  EXPECT_LT(text.size(), std::string("{28}CQ CQ TEST UA3AAA UA3AAA TEST").size());
  EXPECT_LE(KeyerEnd() - t0, 705 * kNsPerMs);
  EXPECT_LE(Elapsed(), 705);
  EXPECT_FALSE(gKeyer.PttOn);
  // The next message starts afresh, at its speed.
  Keyer().keyed.clear();
  SendText("TU", true);
  EXPECT_EQ(Keyer().Text(), "{28}TU");
}

TEST_F(TextKeyerTest, APaddleBreakingInStopsTheMessage) {
  sc.fake.clock.onSleep = [this](MonoNs from, MonoNs to) {
    sc.fake.clock.AdvanceTo(to);
    if (from < t0 + 500 * kNsPerMs && to >= t0 + 500 * kNsPerMs) Keyer().BreakIn();
  };
  gQso.CallField = "UA3ABC";
  SendText("@ @ @ @", false);
  EXPECT_TRUE(gQso.StopFlag);
  EXPECT_LE(Elapsed(), 510);
}

TEST_F(TextKeyerTest, TheSidetoneFollowsTheKeyerWhenSwitchedOn) {
  gKeyer.SidetoneOn = true;
  SendText("CQ TEST", true);
  const auto tones = morse::ToneOn(sc.fake.speaker.events);
  const auto keyed = Keyer().KeyDowns();
  ASSERT_EQ(tones.size(), keyed.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].start, keyed[i].first) << i;
    EXPECT_EQ(tones[i].end, keyed[i].second) << i;
  }
}

TEST_F(TextKeyerTest, ALostKeyerKeysNothingAndIsUsedAgainWhenBack) {
  gShell.BarColour = 1;
  Keyer().trouble = "unplugged";
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), "COM2 keyer: unplugged   ");
  EXPECT_EQ(sc.Bg(56, 21), 4);
  // The program times the message itself and keys nothing.
  Restart();
  SendText("PARIS", true);
  EXPECT_TRUE(Keyer().keyed.empty());
  EXPECT_TRUE(sc.fake.port.writes.empty());
  EXPECT_EQ(Elapsed(), 40 + 46 * 38);

  Keyer().trouble.clear();
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), std::string(24, ' '));
  SendText("TU", true);
  EXPECT_EQ(Keyer().Text(), "{28}TU");

  // Lost in the middle of a message: the rest is timed by the program, also
  // when the keyer is back before its end (no half message on the air);
  // the next message is the keyer's again.
  Keyer().keyed.clear();
  std::string shown;
  sc.fake.clock.onSleep = [this, &shown](MonoNs from, MonoNs to) {
    sc.fake.clock.AdvanceTo(to);
    auto passes = [&](int ms) { return from < t0 + ms * kNsPerMs && to >= t0 + ms * kNsPerMs; };
    if (passes(300)) Keyer().trouble = "no answer";
    if (passes(500)) shown = sc.Text(56, 21, 24);
    if (passes(900)) Keyer().trouble.clear();
  };
  Restart();
  SendText("CQ CQ CQ", false);
  EXPECT_LT(Keyer().keyed.size(), 5u);
  EXPECT_EQ(shown, "COM2 keyer: no answer   ");
  EXPECT_GT(Elapsed(), 2000);
  const std::size_t before = Keyer().keyed.size();
  SendText("TU", false);
  EXPECT_EQ(Keyer().keyed.size(), before + 2);
}

TEST_F(TextKeyerTest, TheKeyboardSenderHandsOverWhatIsTyped) {
  // Typed faster than it is keyed: the keys wait, the keyer gets each a
  // little ahead of its sending; Esc ends the sender once it has all been
  // keyed.
  for (char c : std::string("TEST K")) sc.fake.keyboard.Push({static_cast<std::uint8_t>(c)}, 20);
  sc.fake.keyboard.Push({27}, 20);
  sc.RunPart([] { RunKeyboardSender(); });
  EXPECT_EQ(Keyer().Text(), "{28}TEST K");
  EXPECT_LE(Keyer().mostHeld, 2);
  EXPECT_GE(sc.fake.clock.Now(), KeyerEnd());
  EXPECT_FALSE(gKeyer.PttOn);
}

TEST_F(TextKeyerTest, TheLeadTimeIsTheKeyers) {
  EXPECT_EQ(Keyer().log.front().second, "lead 40");
  PttLead(120);
  EXPECT_EQ(Keyer().log.back().second, "lead 120");
  Restart();
  SendText("E", true);
  EXPECT_EQ(Ms(Keyer().keyed.front().start), 120);
}

TEST_F(TextKeyerTest, AQueuedMessageFollowsWithoutAGap) {
  Scenario& s = sc;
  s.fake.port.textPort = 1;
  s.fake.port.keyer.keyed.clear();
  StartLiveCwStation(s, kOperating, kCw, "UA3ABC\r\n", "F1:  CQ TEST $\r\nF2:  5NN #\r\n");
  gKeyer.SidetoneOn = false;
  // F1, and F2 pressed while F1 is sent.
  s.Ext(key::F(1)).Ext(key::F(2), 500);
  s.RunPart([] {
    for (;;) MainLoopPass();
  });
  FakeTextKeyer& k = s.fake.port.keyer;
  // With the entry line empty "#" is the last contact's exchange.
  EXPECT_EQ(k.Text(), "{28}CQ TEST UA3AAA 5NN TT1");
  for (std::size_t i = 1; i < k.keyed.size(); ++i) EXPECT_EQ(k.keyed[i].start, k.keyed[i - 1].end) << i;
}

// The port step names the keyer the port stands for; a keyer that cannot
// be reached says why; the program's sidetone stays off for it unless it is
// switched on in the step.
TEST_F(TextKeyerTest, ThePortStepShowsTheKeyer) {
  struct Case {
    std::string trouble;
    std::vector<std::uint8_t> keys;
    const char* shown;
    bool sidetone;
  };
  const Case cases[] = {
      {"", {13}, " COM2 = keyer chip on /dev/ttyUSB1, version 23", false},
      {"", {19, 19, 13}, " COM2 = keyer chip on /dev/ttyUSB1, version 23", true},
      {"no answer", {13}, " COM2  COM2 (keyer chip on /dev/ttyUSB1): no answer", false},
      {"unplugged", {19, 19, 13}, " COM2  COM2 (keyer chip on /dev/ttyUSB1): unplugged", true},
  };
  for (const Case& c : cases) {
    Use(Reports::kCount);
    Keyer().trouble = c.trouble;
    if (!c.trouble.empty()) Keyer().description = "keyer chip on /dev/ttyUSB1";
    gSetup.state.formRow = 16;
    gKeyer.SidetoneOn = true;
    sc.fake.files.Put("Ports.ini", "COM2=winkeyer:/dev/ttyUSB1\r\n");
    sc.fake.keyboard.Push(c.keys);
    sc.RunPart([] { SelectSoundAndPort(); });
    EXPECT_EQ(sc.Text(17, 17, static_cast<int>(std::string(c.shown).size())), c.shown);
    EXPECT_EQ(gKeyer.SidetoneOn, c.sidetone);
    EXPECT_TRUE(gKeyer.TextPort);
    EXPECT_FALSE(gKeyer.PortOpen);
  }
}

}  // namespace
