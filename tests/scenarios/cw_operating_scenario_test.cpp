// A CW contest on the fake platform, the main loop running: the sending
// keys of the entry line, the two entry styles, the requests queued during
// sending, the automatic CQ, the keyboard sender and the serial editor,
// with the keyed Morse read back from the port.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/station_list.h"
#include "support/morse_decode.h"
#include "support/live_station.h"
#include "support/scenario.h"

namespace {

constexpr const char* kMessages =
    "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\nF6:  AGN\r\nF7:  NR?\r\n"
    "F8:  QSO B4\r\nF9:  CQ CQ $\r\nF10:  CQ $\r\n";

// UA3AAA in KO85 on 14 MHz, CW, keying COM1 at 28 WpM (38 ms dots) with a
// 40 ms PTT lead; the messages above; serial 1.
struct CwContest {
  explicit CwContest(int mode = kOperating, int emission = kCw) {
    StartLiveCwStation(sc, mode, emission, "UA3ABC\r\nUA3ABD\r\nUA9XX\r\n", kMessages);
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  // Every transmission (PTT on to PTT off) decoded, a space wherever the
  // silence is longer than a character's end (a word space, a pause mark, a
  // message's lead time); steps are the speed steps that may occur.
  std::vector<std::string> Transmissions(const std::vector<int>& steps = {14}) const {
    std::vector<MonoNs> units;
    for (int s : steps) units.push_back(static_cast<MonoNs>(gKeyer.DotTable[static_cast<std::size_t>(s)]) * kNsPerMs);
    std::vector<std::string> out;
    std::vector<FakeKeyingPort::Event> on;
    auto decode = [&] {
      std::string text;
      const auto symbols = morse::Decode(morse::KeyDowns(on, 3), units, on.back().at);
      for (std::size_t i = 0; i < symbols.size(); ++i) {
        text += symbols[i].c;
        if (i + 1 < symbols.size() && symbols[i].gapAfter != 3 * symbols[i].unit) text += ' ';
      }
      // A release of a transmitter that was off already is no transmission.
      bool keyed = false;
      for (const auto& w : on) keyed = keyed || w.value != 0;
      if (keyed) out.push_back(text);
      on.clear();
    };
    for (const auto& w : sc.fake.port.writes) {
      on.push_back(w);
      if (w.value == 0) decode();
    }
    if (!on.empty()) decode();
    return out;
  }
  // Port writes in milliseconds of virtual time.
  std::vector<std::pair<double, int>> Writes() const {
    std::vector<std::pair<double, int>> out;
    for (const auto& w : sc.fake.port.writes) out.emplace_back(static_cast<double>(w.at) / kNsPerMs, w.value);
    return out;
  }
  Scenario sc;
};

using Texts = std::vector<std::string>;

TEST(VolaStyle, SearchAndPounceFirstEnterSendsTheOwnCallSecondTheExchangeAndLogs) {
  CwContest c;
  c.sc.Ext(key::kShiftTab).Type("ua3abc 5ko93\r");
  c.Run();
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_EQ(gKeyer.CwState, 5);
  EXPECT_EQ(c.Transmissions(), (Texts{"DE UA3AAA"}));
  EXPECT_EQ(c.sc.Text(65, 25, 12), "└─────VOLA─┘");
  EXPECT_EQ(c.sc.Text(68, 24, 6), "Search");
}

TEST(VolaStyle, SearchAndPounceSecondEnterSendsTheExchangeAndLogs) {
  CwContest c;
  // The own call ("DE $") takes about 3 s.
  c.sc.Ext(key::kShiftTab).Type("ua3abc 5ko93\r").Wait(5000).Type("\r");
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_NE(gQso.QsoLog[0].find("UA3ABC"), std::string::npos);
  EXPECT_EQ(c.Transmissions(), (Texts{"DE UA3AAA", "5NN TT1 KO85"}));
  // The next pass: a new contact with the next serial number.
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(Settings().sentExchange, "002KO85");
  EXPECT_EQ(gQso.CallField, "");
}

TEST(VolaStyle, RunningEnterSendsCallAndExchangeThenTuAndLogs) {
  CwContest c;
  c.sc.Ext(key::kShiftTab).Ext(key::kF1).Wait(8000).Type("ua3abc\r").Wait(8000).Type("5ko93\r");
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ TEST UA3AAA", "UA3ABC 5NN TT1 KO85", "TU UA3AAA"}));
  EXPECT_EQ(gKeyer.CwState, 1);  // 8 at the log, 1 at the next pass
  EXPECT_TRUE(gKeyer.CqMode);
}

TEST(VolaStyle, RunningADuplicateGetsTheOtherCallAndTheDupeMessage) {
  CwContest c;
  // UA3ABC worked first (Ctrl+Enter logs without sending).
  c.sc.Ext(key::kShiftTab).Type("ua3abc 5ko93\n").Ext(key::kAltC).Type("ua3abc\r");
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_TRUE(gQso.DupeFlag);
  EXPECT_EQ(c.Transmissions(), (Texts{"UA3ABC QSO B4"}));
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(gQso.ActiveField, 2);
  EXPECT_EQ(c.sc.Text(68, 24, 6), "  CQ  ");
}

TEST(EntryStyles, MiroAndPhoneLogACompleteContactWithoutSending) {
  struct Case {
    const char* name;
    int emission;
    bool vola;
    std::string key;
  };
  const Case cases[] = {
      {"MIRO, CQ, Enter", kCw, false, "\r"},      {"MIRO, CQ, Ctrl+Enter", kCw, false, "\n"},
      {"PH, MIRO, Enter", kPhone, false, "\r"},   {"PH, VOLA, Enter", kPhone, true, "\r"},
      {"PH, +", kPhone, false, "+"},              {"PH, Ctrl+Enter", kPhone, false, "\n"},
  };
  for (const Case& k : cases) {
    CwContest c(kOperating, k.emission);
    gKeyer.VolaStyle = k.vola;
    gKeyer.CqMode = true;
    c.sc.Type("ua3abc 5ko93" + k.key);
    c.Run();
    EXPECT_EQ(gQso.QsoCount, 1) << k.name;
    EXPECT_EQ(c.Transmissions(), Texts{}) << k.name;
  }
}

TEST(QueuedRequests, F2DuringF1FollowsAfterASpaceWithPttHeld) {
  CwContest c;
  c.sc.Ext(key::kF1).Ext(key::F(2), 300);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ TEST UA3AAA 5NN TT1"}));
  // One PTT on, one release at the very end.
  const auto w = c.Writes();
  int releases = 0;
  for (const auto& [ms, value] : w) releases += value == 0;
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(w.back().second, 0);
  EXPECT_EQ(gKeyer.CwState, 3);  // F1 gave 1, the queued F2 makes it 3
}

TEST(QueuedRequests, EscDuringF1StopsAfterTheElementAndTheNextF1StartsAfresh) {
  CwContest c;
  // F1 at 0: PTT, 40 ms lead; "C" is dash (40-154), dot, dash, dot. Esc at
  // 100 ms, in the first dash.
  c.sc.Ext(key::kF1).Type("\x1b", 100).Ext(key::kF1, 1000);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"T", "CQ TEST UA3AAA"}));
  const auto w = c.Writes();
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], (std::pair<double, int>{0, 2}));
  EXPECT_EQ(w[1], (std::pair<double, int>{40, 3}));
  EXPECT_EQ(w[2], (std::pair<double, int>{154, 2}));
  EXPECT_EQ(w[3], (std::pair<double, int>{192, 0}));
}

