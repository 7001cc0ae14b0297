/*
 * Checks how the operator's keys send messages, move the contact through its steps and show the
 * operating style. The first tests build a Scenario, call one function and read back the settings
 * or the screen cells. Those built on StylesTest fill the message slots with single letters, so
 * decoding what went out tells which slot was chosen. Settings(), gKeyer, gQso and gShell are
 * global, so a case first resets them through a new Scenario or Fresh(), then sets its starting
 * state, then triggers the action; changing that order would wipe the state or carry it over from
 * the case before.
 */
#include "keyer/operating_styles.h"

#include <gtest/gtest.h>

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/keyer_test_support.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "support/scenario.h"

namespace {

TEST(StepSerial, StaysWithinOneTo9999AndRebuildsTheSentExchange) {
  struct Case {
    int serial, direction, expected;
    const char* exchange;
  };
  // Both ends hold: 9999 up stays 9999 and 1 down stays 1. A serial of 0 is left at 0 when the
  // direction is 0, which only rebuilds the exchange. The number is padded to three digits, so 41
  // gives "041KO85" while 9999 keeps its four.
  const Case cases[] = {
      {9999, +1, 9999, "9999KO85"}, {9998, +1, 9999, "9999KO85"}, {1, -1, 1, "001KO85"},
      {2, -1, 1, "001KO85"},        {99, +1, 100, "100KO85"},     {41, 0, 41, "041KO85"},
      {0, 0, 0, "000KO85"},         {0, +1, 1, "001KO85"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    Settings().locator = "KO85";
    Settings().serialNumber = static_cast<std::uint16_t>(c.serial);
    StepSerial(c.direction, false);
    EXPECT_EQ(Settings().serialNumber, c.expected) << c.serial << " " << c.direction;
    EXPECT_EQ(Settings().sentExchange, c.exchange) << c.serial << " " << c.direction;
    EXPECT_EQ(sc.Text(31, 21, 9), "         ");  // not shown
  }
}

TEST(StepSerial, ShowsTheExchangeInTheEntryLine) {
  Scenario sc;
  Settings().locator = "KO85";
  Settings().serialNumber = 17;
  // The call field position must survive the drawing at column 31: position 4 is expected back at
  // column 23.
  gQso.CursorPos = 4;
  StepSerial(+1, true);
  EXPECT_EQ(sc.Text(31, 21, 9), "018KO85  ");
  EXPECT_EQ(sc.Fg(31, 21), 1);
  // Column 39 is the last of the nine cells from 31. "018KO85" fills only seven, so this proves
  // that the padding gets the field's background too.
  EXPECT_EQ(sc.Bg(39, 21), 7);
  EXPECT_EQ(Screen().CursorCol(), 23);  // back in the call field
  EXPECT_EQ(Screen().CursorRow(), 21);
}

TEST(EntryStyle, VolaShowsTheCqModeMiroDoesNot) {
  {
    Scenario sc;
    gShell.BarColour = 0;
    gKeyer.VolaStyle = true;
    gKeyer.CqMode = true;
    ShowEntryStyle();
    EXPECT_EQ(sc.Text(65, 23, 12), "╒ENTER═════╕");
    EXPECT_EQ(sc.Text(65, 24, 12), "│    CQ    │");
    EXPECT_EQ(sc.Text(65, 25, 12), "└─────VOLA─┘");
    EXPECT_EQ(sc.Fg(68, 24), 15);
    SetCqMode(false);
    EXPECT_FALSE(gKeyer.CqMode);
    EXPECT_EQ(sc.Text(65, 24, 12), "│  Search  │");
  }
  {
    // The new Scenario has to undo VolaStyle from the block above, since MIRO is expected here
    // without being set.
    Scenario sc;
    gShell.BarColour = 0;
    ShowEntryStyle();
    // In MIRO the flag still changes, but the middle row of the box stays blank.
    SetCqMode(true);
    EXPECT_TRUE(gKeyer.CqMode);
    EXPECT_EQ(sc.Text(65, 24, 12), "│          │");
    EXPECT_EQ(sc.Text(65, 25, 12), "└─────MIRO─┘");
  }
}

TEST(SenderMode, KeyboardInWhiteFunctionKeysInGreyAndTheSpeedStays) {
  Scenario sc;
  gShell.BarColour = 0;
  // The speed stands in a window of its own, "28 WpM" in columns 74 to 79. The label is 17
  // characters from column 57 and so ends at 73; one character more would overwrite the speed.
  Screen().Window(74, 22, 80, 22);
  Screen().Write("28 WpM");
  ShowSenderMode(true);
  EXPECT_EQ(sc.Text(57, 22, 24), "KeyBoard sender: 28 WpM ");
  EXPECT_EQ(sc.Fg(57, 22), 15);
  ShowSenderMode(false);
  EXPECT_EQ(sc.Text(57, 22, 24), "FuncKeys sender: 28 WpM ");
  EXPECT_EQ(sc.Fg(57, 22), 7);
  EXPECT_EQ(sc.Bg(57, 22), 0);
}

}  // namespace

namespace {

// Every slot a letter of its own, so that what was sent tells which slot:
// slot 1 "A", 2 "B", ... 25 "Y"; none holds TEST or DE, so ExchangeStep
// moves only by the keys.
class StylesTest : public KeyerTest {
 protected:
  StylesTest() { Fresh(); }
  // Puts settings, slots and keyer back to a known start, and has to come before a test's own
  // changes because it would overwrite them. The locator is set before StepSerial(0, false), which
  // builds the sent exchange from it without moving the serial.
  void Fresh(int operating = kOperating, int emission = kCw) {
    Prepare(14);
    Settings().operatingMode = static_cast<std::int8_t>(operating);
    Settings().emissionMode = static_cast<std::int8_t>(emission);
    Settings().locator = "KO85";
    StepSerial(0, false);
    PttLead(0);
    OpenWindow(1, 21, 80, 21, 7, 1);
    for (int n = 1; n <= kMessageSlotCount; ++n)
      gKeyer.MessageSlots[static_cast<std::size_t>(n)] = std::string(1, static_cast<char>('A' + n - 1));
  }
  // Leaves the cursor just behind the text of the active field: 7 for "UA3ABC", 1 for an empty
  // field. It does not touch DupeFlag or ExchangeStep, which the tests set themselves.
  void Entry(const std::string& call, const std::string& exchange, bool cq, int field = 1) {
    gQso.CallField = call;
    gQso.ExchangeField = exchange;
    gKeyer.CqMode = cq;
    gQso.ActiveField = field;
    gQso.CursorPos = static_cast<int>((field == 1 ? call : exchange).size()) + 1;
  }
  std::string SentText() const { return morse::Text(Sent({14})); }
};

TEST_F(StylesTest, FunctionKeysKeepTheContactsBookkeeping) {
  struct Case {
    int key, cwBefore;
    const char* sent;
    int cwAfter, stepAfter, simStepAfter;
    bool cqAfter;  // before: S&P, ExchangeStep 5, SimSpeedStep 10
  };
  // F2 and F7 go on from the state they find, hence two rows for each: F2 turns 2 into 3 but 4
  // into 7, F7 turns 4 into 3 but 6 into 5. F1 and F9 switch to CQ, F4 alone sets ExchangeStep,
  // and F6 and F7 raise SimSpeedStep by one.
  const Case cases[] = {
      {1, 0, "A", 1, 5, 10, true},  {9, 4, "I", 1, 5, 10, true},  {2, 2, "B", 3, 5, 10, false},
      {2, 4, "B", 7, 5, 10, false}, {3, 5, "C", 5, 5, 10, false}, {4, 1, "D", 5, 1, 10, false},
      {5, 3, "E", 3, 5, 10, false}, {6, 3, "F", 1, 5, 11, false}, {7, 4, "G", 3, 5, 11, false},
      {7, 6, "G", 5, 5, 11, false}, {8, 3, "H", 0, 5, 10, false},
  };
  for (const Case& c : cases) {
    Fresh();
    gKeyer.CwState = c.cwBefore;
    gShell.Pass.ExchangeStep = 5;
    gShell.Pass.SimSpeedStep = 10;
    FunctionKeyAction(c.key);
    EXPECT_EQ(SentText(), c.sent) << "F" << c.key;
    EXPECT_EQ(gKeyer.CwState, c.cwAfter) << "F" << c.key;
    EXPECT_EQ(gShell.Pass.ExchangeStep, c.stepAfter) << "F" << c.key;
    EXPECT_EQ(gShell.Pass.SimSpeedStep, c.simStepAfter) << "F" << c.key;
    EXPECT_EQ(gKeyer.CqMode, c.cqAfter) << "F" << c.key;
  }
  // The repeat keys slow the simulated station down to step 22 at most.
  gShell.Pass.SimSpeedStep = 22;
  FunctionKeyAction(6);
  EXPECT_EQ(gShell.Pass.SimSpeedStep, 22);
}

TEST_F(StylesTest, EnterByContactState) {
  struct Case {
    // The figure that starts a name is the contact state: 1 for a call, plus 2 for an exchange,
    // plus 4 for CqMode. An exchange without a call in CQ is therefore 2 + 4 = 6.
    const char* name;
    bool vola;
    const char* call;
    const char* exchange;
    bool cq;
    int field, stepBefore;
    bool dupe, esc;
    const char* sent;
    int cwAfter, stepAfter, fieldAfter, cursorAfter;
    bool logged;
  };
  // Only states 3 and 7 are logged. VOLA takes two Enters for it: at ExchangeStep 0 the first
  // sends slot 4 or 25 and sets the step to 1, the second sends slot 2 or 21 and logs. MIRO sends
  // nothing and logs at the first Enter. A call without a digit stops the second step before
  // anything is sent.
  const Case cases[] = {
      {"0: own call", true, "", "", false, 1, 3, false, false, "D", 0, 0, 1, 1, false},
      {"1: own call, to the exchange", true, "UA3ABC", "", false, 1, 0, false, false, "D", 5, 1, 2, 1, false},
      {"1: a one-letter call stays", true, "U", "", false, 1, 0, false, false, "D", 5, 1, 1, 2, false},
      {"1 MIRO, from the exchange field", false, "UA3ABC", "", false, 2, 0, false, false, "", 0, 0, 1, 7, false},
      {"2: own call, to the call field", true, "", "5KO93", false, 2, 0, false, false, "D", 0, 1, 1, 1, false},
      {"3, first step: own call", true, "UA3ABC", "5KO93", false, 2, 0, false, false, "D", 5, 1, 2, 6, false},
      {"3, second step: exchange, logged", true, "UA3ABC", "5KO93", false, 2, 1, false, false, "B", 7, 2, 2, 6, true},
      {"3, second step cut off with Esc", true, "UA3ABC", "5KO93", false, 2, 1, false, true, "T", 7, 2, 2, 6, false},
      {"3: a call without a digit", true, "UAABC", "5KO93", false, 2, 1, false, false, "", 0, 1, 2, 6, false},
      {"3 MIRO: logged at once", false, "UA3ABC", "5KO93", false, 2, 0, false, false, "", 0, 2, 2, 6, true},
      {"4: CQ", true, "", "", true, 1, 2, false, false, "A", 1, 0, 1, 1, false},
      {"4 MIRO: nothing", false, "", "", true, 1, 2, false, false, "", 0, 2, 1, 1, false},
      {"5: call and exchange", true, "UA3ABC", "", true, 1, 0, false, false, "Y", 3, 1, 2, 1, false},
      {"5: a duplicate", true, "UA3ABC", "", true, 1, 0, true, false, "UA3ABCH", 0, 0, 2, 1, false},
      {"6: call and exchange, to the call", true, "", "5KO93", true, 2, 0, false, false, "Y", 5, 1, 1, 1, false},
      {"7, first step: call and exchange", true, "UA3ABC", "5KO93", true, 2, 0, false, false, "Y", 3, 1, 2, 6, false},
      {"7, second step: TU, logged", true, "UA3ABC", "5KO93", true, 2, 1, false, false, "U", 8, 2, 2, 6, true},
      {"7 MIRO: logged at once", false, "UA3ABC", "5KO93", true, 1, 0, false, false, "", 8, 2, 1, 7, true},
  };
  for (const Case& c : cases) {
    Fresh();
    gKeyer.VolaStyle = c.vola;
    Entry(c.call, c.exchange, c.cq, c.field);
    gQso.DupeFlag = c.dupe;
    gShell.Pass.ExchangeStep = c.stepBefore;
    // After 10 ms the first dash of "B" is still being sent, so only that dash goes out and
    // decodes as "T". CwState and ExchangeStep have moved on to 7 and 2 all the same, but the
    // contact is not logged.
    if (c.esc) sc.fake.keyboard.Push({key::kEsc}, 10);
    EnterKey();
    EXPECT_EQ(SentText(), c.sent) << c.name;
    EXPECT_EQ(gKeyer.CwState, c.cwAfter) << c.name;
    EXPECT_EQ(gShell.Pass.ExchangeStep, c.stepAfter) << c.name;
    EXPECT_EQ(gQso.ActiveField, c.fieldAfter) << c.name;
    EXPECT_EQ(gQso.CursorPos, c.cursorAfter) << c.name;
    EXPECT_EQ(gShell.LoopRequest, c.logged ? 3 : 0) << c.name;
    // The call is wrapped in a std::string because comparing two const char pointers would compare
    // addresses, not text.
    EXPECT_EQ(sc.Text(49, 21, 5), std::string(c.call) == "UAABC" ? "CALL?" : "     ") << c.name;
  }
}

TEST_F(StylesTest, AFirstMessageWithDeDoesNotCountAsTheSecondStep) {
  // "DE $" itself sets ExchangeStep to 1: the Enter that sent it is still
  // the first step, and the exchange has not gone out.
  gKeyer.MessageSlots[4] = "DE $";
  // The slot and style are changed after the fixture's constructor has run Fresh(), which would
  // refill slot 4 with "D".
  gKeyer.VolaStyle = true;
  Entry("UA3ABC", "5KO93", false, 2);
  EnterKey();
  EXPECT_EQ(SentText(), "DEUA3AAA");
  EXPECT_EQ(gShell.Pass.ExchangeStep, 1);
  EXPECT_EQ(gShell.LoopRequest, 0);
  // Clears what was sent but keeps the contact, unlike Fresh(): ExchangeStep is still 1, so the
  // next Enter is the second step and sends slot 2.
  Restart();
  EnterKey();
  EXPECT_EQ(SentText(), "B");
  EXPECT_EQ(gShell.LoopRequest, 3);
}

TEST_F(StylesTest, InsSendsCallAndExchangeOrTheDupeAnswerThenMovesOn) {
  struct Case {
    const char* name;
    int emission;
    const char* call;
    bool dupe;
    const char* sent;
    int cwAfter, stepAfter, fieldAfter;
  };
  // The answer to a duplicate is the call followed by slot 8. Ins leaves CwState at 8 after it,
  // where Enter leaves 0. In phone nothing is sent and both counters stay at 0, yet the cursor
  // field still moves on.
  const Case cases[] = {
      {"call and exchange", kCw, "UA3ABC", false, "Y", 3, 1, 2},
      {"a duplicate", kCw, "UA3ABC", true, "UA3ABCH", 8, 0, 2},
      {"a call of two characters stays", kCw, "UA", false, "Y", 3, 1, 1},
      {"phone: only the field", kPhone, "UA3ABC", false, "", 0, 0, 2},
  };
  for (const Case& c : cases) {
    Fresh(kOperating, c.emission);
    Entry(c.call, "", false);
    gQso.DupeFlag = c.dupe;
    InsAction();
    EXPECT_EQ(SentText(), c.sent) << c.name;
    EXPECT_EQ(gKeyer.CwState, c.cwAfter) << c.name;
    EXPECT_EQ(gShell.Pass.ExchangeStep, c.stepAfter) << c.name;
    EXPECT_EQ(gQso.ActiveField, c.fieldAfter) << c.name;
  }
}

TEST_F(StylesTest, QueuedRequestsSendASpaceAndTheirSlot) {
  struct Case {
    int request, cwBefore;
    bool complete, vola;
    const char* sent;
    int cwAfter;
    bool cqAfter, logged;  // CqMode true before, except for request 1
  };
  // Request numbers up to 25 name the slot, except that 24 with a complete contact sends nothing.
  // Request 30 is no slot and acts like Enter on a complete contact: MIRO logs silently, VOLA
  // sends slot 25 as its first step. With the exchange missing it sends slot 25 in either style.
  // Request 22 logs only when the contact is complete.
  const Case cases[] = {
      {1, 0, false, false, "A", 0, true, false},  {2, 4, false, false, "B", 3, true, false},
      {2, 6, false, false, "B", 7, true, false},  {4, 0, false, false, "D", 0, false, false},
      {13, 0, false, false, "M", 0, true, false}, {20, 0, false, false, "T", 0, true, false},
      {21, 3, true, false, "U", 8, true, true},   {22, 3, true, false, "V", 3, true, true},
      {22, 3, false, false, "V", 3, true, false}, {24, 3, true, false, "", 3, true, false},
      {25, 0, false, false, "Y", 3, true, false}, {30, 0, true, true, "Y", 3, true, false},
      {30, 0, true, false, "", 8, true, true},
      {30, 0, false, true, "Y", 3, true, false},
  };
  for (const Case& c : cases) {
    Fresh();
    gKeyer.VolaStyle = c.vola;
    Entry("UA3ABC", c.complete ? "5KO93" : "", c.request != 1, c.complete ? 2 : 1);
    gKeyer.CwState = c.cwBefore;
    gQso.PendingKey = static_cast<std::uint8_t>(c.request);
    ProcessPendingSends();
    const std::string name = "request " + std::to_string(c.request);
    EXPECT_EQ(SentText(), c.sent) << name;
    EXPECT_EQ(gKeyer.CwState, c.cwAfter) << name;
    EXPECT_EQ(gKeyer.CqMode, c.cqAfter) << name;
    EXPECT_EQ(gShell.LoopRequest, c.logged ? 3 : 0) << name;
    // The request is used up even when it sent nothing, as with 24; otherwise the next pass would
    // carry it out again.
    EXPECT_EQ(gQso.PendingKey, 0) << name;
    EXPECT_FALSE(gKeyer.PttOn) << name;
  }
  // A request carried out sends a space first: 2 units after the lead.
  Fresh();
  // Has to follow Fresh(), which sets the lead to 0.
  PttLead(40);
  gQso.PendingKey = 1;
  ProcessPendingSends();
  const auto w = Writes();
  // An ASSERT, because the lines below index the first two writes and must not run on a shorter
  // list.
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], (std::pair<double, int>{0, 2}));
  // The port holds 2 through the lead and the space, then goes to 3 with the first element of "A":
  // 40 + 2 * 38 = 116 ms.
  EXPECT_EQ(w[1], (std::pair<double, int>{40 + 2 * 38, 3}));
}

TEST_F(StylesTest, RequestsLeftInPhoneAreNotCarriedOut) {
  Fresh(kOperating, kPhone);
  // Request 21 with a complete contact is the one that sends and logs in CW, so nothing happening
  // here is down to the phone mode.
  gQso.PendingKey = 21;
  Entry("UA3ABC", "5KO93", false);
  ProcessPendingSends();
  EXPECT_EQ(gShell.LoopRequest, 0);
  // Looks at the raw port writes, not the decoded text, which would not reveal a leading space or
  // a keyed transmitter.
  EXPECT_TRUE(sc.fake.port.writes.empty());
}

}  // namespace
