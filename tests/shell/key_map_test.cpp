/*
 * Checks the keyboard at two levels. The KeyMap tests ask only which operation a key is bound to
 * in the present mode and state, and what the key is called; nothing is carried out. The HandleKey
 * tests queue key codes in a fake keyboard, let HandleKey read and act on them, and then look at
 * the globals it leaves: LoopRequest and LogRequest for the main loop, the entry fields, the
 * speeds. Both levels read the mode from Settings(), so each test builds its Scenario first and
 * sets the mode after it. The last test puts a recorder between the program and the fake keyboard
 * to see the timing of the waits.
 */
#include "shell/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

struct Mode {
  int operating, emission;
};
constexpr Mode kCwOperating{kOperating, kCw}, kCwWritelog{kWritelog, kCw}, kCwTraining{kTraining, kCw},
    kPhOperating{kOperating, kPhone}, kPhWritelog{kWritelog, kPhone};

void SetMode(Mode m) {
  Settings().operatingMode = static_cast<std::int8_t>(m.operating);
  Settings().emissionMode = static_cast<std::int8_t>(m.emission);
}

// A key with no binding in the present state gives a null pointer, which becomes "" here, so one
// string comparison covers both outcomes.
std::string OperationOf(bool extended, std::uint8_t code) {
  const KeyBinding* b = FindKeyBinding(extended, code);
  return b ? std::string(b->operation) : std::string();
}

TEST(KeyMap, KeysReachTheirOperationsUnderTheirConditions) {
  struct Case {
    Mode mode;
    bool extended;
    std::uint8_t code;
    const char* operation;  // "" = the key does nothing
  };
  // The same key can change its meaning with the mode. Alt+T edits the messages in live CW, enters
  // the time in WRITELOG on CW and phone alike, and does nothing in live phone. Plain codes below
  // 27 are Ctrl with a letter, counted from A = 1: 4 is Ctrl+D, 20 is Ctrl+T and 25 is Ctrl+Y.
  const Case cases[] = {
      // Phone: no sending keys, but "+", Enter and Ctrl+Enter still log.
      {kPhOperating, true, key::F(1), ""},
      {kPhOperating, true, key::kF10, ""},
      {kPhOperating, true, key::ShiftF(3), ""},
      {kPhOperating, false, '-', ""},
      {kPhOperating, false, '\\', ""},
      {kPhOperating, false, '*', ""},
      {kPhOperating, true, key::kAltK, ""},
      {kPhOperating, true, key::kAltT, ""},
      {kPhOperating, true, key::kAltF9, ""},
      {kPhOperating, true, key::kShiftTab, ""},
      {kPhOperating, false, '+', "PlusKey"},
      {kPhOperating, false, key::kEnter, "EnterKey"},
      {kPhOperating, false, key::kCtrlEnter, "LogWithoutSending"},
      {kPhOperating, false, '=', "KeyTable"},
      {kPhOperating, false, 'A', "KeyTable"},
      {kPhOperating, false, '/', "KeyTable"},
      {kPhOperating, false, ' ', "KeyTable"},
      {kPhOperating, false, key::kBackspace, "KeyTable"},
      {kPhOperating, false, key::kCtrlS, "KeyTable"},
      {kPhOperating, false, key::kEsc, "FieldKey"},
      {kPhOperating, true, key::kDel, "FieldKey"},
      {kPhOperating, false, '"', "SendQuote"},
      {kPhOperating, false, '[', ""},
      {kPhOperating, false, 0xA0, ""},  // a Cyrillic letter
      // CW, live.
      {kCwOperating, true, key::F(1), "FunctionKeyAction"},
      {kCwOperating, true, key::F(9), "FunctionKeyAction"},
      {kCwOperating, true, key::kF10, ""},  // slot 10 is empty
      {kCwOperating, true, key::ShiftF(10), "SendSlot"},
      {kCwOperating, false, '-', "MinusKey"},
      {kCwOperating, false, '_', "MinusKey"},
      {kCwOperating, false, '|', "BackslashKey"},
      {kCwOperating, false, '~', "SendSlot24"},
      {kCwOperating, false, '*', "ToggleHalfBaud"},
      {kCwOperating, true, key::kAltK, "RunKeyboardSender"},
      {kCwOperating, true, key::kAltT, "EditMessages"},
      {kCwOperating, true, key::kShiftTab, "ToggleEntryStyle"},
      {kCwOperating, true, key::kAltC, ""},  // MIRO style
      {kCwOperating, true, key::kAltF10, "StepSpeed"},
      {kCwOperating, true, key::kAlt9, "EditCutLetter"},
      {kCwOperating, false, 4, ""},  // Ctrl+D
      {kCwOperating, true, key::kCtrlF9, ""},
      {kCwOperating, true, key::kUp, "EditLog"},
      {kCwOperating, true, key::kDown, "InsAction"},
      {kCwOperating, true, key::kIns, "InsAction"},
      {kCwOperating, true, key::kAltF1, "StepBand"},
      {kCwOperating, true, key::kCtrlPgDn, "StepSerial"},
      {kCwOperating, true, key::kAltX, "ConfirmQuit"},
      {kCwOperating, true, key::kAltU, "UndeleteQso"},
      {kCwOperating, true, key::kAltY, ""},  // the log is empty
      {kCwOperating, false, 25, ""},         // Ctrl+Y
      {kCwOperating, true, key::kAltD, ""},
      {kCwOperating, true, key::kPgDn, ""},  // no help shown
      // CW, WRITELOG: F-keys keep their bookkeeping, the live-only keys
      // are gone, the time and the date can be typed.
      {kCwWritelog, true, key::F(2), "FunctionKeyAction"},
      {kCwWritelog, false, '-', ""},
      {kCwWritelog, true, key::kAltK, ""},
      {kCwWritelog, true, key::kAltF9, ""},
      {kCwWritelog, true, key::kAltT, "EnterTime"},
      {kCwWritelog, false, 20, "EnterTime"},  // Ctrl+T
      {kCwWritelog, false, 4, "EditDate"},
      {kPhWritelog, true, key::kAltT, "EnterTime"},
      {kPhWritelog, true, key::kAltS, ""},
      // TRAINING.
      {kCwTraining, true, key::kCtrlF9, "SimSpeedSlower"},
      {kCwTraining, true, key::kCtrlF10, "SimSpeedFaster"},
  };
  for (const Case& c : cases) {
    // Each row gets its own scenario, so the conditions noted in the table, such as the empty log
    // and slot 10 being empty, hold whatever rows came before.
    Scenario sc;
    SetMode(c.mode);
    EXPECT_EQ(OperationOf(c.extended, c.code), c.operation)
        << "mode " << c.mode.operating << "/" << c.mode.emission << (c.extended ? " ext " : " key ") << int(c.code);
  }
}