TEST(QueuedRequests, EscDropsARequestQueuedBehindTheMessage) {
  // F2 and "+" are queued during F1; Esc then stops F1 and nothing more is
  // sent or logged.
  CwContest c;
  c.sc.Type("ua3abc 5ko93").Ext(key::kF1).Ext(key::F(2), 60).Type("+", 20).Type("\x1b", 20);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"T"}));
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_EQ(gQso.PendingKey, 0);
  EXPECT_FALSE(gKeyer.PttOn);
}

TEST(QueuedRequests, KeysDuringSendingAreQueuedOrHandledAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;  // pressed 100 ms into "CQ TEST UA3AAA"
    Texts sent;
    int queuedCwState;
  };
  const Case cases[] = {
      {"Shift+F1: an empty slot, a space only", {0, key::ShiftF(1)}, {"CQ TEST UA3AAA"}, 1},
      {"Ins: call and exchange", {'u', 'a', '3', 'a', 'b', 'c', 0, key::kIns}, {"CQ TEST UA3AAA UA3ABC 5NN TT1 KO85"}, 3},
      {"backslash: slot 13, empty", {'\\'}, {"CQ TEST UA3AAA"}, 1},
      {"comma: nothing", {','}, {"CQ TEST UA3AAA"}, 1},
      {"F3", {0, key::F(3)}, {"CQ TEST UA3AAA TU"}, 1},
  };
  for (const Case& k : cases) {
    CwContest c;
    c.sc.Ext(key::kF1);
    c.sc.fake.keyboard.Push(k.keys, 100);
    c.Run();
    EXPECT_EQ(c.Transmissions(), k.sent) << k.name;
    EXPECT_EQ(gKeyer.CwState, k.queuedCwState) << k.name;
    EXPECT_FALSE(gKeyer.PttOn) << k.name;
    EXPECT_EQ(gQso.PendingKey, 0) << k.name;
  }
}

TEST(QueuedRequests, PlusDuringTheExchangeSendsTuAndLogs) {
  CwContest c;
  c.sc.Type("ua3abc 5ko93").Ext(key::F(2)).Type("+", 200);
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(c.Transmissions(), (Texts{"5NN TT1 KO85 TU UA3AAA"}));
}

