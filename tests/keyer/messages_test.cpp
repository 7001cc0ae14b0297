/*
 * Runs the message-file reader, the slot editor and the message sender against a Scenario, whose
 * fake files, keyboard, clock and port stand in for the machine. Text in Texts.lst becomes
 * numbered entries of gKeyer.MessageSlots: 1 to 20 come from the file's lines, and 21 to 25 are
 * fixed or derived. The editor changes those same slots and writes the file back, and the sender
 * expands a slot's marks and keys the result. The state is global, so a test sets up its Scenario,
 * Editor or fixture first and then changes settings, slots or fields. The sending tests judge the
 * signal by decoding the bytes and times written to the port, not by asking the sender.
 */
#include "keyer/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/keyer_test_support.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"

namespace {

// --- reading Texts.lst -------------------------------------------------------

std::vector<std::string> SlotsAfterReading(Scenario& sc, const std::string& content) {
  // The result is a copy of the slots, so a later read through the same Scenario does not change
  // what an earlier call returned.
  sc.fake.files.Put("Texts.lst", content);
  ReadMessageFile();
  return {gKeyer.MessageSlots.begin(), gKeyer.MessageSlots.end()};
}

// A line needs an F, and a colon after it. Up to two digits give the number, an S before the F
// adds 10, and results outside 1 to 20 are ignored. The character after the digits is dropped
// whatever it is, then the leading blanks: "F7x: AB" loses the x and keeps ": AB". The text is cut
// at 18 characters. The line with a zero byte is built with an explicit length of 7, because a
// plain literal would end at that byte.
TEST(ReadMessageFile, LinesAndTheSlotsTheyFill) {
  struct Case {
    std::string content;
    int slot;              // 0: no slot filled
    std::string text;
  };
  const Case cases[] = {
      {"F1:  CQ TEST $\r\n", 1, "CQ TEST $"},
      {"SHIFT F3: QRZ\r\n", 10, "F3: QRZ"},  // the F of SHIFT, no digits, S adds 10
      {"F1 : CQ\r\n", 1, ": CQ"},             // the digits end at the blank
      {"F12:X", 12, "X"},
      {"F123:X", 12, "X"},
      {"Shift+F1:  $", 11, "$"},
      {"Shift+F10:  73 GL\r\n", 20, "73 GL"},
      {"SF3: X", 13, "X"},
      {"F2: 123456789012345678901234", 2, "123456789012345678"},
      {"F5:", 5, ""},
      {"F7x: AB", 7, ": AB"},
      {"F0: X", 0, ""},
      {"F21: X", 0, ""},
      {"S F11: X", 0, ""},  // 11 + 10
      {"F1 CQ", 0, ""},
      {":F1 X", 0, ""},
      {"f1: cq", 0, ""},
      {" + : TU $", 0, ""},
      {std::string("F4: A\0B", 7), 4, std::string("A\0B", 3)},
  };
  for (const Case& c : cases) {
    Scenario sc;
    const std::vector<std::string> slots = SlotsAfterReading(sc, c.content);
    // All twenty slots are compared, not just the expected one, so text that also lands in a wrong
    // slot is caught. With slot 0 in the table every one of them must be empty.
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(slots[n], n == c.slot ? c.text : "") << c.content << " slot " << n;
  }
}

TEST(ReadMessageFile, FixedSlotsLineEndsAndLimits) {
  Scenario sc;
  // Any line end; a later line wins; slot 25 is slot 5, a blank and slot 2.
  std::vector<std::string> s = SlotsAfterReading(sc, "F1: A\rF2: @ #\nF5: @\r\nF1: B");
  EXPECT_EQ(s[1], "B");
  EXPECT_EQ(s[2], "@ #");
  EXPECT_EQ(s[21], "TU $");
  EXPECT_EQ(s[22], "TU #");
  EXPECT_EQ(s[23], "?");
  EXPECT_EQ(s[24], "?");
  // Slot 5 is "@" and slot 2 is "@ #", so joining them with a blank gives "@ @ #".
  EXPECT_EQ(s[25], "@ @ #");
  s = SlotsAfterReading(sc, "F5: 123456789012345\r\nF2: ABCDEF\r\n");
  // The joined slot has the 18-character limit too: 15 digits, the blank and only "AB" of
  // "ABCDEF".
  EXPECT_EQ(s[25], "123456789012345 AB");
  // Only the first 25 lines are read.
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += "junk\r\n";
  // The F1 line is the 26th here, one past the limit.
  s = SlotsAfterReading(sc, lines + "F1: X\r\n");
  EXPECT_EQ(s[1], "");
  // An empty file still counts as found: there is no notice to answer, and the fixed slots are
  // set.
  s = SlotsAfterReading(sc, "");
  EXPECT_EQ(s[21], "TU $");
}

TEST(ReadMessageFile, MissingFileNoticeThenEmptySlots) {
  {
    Scenario sc;
    // Old text in a slot shows that a missing file empties the slots and does not leave the
    // previous messages in place.
    gKeyer.MessageSlots[3] = "OLD";
    sc.fake.keyboard.Push({'x'});
    const RunResult r = sc.RunPart([] {
      ReadMessageFile();
      throw ScriptExhausted{};  // stop here to look at the screen
    });
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(sc.Text(15, 8, 30), "                              ");  // cleared after the key
    // This covers the fixed slots as well: without a file even 21 to 25 stay empty, unlike after
    // an empty file.
    for (const std::string& slot : gKeyer.MessageSlots) EXPECT_EQ(slot, "");
  }
  {
    Scenario sc;
    sc.RunPart([] { ReadMessageFile(); });  // waits for the key
    EXPECT_EQ(sc.Text(15, 8, 30), "File \"Texts.lst\" is not found ");
    EXPECT_EQ(sc.Text(15, 9, 30), "(needed only for  CW sending) ");
    EXPECT_EQ(sc.Text(15, 10, 30), " OK ?    Any key to continue, ");
    EXPECT_EQ(sc.Text(15, 11, 30), "        \"Alt+X\" to EXIT...    ");
  }
  {
    Scenario sc;
    // An extended key arrives as two bytes, a zero and then the scan code. Alt+X at the notice
    // ends the program with code 0 and leaves row 8 blank.
    sc.fake.keyboard.Push({0, key::kAltX});
    const RunResult r = sc.RunPart([] { ReadMessageFile(); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(sc.Row(8), std::string(80, ' '));
  }
}

// --- the editor ----------------------------------------------------------------

struct Editor {
  // The member sc is constructed before this body runs, so the settings, the file and the slots
  // are put into a fresh Scenario. The file fills slots 1, 2, 5 and 20, and slot 25 becomes "@ @
  // #".
  Editor() {
    Settings().emissionMode = kCw;
    gShell.BarColour = 0;
    sc.fake.files.Put("Texts.lst", "F1:  CQ TEST $\r\nF2:  @ #\r\nF5:  @\r\nShift+F10:  73\r\n");
    ReadMessageFile();
  }
  // The run ends when the editor returns or when it asks for a key beyond those queued. Keys
  // without a finishing one therefore leave the editor open on the screen for inspection.
  RunResult Run(std::vector<std::uint8_t> keys) {
    sc.fake.keyboard.Push(std::move(keys));
    return sc.RunPart([] { EditMessages(); });
  }
  // The placeholder tells a file that is gone from one that is empty.
  std::string File() const { return sc.fake.files.Get("Texts.lst").value_or("<none>"); }
  Scenario sc;
};

// Builds the whole file the editor should write. The vector needs at least 26 entries, since index
// 25 is read; entries 21 to 24 are not used, as their lines are literal here. The twenty slot
// lines come first, which keeps them within the 25 lines the reader takes.
std::string ExpectedFile(const std::vector<std::string>& slots) {
  std::string out;
  for (int n = 1; n <= 10; ++n) out += "F" + std::to_string(n) + ":  " + slots[n] + "\r\n";
  for (int n = 1; n <= 10; ++n) out += "Shift+F" + std::to_string(n) + ":  " + slots[n + 10] + "\r\n";
  return out + " + : TU $\r\n - : TU #\r\n \\ : ?\r\nIns = " + slots[25] + "\r\n" + std::string(54, '_') +
         "\r\n\r\n$ = Own CallSign,  @ = Other station,  # = Sent Number\r\n" + std::string(54, '_') + "\r\n";
}

TEST(EditMessages, TheEditorScreen) {
  Editor e;
  e.Run({});  // waits for the first key
  // The editor covers 25 columns from column 56, with slot n on row n + 1: slot 11 is on row 12
  // and slot 20 on row 21.
  EXPECT_EQ(e.sc.Text(56, 1, 25), "     EDIT CW MESSAGES:   ");
  EXPECT_EQ(e.sc.Text(56, 2, 25), "  F1  CQ TEST $          ");
  EXPECT_EQ(e.sc.Text(56, 3, 25), "  F2  @ #                ");
  EXPECT_EQ(e.sc.Text(56, 11, 25), "  F10                    ");
  EXPECT_EQ(e.sc.Text(56, 12, 25), " SF1                     ");
  EXPECT_EQ(e.sc.Text(56, 21, 25), " SF10 73                 ");
  EXPECT_EQ(e.sc.Fg(57, 2), 0);  // BarColour on TextColour
  EXPECT_EQ(e.sc.Bg(57, 2), 7);
  // The text begins at column 62, six columns into the area, and its nine characters end at 70.
  EXPECT_EQ(Screen().CursorCol(), 71);  // after "CQ TEST $"
  EXPECT_EQ(Screen().CursorRow(), 2);
}

// One script goes through several slots and is checked three ways: the file's bytes, the slots in
// memory, and the slots after reading the file back.
TEST(EditMessages, EditingKeysAndTheFileWritten) {
  Editor e;
  std::vector<std::uint8_t> keys;
  auto type = [&](std::string_view s) { keys.insert(keys.end(), s.begin(), s.end()); };
  auto ext = [&](std::uint8_t scan) { keys.insert(keys.end(), {0, scan}); };
  // Slot 1: Backspace twice takes " $"; "%", ":" and "!" are refused, a
  // small letter goes in as a capital.
  type("\b\b%:!w");
  // Slot 2: Home and Del take the "@", an N goes in its place.
  ext(key::kDown);
  ext(key::kHome);
  ext(key::kDel);
  type("N");
  // Slot 20 by Ctrl+End; a Cyrillic letter is taken; up to 18 characters.
  ext(key::kCtrlEnd);
  // The literal is split because a hex escape takes every hex digit that follows it, so the digits
  // would otherwise become part of the character. Slot 20 already holds "73": with the Cyrillic
  // letter that makes 3 characters, so 15 of the next 20 fit and F to J are refused.
  type("\x8f" "1234567890ABCDEFGHIJ");
  // Up from 20 to 19: trailing blanks are dropped when stored.
  ext(key::kUp);
  type("QRL?   ");
  // Moving about without typing must change no slot.
  ext(key::kCtrlPgUp);
  ext(key::kLeft);
  ext(key::kLeft);
  ext(key::kEnd);
  type("\x1b");  // Esc saves
  const RunResult r = e.Run(keys);
  ASSERT_FALSE(r.exited) << r.message;
  // An empty queue shows that the editor did not finish before the last key, the Esc.
  EXPECT_TRUE(e.sc.fake.keyboard.Empty());

  std::vector<std::string> expected(26);
  expected[1] = "CQ TESTW";
  expected[2] = "N #";
  expected[5] = "@";
  expected[19] = "QRL?";
  expected[20] = "73\x8f" "1234567890ABCDE";
  // Slot 25 is not edited directly: it follows slots 5 and 2, so the new "N #" must show up in it.
  expected[25] = "@ N #";
  EXPECT_EQ(e.File(), ExpectedFile(expected));
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(gKeyer.MessageSlots[n], expected[n]) << n;
  EXPECT_EQ(gKeyer.MessageSlots[25], "@ N #");
  EXPECT_EQ(gKeyer.MessageSlots[21], "TU $");

  // The area is given back.
  EXPECT_EQ(e.sc.Text(56, 1, 25), "            Alt+H = HELP ");
  EXPECT_EQ(e.sc.Text(56, 5, 25), std::string(25, ' '));
  EXPECT_EQ(e.sc.Bg(60, 5), 1);
  EXPECT_EQ(e.sc.Text(56, 21, 25), std::string(25, ' '));

  // What it wrote reads back to the same slots.
  ReadMessageFile();
  // These entries were left empty until now because ExpectedFile does not use them, but the reader
  // sets them again.
  expected[21] = "TU $";
  expected[22] = "TU #";
  expected[23] = expected[24] = "?";
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(gKeyer.MessageSlots[n], expected[n]) << n;
}

// In the editor Alt+X saves and returns, whereas at the missing-file notice it ends the program.
// The X typed first goes to the end of slot 1, where the cursor starts, and so proves that each
// finishing key stores the edit.
TEST(EditMessages, EnterAltTAndAltXFinishAsEscDoes) {
  for (std::vector<std::uint8_t> finish : std::vector<std::vector<std::uint8_t>>{
           {13}, {27}, {0, key::kAltT}, {0, key::kAltX}}) {
    Editor e;
    std::vector<std::uint8_t> keys = {'X'};
    keys.insert(keys.end(), finish.begin(), finish.end());
    const RunResult r = e.Run(keys);
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(e.sc.fake.keyboard.Empty());
    EXPECT_EQ(gKeyer.MessageSlots[1], "CQ TEST $X");
    EXPECT_NE(e.File().find("F1:  CQ TEST $X\r\n"), std::string::npos);
  }
}

TEST(EditMessages, HalfBaudNoticeComesBackUnderTheClosedEditor) {
  Editor e;
  // The notice belongs on row 21, which slot 20 covers while the editor is open, so closing has to
  // draw it again. With half-baud off the same row is left blank.
  gKeyer.HalfBaudOn = true;
  e.Run({27});
  EXPECT_EQ(e.sc.Text(56, 21, 25), "    Half-baud sending    ");
}

// Whichever of the four steps fails, the old content must survive complete. The message has to
// carry the file's name and the error number.
TEST(EditMessages, AFailedWriteStopsTheProgramAndKeepsTheOldFile) {
  for (const char* op : {"create", "write", "close", "rename"}) {
    Editor e;
    const std::string before = e.File();
    e.sc.fake.files.failHook = [op](const std::string& o, const std::string&) { return o == op ? EIO : 0; };
    const RunResult r = e.Run({13});
    EXPECT_TRUE(r.exited) << op;
    EXPECT_NE(r.code, 0) << op;
    EXPECT_NE(r.message.find("Texts.lst"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(std::to_string(EIO)), std::string::npos) << r.message;
    e.sc.fake.files.failHook = nullptr;
    EXPECT_EQ(e.File(), before) << op;
    // Only Texts.lst may remain, so a failed save leaves no partly written second file behind.
    EXPECT_EQ(e.sc.fake.files.Names(), std::vector<std::string>{"Texts.lst"}) << op;
  }
}

// --- sending ----------------------------------------------------------------

struct MessageTest : KeyerTest {
  // With no lead time the first element starts at time 0, which keeps the times in these tests
  // plain sums of dot units.
  MessageTest() { PttLead(0); }
};

// A number in braces in the expected text is the speed step from there on, and % is a pause. In
// "#" the leading digits are cut and a pause is put in before the letters if a digit stands there:
// 001KO74 gives TT1%KO74, but TTAKO74 once the 1 is sent as A. The result holds 8 characters, so
// 1234KO74 loses its final 4 to the pause. Speed marks count from speedIndex: in half-baud "A -B"
// the B goes at 14 + 6 = 20, not at 8 + 6.
TEST_F(MessageTest, MacrosSpeedMarksAndHalfBaud) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void()> setup;
    std::vector<int> steps;  // the speeds that may occur
    std::string sent;
  };
  auto entry = [](const char* call) {
    return [call] {
      gQso.CallField = call;
      Settings().sentExchange = "001KO74";
    };
  };
  const Case cases[] = {
      {"own call", "DE $", [] {}, {14}, "{14}DE UA3AAA"},
      {"cut numbers and the pause", "#", entry("UA3BBB"), {14}, "{14}TT1%KO74"},
      {"cut one A: no pause after a letter", "#",
       [] {
         gQso.CallField = "UA3BBB";
         Settings().sentExchange = "001KO74";
         Settings().cutOne = 'A';
       },
       {14}, "{14}TTAKO74"},
      {"the mark pushes the last character out", "#",
       [] {
         gQso.ExchangeField = "5";
         Settings().sentExchange = "1234KO74";
       },
       {14}, "{14}1234%KO7"},
      {"empty entry: the last contact's exchange", "NR #", [] { gShell.LastSentExchange = "019KO85"; }, {14},
       "{14}NR T19%KO85"},
      {"other call from the call field", "@ 5NN", entry("UA3BBB"), {14}, "{14}UA3BBB 5NN"},
      {"empty call field: the last call", "@ K", [] { gShell.LastCall = "RA3XYZ    "; }, {14}, "{14}RA3XYZ K"},
      {"nothing before the first contact", "@", [] {}, {14}, ""},
      {"pause mark", "A%B", [] {}, {14}, "{14}A%B"},
      {"half-baud: own call after a space at speedIndex", "TU $", [] { gKeyer.HalfBaudOn = true; }, {14, 8},
       "{14}TU UA3AAA"},
      {"half-baud: other words faster", "5NN TEST", [] { gKeyer.HalfBaudOn = true; }, {14, 8}, "{14}5NN {8}TEST"},
      {"half-baud: a minus after a space works from speedIndex", "A -B", [] { gKeyer.HalfBaudOn = true; },
       {14, 8, 20}, "{14}A {20}B"},
      {"minus", "QRL? -QRL?", [] {}, {14, 20}, "{14}QRL? {20}QRL?"},
      {"plus", "+E", [] {}, {8}, "{8}E"},
      {"plus at 4", "+E", [] { Settings().speedIndex = 4; }, {1}, "{1}E"},
      {"minus at 18", "-E", [] { Settings().speedIndex = 18; }, {22}, "{22}E"},
      {"minus at 15", "-E", [] { Settings().speedIndex = 15; }, {21}, "{21}E"},
  };
  for (const Case& c : cases) {
    // The cases rely on this to undo the one before: cutOne set to 'A' must be back at '1' for
    // 019KO85 to come out as T19%KO85. The case's own setup therefore has to run after it.
    Prepare(14);
    PttLead(0);
    c.setup();
    SendText(c.text, true);
    EXPECT_EQ(Rendered(c.steps), c.sent) << c.name;
    EXPECT_FALSE(gKeyer.PttOn) << c.name;
  }
}

// Every gap at every speed step: one unit after each element, three after
// each character at its own step, and a word space two more units at
// speedIndex, with the speed marks and half-baud sending moving the step of
// the words after it.
TEST_F(MessageTest, GapsAtEveryStepWithSpeedMarksAndHalfBaud) {
  for (int step = kFastestSpeedStep; step <= kSlowestSpeedStep; ++step) {
    for (bool halfBaud : {false, true}) {
      Prepare(step);
      PttLead(0);
      gKeyer.HalfBaudOn = halfBaud;
      // No word of dashes alone after a mark: a dash of step 19 lasts a dot
      // of step 25, which the decoder cannot tell apart.
      SendText("TEST $ 5NN +UR -K%A", true);
      // The steps each word goes at: the first word and the own call at
      // speedIndex, other words after a space at the half-baud step, a mark
      // six steps from speedIndex (no faster than 1, no slower than 22).
      const int fast = halfBaud && step > 6 ? step - 6 : step;
      const int plus = step > 6 ? step - 6 : 1;
      // The limit of 22 also holds when speedIndex is slower than that, so at step 25 a minus
      // gives 22, which is faster than the words before it.
      const int minus = step >= 17 ? 22 : step + 6;
      std::string expected;
      int shown = 0;
      for (const auto& [at, text] : std::vector<std::pair<int, std::string>>{
               {step, "TEST "}, {step, "UA3AAA "}, {fast, "5NN "}, {plus, "UR "}, {minus, "K%A"}}) {
        // A step is shown only where it changes. With half-baud at step 14, "5NN " and "UR " both
        // go at 8, so the text is "{14}TEST UA3AAA {8}5NN UR {20}K%A".
        if (at != shown) expected += "{" + std::to_string(at) + "}";
        shown = at;
        expected += text;
      }
      EXPECT_EQ(Rendered({step, fast, plus, minus}), expected) << "step " << step << (halfBaud ? " half-baud" : "");
    }
  }
}

// The pause depends on the character left after cutting: 099KO74 with O and N becomes ONNKO74
// without one, and KO85 has no number before its letters. A trailing blank is dropped, so "001KO7
// " ends at the 7.
TEST_F(MessageTest, CutExchangeLetters) {
  struct Case {
    const char* sent;
    char zero, one, nine;
    const char* cut;
  };
  const Case cases[] = {
      {"001KO74", 'T', '1', '9', "TT1%KO74"}, {"001KO74", 'T', 'A', '9', "TTAKO74"},
      {"1234KO74", 'T', '1', '9', "1234%KO7"}, {"099KO74", 'O', '1', 'N', "ONNKO74"},
      {"109KO90", '0', '1', '9', "109%KO90"},  {"KO85", 'T', '1', '9', "KO85"},
      {"001KO7 ", 'T', '1', '9', "TT1%KO7"},   {"", 'T', '1', '9', ""},
  };
  gQso.CallField = "UA3BBB";  // the entry is used: the exchange sent now
  for (const Case& c : cases) {
    Settings().sentExchange = c.sent;
    Settings().cutZero = c.zero;
    Settings().cutOne = c.one;
    Settings().cutNine = c.nine;
    EXPECT_EQ(CutExchange(), c.cut) << c.sent;
  }
}

// A text with CQ, TEST or WSEM turns CQ mode on and sets the exchange step to 0; one with DE turns
// it off and sets the step to 1. TEST wins when both occur, and a text with none of them leaves
// both values alone.
TEST_F(MessageTest, CqOrSearchAndPounceFromTheText) {
  struct Case {
    const char* text;
    bool cqBefore;
    bool cq;
    int exchangeStep;
  };
  const Case cases[] = {
      {"CQ TEST $", false, true, 0}, {"WSEM", false, true, 0}, {"DE $", true, false, 1},
      {"TEST DE $", false, true, 0}, {"QRZ?", true, true, 5},  {"QRZ?", false, false, 5},
  };
  for (const Case& c : cases) {
    Prepare(14);
    gKeyer.CqMode = c.cqBefore;
    // The value 5 is neither 0 nor 1, so a step left untouched can be told from one that was set.
    gShell.Pass.ExchangeStep = 5;
    gQso.PendingKey = 13;  // left from before: cleared when sending starts
    SendText(c.text, true);
    EXPECT_EQ(gKeyer.CqMode, c.cq) << c.text;
    EXPECT_EQ(gShell.Pass.ExchangeStep, c.exchangeStep) << c.text;
    EXPECT_EQ(gQso.PendingKey, 0) << c.text;
    EXPECT_FALSE(gKeyer.PttOn) << c.text;
  }
}

TEST_F(MessageTest, OnlyCwInTheLiveModesSends) {
  struct Case {
    int emission, mode;
    std::string text;
    bool sends;
  };
  const Case cases[] = {
      {kCw, kOperating, "E", true},  {kCw, kTraining, "E", true}, {kCw, kWritelog, "E", false},
      {kPhone, kOperating, "E", false}, {kCw, kOperating, "", false},
  };
  for (const Case& c : cases) {
    Prepare(14);
    Settings().emissionMode = static_cast<std::int8_t>(c.emission);
    Settings().operatingMode = static_cast<std::int8_t>(c.mode);
    gKeyer.CqMode = true;
    SendSlot(0);  // no such slot: nothing
    SendText(c.text, true);
    EXPECT_EQ(!sc.fake.port.writes.empty(), c.sends) << c.emission << c.mode;
    // A refused message must not take time either, so the clock has to stand still.
    EXPECT_EQ(Elapsed() > 0, c.sends);
    EXPECT_TRUE(gKeyer.CqMode);
  }
}

TEST_F(MessageTest, TheOtherCallIsReadAfreshBeforeEachCharacter) {
  gQso.CallField = "UA3";
  // Position 4 is just after the three letters, so the typed x is added at the end.
  gQso.CursorPos = 4;
  sc.fake.keyboard.Push({'x'}, 50);  // during the U
  // The call is "UA3" when the message starts, and the X typed during its first letter is still
  // sent. A macro expanded once at the start would miss it.
  SendText("@", true);
  EXPECT_EQ(gQso.CallField, "UA3X");
  EXPECT_EQ(Rendered({14}), "{14}UA3X");
  // Esc in the call stops it there.
  Prepare(14);
  PttLead(0);
  gQso.CallField = "UA3BBB";
  sc.fake.keyboard.Push({27}, 500);  // during the dash of the A (456 to 570)
  SendText("@ TU", true);
  // Esc ends the whole message, not just the call: the " TU" after the macro is not sent.
  EXPECT_EQ(morse::Text(Sent({14})), "UA");
  // The dash under way is finished at 570, and PTT goes off after its gap of one 38 ms unit, at
  // 608.
  EXPECT_EQ(Writes().back(), (std::pair<double, int>{608, 0}));
}

TEST_F(MessageTest, SlotsSendTheirText) {
  sc.fake.files.Put("Texts.lst", "F3: TU\r\n");
  ReadMessageFile();
  SendSlot(3);
  EXPECT_EQ(Rendered({14}), "{14}TU");
  Restart();
  // Slot 21 holds the fixed text "TU $", which is there although the file has only an F3 line.
  SendSlot(21);
  EXPECT_EQ(Rendered({14}), "{14}TU UA3AAA");
  Restart();
  SendSlot(4);  // empty
  EXPECT_TRUE(sc.fake.port.writes.empty());
  // Long expansions stop at 255 characters.
  Restart();
  // Each $ grows to the six characters of UA3AAA, so the full expansion would be 1200 long. The
  // two bounds check that it is cut at the limit and not dropped or cut much earlier.
  SendText(std::string(200, '$'), false);
  EXPECT_LE(Sent({14}).size(), 255u);
  EXPECT_GT(Sent({14}).size(), 200u);
}

}  // namespace