TEST(KeyMap, StateConditions) {
  Scenario sc;
  SetMode(kCwOperating);
  // One record, with the count raised to match, is enough to bring Alt+Y, Ctrl+Y and Alt+D to
  // life; with the empty log of the table above they did nothing. The state builds up from here
  // on: the help flag and then the style are added to the same scenario.
  gQso.QsoLog.push_back(std::string(49, ' '));
  gQso.QsoCount = 1;
  EXPECT_EQ(OperationOf(true, key::kAltY), "DeleteLastQso");
  EXPECT_EQ(OperationOf(false, 25), "DeleteLastQso");
  EXPECT_EQ(OperationOf(true, key::kAltD), "ShowCallHistory");
  gKeyer.HelpShown = true;
  EXPECT_EQ(OperationOf(true, key::kPgUp), "PageHelp");
  gKeyer.VolaStyle = true;
  EXPECT_EQ(OperationOf(true, key::kAltC), "SetCqMode");
  EXPECT_EQ(OperationOf(true, key::kF11), "SetCqMode");
}

// The names the sending mark gives the key that waits; and which keys wait
// at all: those the key map carries out with an action of its own, not the
// entry line's key table, nor a key whose condition does not hold.
TEST(KeyMap, KeyNamesAndTheKeysThatCanWaitForTheEndOfTheSending) {
  struct Case {
    bool extended;
    std::uint8_t code;
    const char* name;
    bool acts;  // in a CW run, MIRO style, empty log
  };
  // A name is expected in the rows marked false too, so KeyName must not depend on whether the key
  // acts at the moment. F10 is the example: it has a name, but its slot is empty, while Shift+F10
  // has something to send.
  const Case cases[] = {
      {true, key::kAltX, "Alt+X", true},       {true, key::kAltQ, "Alt+Q", false},
      {true, key::kAltP, "Alt+P", false},      {true, key::kAltS, "Alt+S", true},
      {true, key::kAltL, "Alt+L", true},       {true, key::kAltZ, "Alt+Z", false},
      {true, key::kAltM, "Alt+M", false},      {true, key::kAlt0, "Alt+0", true},
      {true, key::kAlt1, "Alt+1", true},       {true, key::kAltF1, "Alt+F1", true},
      {true, key::kF10, "F10", false},         {true, key::ShiftF(10), "Shift+F10", true},
      {true, key::kCtrlF9, "Ctrl+F9", false},  {true, key::kShiftTab, "Shift+Tab", true},
      {true, key::kCtrlPgUp, "Ctrl+PgUp", true}, {true, key::kUp, "Up", true},
      {true, key::kAltY, "Alt+Y", false},      {true, key::kAltC, "Alt+C", false},
      {false, key::kCtrlEnter, "Ctrl+Enter", true}, {false, 25, "Ctrl+Y", false},
      {false, '*', "*", true},                 {false, 'a', "A", false},
      {false, key::kEnter, "Enter", true},     {false, ' ', "Space", false},
  };
  for (const Case& c : cases) {
    Scenario sc;
    SetMode(kCwOperating);
    EXPECT_EQ(KeyName(c.extended, c.code), c.name);
    EXPECT_EQ(KeyMapActsOn(c.extended, c.code), c.acts) << c.name;
  }
}