// The operator starts typing the next caller while the closing message goes
// out: the contact is logged as it was when its closing key was pressed, and
// the keys typed meanwhile are the next contact's call, in order.
TEST(TypingAhead, KeysTypedDuringTheClosingMessageStartTheNextContact) {
  struct Case {
    const char* name;
    bool vola, cq;
    std::string first;    // typed after the contact, before the closing key
    int waitMs;           // then this long
    std::string closing;  // the closing key
    Texts sent;
  };
  const Case cases[] = {
      {"+", false, true, "", 0, "+", {"TU UA3AAA"}},
      {"=", false, true, "", 0, "=", {"TU UA3AAA"}},
      {"-", false, true, "", 0, "-", {"TU TT1 KO85"}},
      {"+ queued during the exchange", false, true, "", 0, "+", {"5NN TT1 KO85 TU UA3AAA"}},
      {"VOLA, CQ, second Enter", true, true, "\r", 8000, "\r", {"UA3ABC 5NN TT1 KO85", "TU UA3AAA"}},
      {"VOLA, CQ, Enter queued during the first", true, true, "\r", 300, "\r", {"UA3ABC 5NN TT1 KO85 TU UA3AAA"}},
      {"VOLA, S&P, second Enter", true, false, "\r", 5000, "\r", {"DE UA3AAA", "5NN TT1 KO85"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CwContest c;
    gKeyer.VolaStyle = k.vola;
    gKeyer.CqMode = k.cq;
    c.sc.Type("ua3abc 5ko93" + k.first);
    // F2 keys the exchange, and "+" is pressed 200 ms into it.
    if (std::string(k.name).find("queued during the exchange") != std::string::npos) c.sc.Ext(key::F(2)).Wait(200);
    c.sc.Wait(k.waitMs).Type(k.closing);
    // The next caller, with slips mended, typed while the message goes out:
    // the characters, Backspace, Left and Del.
    c.sc.Wait(300).Type("ua3xyzzq\b", 100).Ext(key::kLeft, 100).Ext(key::kDel, 100);
    c.Run();
    EXPECT_EQ(gQso.QsoCount, 1);
    if (gQso.QsoCount >= 1) {
      EXPECT_EQ(RecordColumn(QsoRecordAt(1), kCall), "UA3ABC    ");
      EXPECT_EQ(RecordColumn(QsoRecordAt(1), kRcvdExchange), "005KO93 ");
    }
    EXPECT_EQ(c.Transmissions(), k.sent);
    EXPECT_EQ(gQso.CallField, "UA3XYZ");
    EXPECT_EQ(gQso.ExchangeField, "");
    EXPECT_EQ(gQso.ActiveField, 1);
    EXPECT_EQ(c.sc.Text(20, 21, 10), "UA3XYZ    ");
    EXPECT_EQ(Settings().sentExchange, "002KO85");
  }
}

// A closing message cut off with Esc logs nothing, and what was typed
// meanwhile is not lost: it goes where it would have gone, at once and
// before the keys typed after the Esc ("=" queues its close).
TEST(TypingAhead, EscDuringTheClosingMessageLogsNothingAndKeepsTheKeys) {
  for (const char* closing : {"+", "="}) {
    SCOPED_TRACE(closing);
    CwContest c;
    c.sc.Type(std::string("ua3abc 5ko93") + closing).Type("1", 300).Type("\x1b", 100).Type("2", 500);
    c.Run();
    EXPECT_EQ(gQso.QsoCount, 0);
    EXPECT_EQ(gQso.CallField, "UA3ABC");
    EXPECT_EQ(gQso.ExchangeField, "5KO9312");
    EXPECT_EQ(c.sc.Text(40, 21, 8), "5KO9312 ");
  }
}

TEST(SendingKeys, AltWDelAndTheCursorKeysWorkWhileSending) {
  CwContest c;
  c.sc.Type("ua3abc").Ext(key::kF1);
  c.sc.fake.keyboard.Push({0, key::kHome, 0, key::kDel, 0, key::kEnd, 'X'}, 100);
  c.Run();
  EXPECT_EQ(gQso.CallField, "A3ABCX");
  c.sc.Ext(key::kF1);
  c.sc.fake.keyboard.Push({0, key::kAltW}, 100);
  c.Run();
  EXPECT_EQ(gQso.CallField, "");
  EXPECT_EQ(c.sc.Text(20, 21, 11), std::string(11, ' '));
  // Alt+F10 during a message: the rest goes one step faster.
  c.sc.fake.port.writes.clear();
  c.sc.Ext(key::kF1);
  c.sc.fake.keyboard.Push({0, key::kAltF10}, 100);
  c.Run();
  EXPECT_EQ(Settings().speedIndex, 13);
  const auto& w = c.sc.fake.port.writes;
  const auto symbols = morse::Decode(morse::KeyDowns(w, 3), {35 * kNsPerMs, 38 * kNsPerMs}, w.back().at);
  ASSERT_FALSE(symbols.empty());
  EXPECT_EQ(symbols.back().c, 'A');
  EXPECT_EQ(symbols.back().unit, 35 * kNsPerMs);
  EXPECT_EQ(c.sc.Text(74, 22, 6), "30 WpM");
}

// A speed key pressed in the first character of "CQ TEST UA3AAA" holds for
// the rest of the message: every character after that C goes at the new
// speed, the words after a space as much as the call; with half-baud sending
// the fast word moves with it (six steps above the new speed).
TEST(SendingKeys, ASpeedKeyDuringAMessageHoldsForTheRestOfIt) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    bool halfBaud;
    int speed;  // the step afterwards
    std::vector<int> units;  // ms, for "QTESTUA3AAA"
  };
  const std::vector<int> faster(11, 35), slower(11, 40);
  const Case cases[] = {
      {"Alt+F10", key::kAltF10, false, 13, faster},
      {"Alt+F9", key::kAltF9, false, 15, slower},
      {"Alt+F10, half-baud", key::kAltF10, true, 13, {35, 25, 25, 25, 25, 35, 35, 35, 35, 35, 35}},
  };
  for (const Case& c : cases) {
    CwContest contest;
    gKeyer.HalfBaudOn = c.halfBaud;
    contest.sc.Ext(key::kF1);
    contest.sc.fake.keyboard.Push({0, c.scan}, 100);
    contest.Run();
    EXPECT_EQ(Settings().speedIndex, c.speed) << c.name;
    const auto& w = contest.sc.fake.port.writes;
    const auto symbols = morse::Decode(morse::KeyDowns(w, 3), {25 * kNsPerMs, 26 * kNsPerMs, 35 * kNsPerMs, 38 * kNsPerMs, 40 * kNsPerMs}, w.back().at);
    // The C, in which the speed changed, reads as something else.
    std::string text;
    std::vector<int> units;
    for (const auto& s : symbols) {
      if (text.empty() && s.c != 'Q') continue;
      text += s.c;
      units.push_back(static_cast<int>(s.unit / kNsPerMs));
    }
    EXPECT_EQ(text, "QTESTUA3AAA") << c.name;
    EXPECT_EQ(units, c.units) << c.name;
  }
}

// --- the STOP key ------------------------------------------------------------

// The time of the last port write: the transmitter let go.
MonoNs LastWrite(const CwContest& c) { return c.sc.fake.port.writes.back().at; }

// Esc, the STOP key, pressed just before a letter while something is sent:
// the terminal hands the two over as Alt+letter (its Meta prefix; tmux and
// SSH do so with two quick keystrokes). The sending stops all the same, at
// the end of the element it is in, and the letter is typed as after Esc;
// Esc then U does not undelete. "CQ TEST UA3AAA" (F1) and "CQ UA3AAA" (F10)
// begin with the C, cut after its first dah, dit and dah at 300 ms: a K.
TEST(StopKey, AnEscJoinedToTheNextLetterStopsTheSendingAndTheLetterIsTyped) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> keys;
    Texts sent;
    const char* call;
  };
  const Case cases[] = {
      {"F1, Esc then R", [](Scenario& sc) { sc.Ext(key::kF1).EscThen('r', 300); }, {"K"}, "R"},
      {"F1 after a deleted contact, Esc then U",
       [](Scenario& sc) { sc.Type("ua3abc 5ko93\n").Alt('y').Ext(key::kF1).EscThen('u', 300); }, {"K"}, "U"},
      {"the automatic CQ in a call", [](Scenario& sc) { sc.Ext(key::kF10).EscThen('r', 300); }, {"K"}, "R"},
      {"the automatic CQ in the pause", [](Scenario& sc) { sc.Ext(key::kF10).EscThen('r', 4000); }, {"CQ UA3AAA"},
       "R"},
      {"the keyboard sender", [](Scenario& sc) { sc.Alt('k').Type("e").EscThen('r', 200); }, {"E"}, "R"},
  };
  for (const Case& c : cases) {
    CwContest contest;
    gQso.QsoCapacity = 100;
    c.keys(contest.sc);
    contest.Run();
    EXPECT_EQ(contest.Transmissions(), c.sent) << c.name;
    EXPECT_EQ(gQso.CallField, c.call) << c.name;
    EXPECT_EQ(gQso.QsoCount, 0) << c.name;
    EXPECT_EQ(contest.sc.fake.port.writes.back().value, 0) << c.name;
    EXPECT_FALSE(gKeyer.AutoCqRunning) << c.name;
    EXPECT_EQ(contest.sc.Text(57, 22, 16), "FuncKeys sender:") << c.name;
    EXPECT_FALSE(contest.sc.fake.keyboard.Watching()) << c.name;
  }
}