// Runs HandleKey, as the main loop does, until a request is left or the
// keys are used up.
void HandleKeys(Scenario& sc) {
  // With no idle time allowed, waiting for a key after the last queued one ends the part at once.
  // The loop needs that way out, because ordinary typing leaves LoopRequest at 0. If a request is
  // already set on entry, no key is read at all.
  sc.fake.keyboard.SetIdleLimitMs(0);
  sc.RunPart([] {
    while (gShell.LoopRequest == 0) HandleKey();
  });
}

TEST(HandleKey, RequestKeysSetTheLoopRequests) {
  struct Case {
    std::vector<std::uint8_t> codes;
    int loopRequest, logRequest;
  };
  // An extended key is two bytes, 0 and then its code; a plain key is one byte. Alt+W and Ctrl+W
  // must therefore leave the same request although they arrive in different forms. Alt+Y shows a
  // key whose condition fails: it is read, but both requests stay 0.
  const Case cases[] = {
      {{0, key::kAltW}, 2, 0}, {{23}, 2, 0},  // Ctrl+W
      {{0, key::kAltE}, 1, 2}, {{0, key::kUp}, 1, 2},
      {{0, key::kAltU}, 1, 1}, {{0, key::kAltY}, 0, 0},  // nothing to delete
      {{0, key::kAltB}, 1, 0},
  };
  for (const Case& c : cases) {
    Scenario sc;
    SetMode(kCwOperating);
    // The tests that call HandleKey build the key table first; those that only look up bindings do
    // without it.
    BuildKeyTable();
    sc.fake.keyboard.Push(c.codes);
    sc.RunPart([] { HandleKey(); });
    EXPECT_EQ(gShell.LoopRequest, c.loopRequest) << int(c.codes.back());
    EXPECT_EQ(gShell.LogRequest, c.logRequest) << int(c.codes.back());
  }
}

TEST(HandleKey, PhoneLogsCompleteContactsWithPlusEnterAndCtrlEnter) {
  for (const std::uint8_t k : {std::uint8_t{'+'}, key::kEnter, key::kCtrlEnter}) {
    Scenario sc;
    SetMode(kPhOperating);
    BuildKeyTable();
    // Typing fills both entry fields: the space moves on from the call to the exchange, and
    // letters are stored as capitals. The key under test is queued last, so it meets a complete
    // contact.
    sc.Type("ua3abc 5ko93");
    sc.fake.keyboard.Push({k});
    HandleKeys(sc);
    EXPECT_EQ(gShell.LoopRequest, 3) << int(k);
  }
}

// In CW the key ends in the same request as "+", 3, with no key left pending. In phone it must
// vanish without a trace: neither a request nor a character in the exchange, so the "x" typed
// after it lands directly behind 5KO93.
TEST(HandleKey, EqualsIsADelayedPlusInCwAndDroppedInPhone) {
  {
    Scenario sc;
    SetMode(kCwOperating);
    BuildKeyTable();
    sc.Type("ua3abc 5ko93=");
    HandleKeys(sc);
    EXPECT_EQ(gShell.LoopRequest, 3);
    EXPECT_EQ(gQso.PendingKey, 0);
  }
  {
    Scenario sc;
    SetMode(kPhOperating);
    BuildKeyTable();
    sc.Type("ua3abc 5ko93=x");
    HandleKeys(sc);
    // The request is dropped and the next key is read as usual.
    EXPECT_EQ(gShell.LoopRequest, 0);
    EXPECT_EQ(gQso.PendingKey, 0);
    EXPECT_EQ(gQso.ExchangeField, "5KO93X");
  }
}