// The Alt keys answered while sending come in the same bytes as Esc and
// their letter typed quickly (W and S begin many calls): the sending stops
// all the same, at the end of the element it is in (the K of "CQ"), and the
// Alt key is then carried out. Alt+W empties the fields, Alt+X asks to quit
// and Alt+S opens the speed editor at once instead of after the message.
// In the keyboard sender Alt+K ends the sender as Esc would, without leaving
// a K in the call field.
TEST(StopKey, AnEscJoinedToAnAltKeyAnsweredWhileSendingStopsItAndTheKeyIsCarriedOut) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> keys;
    std::string after;  // typed 2 s later
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"F1, Esc then W", [](Scenario& sc) { sc.Type("ua3abc").Ext(key::kF1).EscThen('w', 300); }, "",
       [] { return gQso.CallField.empty(); }},
      {"the automatic CQ, Esc then W",
       [](Scenario& sc) { sc.Ext(key::kF10).EscThen('w', 300); }, "", [] { return !gKeyer.AutoCqRunning; }},
      {"F1, Esc then S", [](Scenario& sc) { sc.Ext(key::kF1).EscThen('s', 300); }, "20\r",
       [] { return Settings().speedIndex == 18; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CwContest c;
    k.keys(c.sc);
    c.sc.Wait(2000).Type(k.after);
    c.Run();
    EXPECT_EQ(c.Transmissions(), (Texts{"K"}));
    EXPECT_LT(LastWrite(c), 700 * kNsPerMs);
    EXPECT_TRUE(k.done());
    EXPECT_TRUE(gKeyer.WaitingKeys.empty());
  }
  {
    CwContest c;
    c.sc.Ext(key::kF1).EscThen('x', 300).Type("y", 2000);
    const RunResult r = c.sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(c.Transmissions(), (Texts{"K"}));
  }
  {
    CwContest c;
    c.sc.Alt('k').Type("e").EscThen('k', 200);
    c.Run();
    EXPECT_EQ(c.Transmissions(), (Texts{"E"}));
    EXPECT_EQ(gQso.CallField, "");
    EXPECT_EQ(c.sc.Text(57, 22, 16), "FuncKeys sender:");
  }
}

// Not sending, the same bytes are Alt+U: the deleted contact comes back.
TEST(StopKey, NotSendingAJoinedEscIsTheAltKey) {
  CwContest c;
  gQso.QsoCapacity = 100;
  c.sc.Type("ua3abc 5ko93\n").Alt('y').EscThen('u', 300);
  c.Run();
  EXPECT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(gQso.CallField, "");
}

// While the terminal is too small to show the screen, keys are dropped, but
// Esc still stops the message; and the automatic CQ, which could not be seen
// calling on, ends by itself after the call it is in.
TEST(StopKey, WithTheScreenHiddenEscStillStopsAndTheAutomaticCqEnds) {
  {
    CwContest c;
    c.sc.fake.keyboard.hidden = [](MonoNs t) { return t >= 200 * kNsPerMs; };
    c.sc.Ext(key::kF1).Type("\x1b", 300).Type("x", 100);
    c.Run();
    EXPECT_EQ(c.Transmissions(), (Texts{"K"}));
    EXPECT_LT(LastWrite(c), 700 * kNsPerMs);
    EXPECT_EQ(gQso.CallField, "");
  }
  {
    CwContest c;
    c.sc.fake.keyboard.hidden = [](MonoNs t) { return t >= 1000 * kNsPerMs; };
    c.sc.Ext(key::kF10);
    c.Run();
    EXPECT_EQ(c.Transmissions(), (Texts{"CQ UA3AAA"}));
    EXPECT_FALSE(gKeyer.AutoCqRunning);
    // Ended in the first step of the pause.
    EXPECT_LT(LastWrite(c), 4000 * kNsPerMs);
  }
}

TEST(AutoCq, RepeatsSlot10WithThePauseUntilATypedLetterStartsTheCall) {
  CwContest c;
  // "CQ UA3AAA" lasts 40 ms + 90 units = 3460 ms; the U comes in the
  // second pause (8920 to 10920).
  c.sc.Ext(key::kF10).Type("u", 9500);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ UA3AAA", "CQ UA3AAA"}));
  // The pause between the calls is the auto-CQ pause, 2 s.
  const auto w = c.Writes();
  std::vector<double> ons, offs;
  for (const auto& [ms, value] : w) (value == 0 ? offs : ons).push_back(ms);
  ASSERT_EQ(offs.size(), 2u);
  double secondOn = 0;
  for (double t : ons)
    if (t > offs[0]) {
      secondOn = t;
      break;
    }
  EXPECT_EQ(secondOn - offs[0], 2000);
  EXPECT_EQ(gQso.CallField, "U");
  EXPECT_FALSE(gKeyer.AutoCqRunning);
  EXPECT_TRUE(gKeyer.CqMode);
  // Written over the F10 cap, whose edges stay.
  EXPECT_EQ(c.sc.Text(58, 24, 6), "│AUTO│");
  EXPECT_EQ(c.sc.Fg(59, 24), 3);
}

TEST(AutoCq, ALetterDuringTheCallStopsTheCallAndTheAutomaticCq) {
  CwContest c;
  // In the first dash of the C.
  c.sc.Ext(key::kF10).Type("u", 100);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"T"}));
  EXPECT_EQ(gQso.CallField, "U");
  // A function key queued during the call ends the automatic CQ too and is
  // carried out at once.
  c.sc.fake.port.writes.clear();
  c.sc.Ext(key::kF10).Ext(key::F(3), 300);
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ UA3AAA TU"}));
}

TEST(AutoCq, StarTogglesHalfBaudAndTheCallsGoOn) {
  CwContest c;
  // In the first pause (3460 to 5460 ms), then Esc in the second (8920 to
  // 10920).
  c.sc.Ext(key::kF10).Type("*", 4000).Type("\x1b", 6000);
  c.Run();
  EXPECT_TRUE(gKeyer.HalfBaudOn);
  EXPECT_EQ(c.sc.Text(60, 21, 17), "Half-baud sending");
  const Texts sent = c.Transmissions({8, 14});
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "CQ UA3AAA");
  EXPECT_EQ(sent[1], "CQ UA3AAA");
  EXPECT_FALSE(gKeyer.AutoCqRunning);
}

TEST(AutoCq, StarDuringTheCallTogglesHalfBaudAndTheCallsGoOn) {
  CwContest c;
  // In the first call (0 to 3460 ms), then Esc in the second pause (8920
  // to 10920).
  c.sc.Ext(key::kF10).Type("*", 1000).Type("\x1b", 9000);
  c.Run();
  EXPECT_TRUE(gKeyer.HalfBaudOn);
  EXPECT_EQ(c.sc.Text(60, 21, 17), "Half-baud sending");
  EXPECT_EQ(c.Transmissions({8, 14}), (Texts{"CQ UA3AAA", "CQ UA3AAA"}));
  EXPECT_FALSE(gKeyer.AutoCqRunning);
}

TEST(KeyboardSender, KeysTypedTextEnterSpaceAndEsc) {
  CwContest c;
  // Esc once "DE UA3AAA" is over (Esc during it would stop it).
  c.sc.Ext(key::kAltK).Type("cq").Type(" ").Type("\r").Type("\x1b", 5000);
  c.sc.Type("e", 500);  // after the sender: back in the entry line
  c.Run();
  // PTT on at once, the characters without a lead, the space 6 units plus
  // the character's 3; "DE $" is a message of its own with its lead time.
  const auto w = c.Writes();
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], (std::pair<double, int>{0, 2}));
  EXPECT_EQ(w[1], (std::pair<double, int>{0, 3}));
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ DE UA3AAA"}));
  const auto downs = morse::KeyDowns(c.sc.fake.port.writes, 3);
  // C Q ends, then the space: the gap from Q's last element to D is 1 + 2 +
  // 6 units plus the 40 ms lead of "DE $".
  const auto symbols = morse::Decode(downs, {38 * kNsPerMs}, c.sc.fake.port.writes.back().at);
  ASSERT_GE(symbols.size(), 3u);
  EXPECT_EQ(symbols[1].gapAfter, (9 * 38 + 40) * kNsPerMs);
  EXPECT_EQ(gQso.CallField, "E");
  EXPECT_EQ(c.sc.Text(57, 22, 16), "FuncKeys sender:");
  EXPECT_FALSE(gKeyer.PttOn);
}

TEST(KeyboardSender, PlusLogsACompleteContactAndAltXAsksToQuit) {
  CwContest c;
  c.sc.Type("ua3abc 5ko93").Ext(key::kAltK).Type("r").Ext(key::kAltX).Type("n").Type("+");
  c.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(c.Transmissions(), (Texts{"R", "TU UA3AAA"}));
  EXPECT_FALSE(gKeyer.PttOn);
  // Shown while the sender ran, put back after.
  EXPECT_EQ(c.sc.Text(57, 22, 16), "FuncKeys sender:");
}

// A message the keyboard sender sends (F1, "CQ TEST UA3AAA", 4.4 s) stops
// at Esc or Alt+K as a message of the entry line does, cut after the first
// dah, dit and dah of its C at 300 ms (a K); what was typed before the stop
// is not keyed, the sender ends, and a key after the Esc goes to the entry
// line. Keys typed during a message that is not stopped are keyed after it,
// and a speed key changes the rest of it at once.
TEST(KeyboardSender, EscStopsAMessageItSends) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> keys;
    Texts sent;
    const char* call;
  };
  const Case cases[] = {
      {"F1, Esc", [](Scenario& sc) { sc.Alt('k').Ext(key::kF1).Type("\x1b", 300); }, {"K"}, ""},
      {"F1, letters, Esc then R", [](Scenario& sc) { sc.Alt('k').Ext(key::kF1).Type("ab", 100).EscThen('r', 200); },
       {"K"}, "R"},
      {"F1, Alt+K", [](Scenario& sc) { sc.Alt('k').Ext(key::kF1).Alt('k', 300); }, {"K"}, ""},
      {"Enter (DE UA3AAA), Esc", [](Scenario& sc) { sc.Alt('k').Type("\r").Type("\x1b", 300); }, {"D"}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CwContest c;
    k.keys(c.sc);
    c.Run();
    EXPECT_EQ(c.Transmissions(), k.sent);
    EXPECT_LT(LastWrite(c), 700 * kNsPerMs);
    EXPECT_EQ(gQso.CallField, k.call);
    EXPECT_EQ(c.sc.Text(57, 22, 16), "FuncKeys sender:");
    EXPECT_FALSE(gKeyer.PttOn);
  }
  {
    // "E" typed during F1 follows it; Alt+F10 makes the rest faster.
    CwContest c;
    c.sc.Alt('k').Ext(key::kF1).Type("e", 300).Ext(key::kAltF10, 100).Type("\x1b", 6000);
    c.Run();
    EXPECT_EQ(c.Transmissions({14, 13}).back().back(), 'E');
    EXPECT_EQ(Settings().speedIndex, 13);
    // The E's dit, the last key down, comes before the whole CQ at the
    // first speed would have ended.
    MonoNs lastDown = 0;
    for (const auto& w : c.sc.fake.port.writes)
      if (w.value == 3) lastDown = w.at;
    EXPECT_LT(lastDown, 4448 * kNsPerMs);
  }
  {
    // Esc during the TU of "+": the contact is not logged.
    CwContest c;
    c.sc.Type("ua3abc 5ko93").Alt('k').Type("+").Type("\x1b", 300);
    c.Run();
    EXPECT_EQ(gQso.QsoCount, 0);
    EXPECT_EQ(c.sc.Text(57, 22, 16), "FuncKeys sender:");
  }
}