TEST(HandleKey, RepeatAndTrainingSpeedKeys) {
  Scenario sc;
  SetMode(kCwTraining);
  BuildKeyTable();
  // Pairs of the state before and after the key. An even state falls back to the odd one below it
  // (6 becomes 5), an odd one stays, and 0 stays 0 instead of going negative. The state is set
  // anew before each key because the key itself changes it.
  const int states[][2] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {0, 0}};
  for (const auto& s : states) {
    gKeyer.CwState = s[0];
    sc.Type("\\");
    sc.RunPart([] { HandleKey(); });
    EXPECT_EQ(gKeyer.CwState, s[1]) << s[0];
  }
  // Eight presses in the loop, eight steps, whatever the CW state was.
  EXPECT_EQ(gShell.Pass.SimSpeedStep, 8);
  // 22 is the top of the range: one more press must not go past it.
  gShell.Pass.SimSpeedStep = 22;
  sc.Type("\\");
  sc.RunPart([] { HandleKey(); });
  EXPECT_EQ(gShell.Pass.SimSpeedStep, 22);

  Settings().simSpeedIndex = 24;
  // The slower key raises the index and the faster key lowers it. Two presses from one step short
  // of each end show the stop: 24, 25, 25 and then 11, 10, 10.
  sc.Ext(key::kCtrlF9).Ext(key::kCtrlF9);
  HandleKeys(sc);
  EXPECT_EQ(Settings().simSpeedIndex, 25);
  Settings().simSpeedIndex = 11;
  sc.Ext(key::kCtrlF10).Ext(key::kCtrlF10);
  HandleKeys(sc);
  EXPECT_EQ(Settings().simSpeedIndex, 10);
}

// Records the deadlines the key wait is given.
class DeadlineRecorder : public Keyboard {
 public:
  // Calls are passed on to the inner keyboard, so keys and waiting behave as they do without the
  // recorder.
  explicit DeadlineRecorder(Keyboard& inner) : inner_(inner) {}
  bool KeyPressed() override { return inner_.KeyPressed(); }
  bool WaitKeyUntil(MonoNs deadline) override {
    deadlines.push_back(deadline);
    return inner_.WaitKeyUntil(deadline);
  }
  std::uint8_t ReadKey() override { return inner_.ReadKey(); }
  std::vector<MonoNs> deadlines;

 private:
  // Not owned; the inner keyboard must outlive the recorder.
  Keyboard& inner_;
};

TEST(HandleKey, LiveModesTickEvery40MsWhileWaitingWritelogDoesNot) {
  {
    Scenario sc;
    SetMode(kCwOperating);
    BuildKeyTable();
    DeadlineRecorder rec(sc.fake.keyboard);
    // The program now reads through the recorder, while the test goes on queueing keys in the fake
    // behind it.
    Sys().keyboard = &rec;
    const MonoNs start = sc.fake.clock.Now();
    sc.fake.keyboard.Push({'A'}, 2010);
    sc.RunPart([] { HandleKey(); });
    // The key comes after 2010 ms. Fifty waits of 40 ms run out by 2000 ms, and the 51st, due at
    // 2040 ms, is cut short by the key. The deadlines are counted from the start and not from the
    // end of the last wait, so delays do not add up.
    ASSERT_EQ(rec.deadlines.size(), 51u);
    for (std::size_t i = 0; i < rec.deadlines.size(); ++i)
      EXPECT_EQ(rec.deadlines[i], start + static_cast<MonoNs>(i + 1) * 40 * kNsPerMs) << i;
    EXPECT_EQ(gQso.SecondText, "02");  // 12:00:02 when the key came
    EXPECT_EQ(sc.Text(17, 21, 2), "02");
    EXPECT_EQ(gQso.CallField, "A");
  }
  {
    Scenario sc;
    SetMode(kCwWritelog);
    BuildKeyTable();
    DeadlineRecorder rec(sc.fake.keyboard);
    Sys().keyboard = &rec;
    sc.fake.keyboard.Push({'A'}, 2010);
    sc.RunPart([] { HandleKey(); });
    // WRITELOG never asks for a wait with a deadline, so nothing ticks and the seconds on the
    // screen stay blank, yet the key still reaches the call field.
    EXPECT_TRUE(rec.deadlines.empty());
    EXPECT_EQ(sc.Text(17, 21, 2), "  ");
    EXPECT_EQ(gQso.CallField, "A");
  }
}

}  // namespace