TEST(EditSerial, TypedOverTheSentExchange) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;  // after Alt+N
    const char* exchange;
  };
  const Case cases[] = {
      {"1 and 2 over the first two", {'1', '2', '\r'}, "121KO74"},
      {"a fourth digit inserted", {0, key::kRight, 0, key::kRight, 0, key::kRight, '5', '\r'}, "015KO74"},
      {"after Esc the digits are inserted", {27, '\r', '5', '7', 0, key::kIns}, "057KO74"},
      {"Backspace at 1 and Del of a letter do nothing",
       {8, 0, key::kRight, 0, key::kRight, 0, key::kRight, 0, key::kDel, 0, key::kHome, '9', '\r'},
       "901KO74"},
      {"no letter: all digits; no space to insert the fourth", {27, '1', '2', '3', '4', '\r'}, "123KO74"},
      {"Alt+X finishes", {'3', 0, key::kAltX}, "301KO74"},
  };
  for (const Case& k : cases) {
    CwContest c;
    Settings().locator = "KO74";
    // The first pass raises it to 1.
    Settings().serialNumber = 0;
    c.sc.Ext(key::kAltN);
    c.sc.fake.keyboard.Push(k.keys);
    c.Run();
    EXPECT_EQ(Settings().sentExchange, k.exchange) << k.name;
    EXPECT_EQ(c.sc.Text(31, 21, 8), std::string(k.exchange) + " ") << k.name;
  }
}

// --- the sending mark and the keys that wait for the end of the sending -----

const std::string kFuncKeysLabel = "FuncKeys sender:";

// The place of the sender's label, where the sending mark stands.
std::string Label(const Scenario& sc) { return sc.Text(57, 22, 16); }

// The mark as it fills the label's 16 columns.
std::string Mark(const std::string& text) {
  std::size_t shown = 0;
  for (unsigned char b : text) shown += (b & 0xC0) != 0x80;
  return text + std::string(16 - shown, ' ');
}

// "CQ TEST UA3AAA" lasts 4448 ms; F2 queued at 1 s follows it, and "5NN
// TT1" ends near 6.9 s. The automatic CQ calls for 3460 ms, pauses 2 s.
TEST(SendingMark, ShowsTheMessageAndTheKeyThatFollowsIt) {
  {
    CwContest c;
    c.sc.Ext(key::kF1).Ext(key::F(2), 1000);
    c.sc.ReadAt({500, 2000, 5500, 15000}, [&c] { return Label(c.sc) + " " + std::to_string(c.sc.Fg(57, 22)); });
    c.Run();
    EXPECT_EQ(c.Transmissions(), (Texts{"CQ TEST UA3AAA 5NN TT1"}));
    EXPECT_EQ(c.sc.SeenAt(500), Mark("TX") + " 15");
    EXPECT_EQ(c.sc.SeenAt(2000), Mark("TX → F2") + " 15");
    EXPECT_EQ(c.sc.SeenAt(5500), Mark("TX") + " 15");
    EXPECT_EQ(c.sc.SeenAt(15000), kFuncKeysLabel + " 7");
    EXPECT_EQ(Label(c.sc), kFuncKeysLabel);
  }
  {
    CwContest c;
    c.sc.Ext(key::kF10).Type("\x1b", 7000);
    c.sc.ReadAt({1000, 4500, 6000}, [&c] { return Label(c.sc); });
    c.Run();
    EXPECT_EQ(c.sc.SeenAt(1000), Mark("TX"));
    EXPECT_EQ(c.sc.SeenAt(4500), kFuncKeysLabel);
    EXPECT_EQ(c.sc.SeenAt(6000), Mark("TX"));
    EXPECT_EQ(Label(c.sc), kFuncKeysLabel);
  }
}

// A key of the main screen that the sending does not take is carried out
// when the message has ended, as if pressed then, and the mark names it
// meanwhile; the message itself goes out whole. What the key asks for
// afterwards (the speed typed into its editor) comes once it is open.
TEST(KeysAfterSending, AKeyTheSendingDoesNotTakeIsCarriedOutWhenItEnds) {
  struct Case {
    const char* name;
    std::string before;                  // typed before F1
    std::function<void(Scenario&)> key;  // 300 ms into "CQ TEST UA3AAA"
    const char* shown;
    std::string after;  // typed 6 s later
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"Shift+Tab", "", [](Scenario& sc) { sc.Ext(key::kShiftTab, 300); }, "Shift+Tab", "",
       [] { return gKeyer.VolaStyle; }},
      {"Alt+S", "", [](Scenario& sc) { sc.Alt('s', 300); }, "Alt+S", "20\r",
       [] { return Settings().speedIndex == 18; }},
      {"Alt+V", "", [](Scenario& sc) { sc.Alt('v', 300); }, "Alt+V", "", [] { return Settings().band == 3; }},
      {"Alt+H", "", [](Scenario& sc) { sc.Alt('h', 300); }, "Alt+H", "", [] { return gKeyer.HelpShown; }},
      {"*", "", [](Scenario& sc) { sc.Type("*", 300); }, "*", "", [] { return gKeyer.HalfBaudOn; }},
      {"Ctrl+Enter", "ua3abc 5ko93", [](Scenario& sc) { sc.Type("\n", 300); }, "Ctrl+Enter", "",
       [] { return gQso.QsoCount == 1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CwContest c;
    c.sc.Type(k.before).Ext(key::kF1);
    k.key(c.sc);
    c.sc.Wait(6000).Type(k.after);
    c.sc.ReadAt({2000}, [&c, &k] { return Label(c.sc) + (k.done() ? " done" : " waits"); });
    c.Run();
    EXPECT_EQ(c.sc.SeenAt(2000), Mark(std::string("TX → ") + k.shown) + " waits");
    EXPECT_TRUE(k.done());
    EXPECT_EQ(c.Transmissions(), (Texts{"CQ TEST UA3AAA"}));
    EXPECT_EQ(Label(c.sc), kFuncKeysLabel);
    EXPECT_TRUE(gKeyer.WaitingKeys.empty());
  }
  // Shift+Tab shows the style it switched to.
  CwContest c;
  c.sc.Ext(key::kF1).Ext(key::kShiftTab, 300);
  c.Run();
  EXPECT_EQ(c.sc.Text(65, 25, 12), "└─────VOLA─┘");
}

// Alt+X during a message, the automatic CQ's call or its pause asks to quit
// once the sending is over (before, it did nothing, and the program looked
// hung); the question is not shown while it sends. "Y" then ends the run.
TEST(KeysAfterSending, AltXDuringTheSendingAsksToQuitWhenItEnds) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> keys;
    Texts sent;
  };
  const Case cases[] = {
      {"F1, Alt+X", [](Scenario& sc) { sc.Ext(key::kF1).Alt('x', 300); }, {"CQ TEST UA3AAA"}},
      {"the automatic CQ in a call", [](Scenario& sc) { sc.Ext(key::kF10).Alt('x', 300); }, {"CQ UA3AAA"}},
      {"the automatic CQ in the pause", [](Scenario& sc) { sc.Ext(key::kF10).Alt('x', 4000); }, {"CQ UA3AAA"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CwContest c;
    k.keys(c.sc);
    c.sc.Type("y", 8000);
    c.sc.ReadAt({2000}, [&c] { return c.sc.Row(22); });
    const RunResult r = c.sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(c.Transmissions(), k.sent);
    EXPECT_EQ(c.sc.SeenAt(2000).find("quit"), std::string::npos);
    EXPECT_EQ(gQso.CallField, "");
  }
}

// Esc, the STOP key, drops the keys that wait as it drops a queued message:
// nothing more happens after it, and the "y" meant for the question is a
// letter of the call.
TEST(KeysAfterSending, EscDropsTheKeysThatWait) {
  CwContest c;
  c.sc.Ext(key::kF1).Alt('x', 300).Ext(key::kShiftTab, 100).Type("\x1b", 300).Type("y", 6000);
  c.Run();
  EXPECT_EQ(c.Transmissions().size(), 1u);
  EXPECT_NE(c.Transmissions()[0], "CQ TEST UA3AAA");
  EXPECT_FALSE(gKeyer.VolaStyle);
  EXPECT_EQ(gQso.CallField, "Y");
  EXPECT_EQ(Label(c.sc), kFuncKeysLabel);
}

// A message queued behind the one sent goes first, with PTT held; the keys
// that wait come after it, every one of them in the order pressed, and the
// mark names the next to follow.
TEST(KeysAfterSending, TheKeysThatWaitFollowTheQueuedMessageInTheirOrder) {
  CwContest c;
  c.sc.Ext(key::kF1).Ext(key::kShiftTab, 300).Alt('h', 100).Ext(key::F(2), 100);
  c.sc.ReadAt({2000, 6000}, [&c] { return Label(c.sc); });
  c.Run();
  EXPECT_EQ(c.Transmissions(), (Texts{"CQ TEST UA3AAA 5NN TT1"}));
  EXPECT_EQ(c.sc.SeenAt(2000), Mark("TX → F2"));
  EXPECT_EQ(c.sc.SeenAt(6000), Mark("TX → Shift+Tab"));
  EXPECT_TRUE(gKeyer.VolaStyle);
  EXPECT_TRUE(gKeyer.HelpShown);
  EXPECT_EQ(Label(c.sc), kFuncKeysLabel);
}

}  // namespace
