/*
 * Drives the keyer's one-line panels for speed, date, cut letters, PTT delay and auto-CQ pause
 * with scripted keys on the fake platform, then compares settings, scaled timing units and screen
 * cells. A case builds a fresh Scenario, sets the starting values, queues its keys and runs the
 * panel until it returns or the keys run out. A script without a closing key therefore shows the
 * panel while it is still open. In the key lists a 0 announces an extended key, whose second code
 * is the next byte. Two scenarios go through the main loop instead, to check how a panel is
 * reached and left.
 */
#include "keyer/keyer_panels.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/keyer_test_screen.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "platform/text_util.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(StepSpeed, StepsWithinTheTableAndShowsTheFigure) {
  struct Case {
    int step, direction, expected;
    const char* shown;
  };
  // The step number runs against the speed: direction 1 lowers it (14 to 13, 28 to 30 WpM), 2
  // raises it and 0 only redraws. Steps 1 and 25 are the ends and hold.
  const Case cases[] = {
      {14, 0, 14, "28 WpM "}, {14, 1, 13, "30 WpM "}, {14, 2, 15, "26 WpM "},
      {1, 1, 1, "60 WpM "},   {25, 2, 25, "6 WpM  "}, {24, 1, 23, "10 WpM "},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().speedIndex = static_cast<std::uint8_t>(c.step);
    Screen().Window(74, 22, 80, 22);
    // Fills all seven columns first, so that a short figure such as "6 WpM  " passes only if its
    // trailing blanks are really written.
    Screen().Write("xxxxxxx");
    StepSpeed(c.direction);
    EXPECT_EQ(Settings().speedIndex, c.expected) << c.step << " " << c.direction;
    EXPECT_EQ(sc.Text(74, 22, 7), c.shown) << c.step << " " << c.direction;
    EXPECT_EQ(sc.Fg(74, 22), 7);
    EXPECT_EQ(sc.Bg(80, 22), 0);
  }
}

TEST(EditDate, LeavesOnlyWithACompleteDate) {
  constexpr std::uint8_t kBs = key::kBackspace, kEnter = key::kEnter;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    const char* date;
  };
  // Every case starts from 2026-12-22 with the cursor at the end. In the second, three Backspaces
  // leave "2026-12", where the 5 is ignored because a dash belongs there. In the third, the 9 is
  // ignored on the dash, and once the dash is deleted neither Enter nor Alt+N leaves until it is
  // typed again. Only the shape is checked, not the calendar: 2026-12-32 passes.
  const Case cases[] = {
      {"short date refused", {kBs, kBs, kEnter, '0', '7', kEnter}, "2026-12-07"},
      {"digits only at digit places", {kBs, kBs, kBs, '5', '-', '0', '1', kEnter}, "2026-12-01"},
      {"dash deleted and typed again",
       {0, key::kHome, 0, key::kRight, 0, key::kRight, 0, key::kRight, 0, key::kRight, '9', 0, key::kDel, kEnter,
        0, key::kAltN, '-', key::kEsc},
       "2026-12-22"},
      {"a full date leaves at once", {0, key::kAltN}, "2026-12-22"},
      {"any digits are accepted", {0, key::kLeft, kBs, '3', kEnter}, "2026-12-32"},
      // Only the prompt at start-up is left with Alt+X; Ctrl+D's panel stays.
      {"Alt+X in the panel", {0, key::kAltX, kBs, '1', kEnter}, "2026-12-21"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().emissionMode = kCw;
    gShell.TodayDate = "2026-12-22";
    sc.fake.keyboard.Push(c.keys);
    const RunResult r = sc.RunPart([] { EditDate(); });
    EXPECT_FALSE(r.exited) << c.name;
    EXPECT_EQ(gShell.TodayDate, c.date) << c.name;
    // Keys left in the queue would mean that the panel closed too early, for instance at the Enter
    // on a short date.
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.name;
    // The panel line is cleared afterwards.
    EXPECT_EQ(sc.Text(56, 21, 25), std::string(25, ' ')) << c.name;
    EXPECT_EQ(sc.Bg(60, 21), 0) << c.name;
  }
}

TEST(EditDate, ShowsThePanelAndBeepsAtARefusedEnter) {
  Scenario sc;
  gShell.BarColour = 0;
  Settings().emissionMode = kPhone;
  gShell.TodayDate = "2026-12-22";
  sc.fake.keyboard.Push({key::kBackspace, key::kEnter});
  const RunResult r = sc.RunPart([] { EditDate(); });  // waits for more keys
  EXPECT_FALSE(r.exited);
  // The shortened date lives only in the panel; TodayDate keeps its full value until an edit is
  // accepted.
  EXPECT_EQ(gShell.TodayDate, "2026-12-22");
  EXPECT_EQ(sc.Text(59, 21, 18), " Date : 2026-12-2 ");
  EXPECT_EQ(sc.Bg(59, 21), 4);
  // The label " Date : " takes eight columns from 59, so column 67 is the first figure of the
  // date.
  EXPECT_EQ(sc.Fg(67, 21), 15);
  ASSERT_FALSE(sc.fake.speaker.events.empty());
  EXPECT_EQ(sc.fake.speaker.events[0].hz, 444);
}

TEST(EditDate, PhoneClearsTheLineInThePanelColour) {
  Scenario sc;
  gShell.BarColour = 0;
  Settings().emissionMode = kPhone;
  gShell.TodayDate = "2026-12-22";
  sc.fake.keyboard.Push({key::kEnter});
  sc.RunPart([] { EditDate(); });
  // In phone the cleared line keeps background 1 although BarColour is 0; the CW cases above
  // expect 0 in the same cell.
  EXPECT_EQ(sc.Bg(60, 21), 1);
}

}  // namespace

namespace {

constexpr std::uint8_t kBs = key::kBackspace, kEnter = key::kEnter, kEsc = key::kEsc;

TEST(EditSpeed, TypedFiguresSelectTheStepLabelledSo) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int step;
  };
  // A digit goes in at the cursor and the field is cut to two figures: from 28, a 3 gives 32, the
  // Backspace is ignored, and a 6 gives 36, step 10. Odd figures go down to the even one below, so
  // 31 selects 30 (step 13) and 7 selects 6 (step 25). A figure without a step, such as 50 or 72,
  // leaves step 14 in force.
  const Case cases[] = {
      {"44 over 28", {'4', '4', kEnter}, 6},
      {"7 alone is made even", {0, key::kDel, 0, key::kDel, '7', kEnter}, 25},
      {"7 in front of 28 is 72, beyond 54", {'7', kEnter}, 14},
      {"50 has no step", {'5', '0', kEnter}, 14},
      {"31 is 30", {'3', '1', kEnter}, 13},
      {"99 tries 54", {'9', '9', kEnter}, 14},
      {"0 is raised to 6", {0, key::kDel, 0, key::kDel, '0', kEnter}, 25},
      {"Del leaves 8, a 0 in front makes 08", {0, key::kDel, '0', kEnter}, 24},
      {"emptied then Esc puts the label back", {0, key::kDel, 0, key::kDel, kEsc}, 14},
      {"emptied then Enter keeps the speed", {0, key::kDel, 0, key::kDel, kEnter}, 14},
      {"Backspace only after the second place", {'3', kBs, '6', kEnter}, 10},
      {"Backspace at the end, then a digit", {0, key::kEnd, '4', kBs, '6', kEnter}, 15},
      {"Alt+S ends like Enter", {'2', '0', 0, key::kAltS}, 18},
      {"Right, then a digit replaces the second figure", {0, key::kRight, '4', 0, key::kHome, '1', kEsc}, 22},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().speedIndex = 14;
    sc.fake.keyboard.Push(c.keys);
    sc.RunPart([] { EditSpeed(); });
    EXPECT_EQ(Settings().speedIndex, c.step) << c.name;
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.name;
    // The label is taken from the step now in force, so a refused or emptied entry must also have
    // put the old figure back on the screen.
    EXPECT_EQ(sc.Text(74, 22, 7), PadRight(std::string(SpeedLabels[static_cast<std::size_t>(c.step)]) + " WpM", 7))
        << c.name;
  }
}

TEST(EditSpeed, ShowsTheFigureInWhiteWhileTyping) {
  Scenario sc;
  gShell.BarColour = 0;
  Settings().speedIndex = 14;
  Screen().Window(74, 22, 80, 22);
  Screen().Write("28 WpM");
  sc.fake.keyboard.Push({'4'});
  sc.RunPart([] { EditSpeed(); });  // waits for more keys
  // The 4 goes in front of 28, the 2 moves right and the 8 drops out; the cursor then waits on the
  // second figure, column 75.
  EXPECT_EQ(sc.Text(74, 22, 7), "42 WpM ");
  EXPECT_EQ(sc.Fg(74, 22), 15);
  EXPECT_EQ(Screen().CursorCol(), 75);
}

TEST(EditCutLetter, TakesOnlyTheLettersOfItsDigit) {
  struct Case {
    int digit;
    std::vector<std::uint8_t> keys;
    char zero, one, nine;
  };
  // The digits start as T, 1 and 9. A lower-case letter is stored as a capital, a letter of
  // another digit is ignored (for digit 1, a then n leaves A), and the digit itself may be chosen
  // to send it uncut. Of several accepted keys the last one counts.
  const Case cases[] = {
      {0, {'o', kEnter}, 'O', '1', '9'},
      {0, {'x', '1', 0, key::kEnd, kEsc}, 'T', '1', '9'},  // End's second code is "O"
      {0, {'0', kEsc}, '0', '1', '9'},
      {1, {'a', 'n', kEnter}, 'T', 'A', '9'},
      {9, {'n', 't', kEnter}, 'T', '1', 'N'},
      {9, {'N', '9', kEnter}, 'T', '1', '9'},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    sc.fake.keyboard.Push(c.keys);
    const int digit = c.digit;
    sc.RunPart([digit] { EditCutLetter(digit); });
    EXPECT_EQ(Settings().cutZero, c.zero) << c.digit;
    EXPECT_EQ(Settings().cutOne, c.one) << c.digit;
    EXPECT_EQ(Settings().cutNine, c.nine) << c.digit;
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.digit;
    EXPECT_EQ(sc.Text(57, 21, 24), std::string(24, ' ')) << c.digit;
  }
}

TEST(EditCutLetter, ShowsTheLetterBetweenTheQuotes) {
  Scenario sc;
  gShell.BarColour = 0;
  sc.fake.keyboard.Push({'o'});
  sc.RunPart([] { EditCutLetter(0); });  // waits for more keys
  EXPECT_EQ(sc.Text(57, 21, 24), " Send \"0\" as \"O\" (+Esc) ");
  // Column 71 is the letter between the second pair of quotes, 14 columns after the panel's start
  // at 57.
  EXPECT_EQ(sc.Fg(71, 21), 15);
  EXPECT_EQ(sc.Bg(71, 21), 0);

  Scenario one;
  gShell.BarColour = 0;
  one.RunPart([] { EditCutLetter(1); });
  EXPECT_EQ(one.Text(57, 21, 24), " Send \"1\" as \"1\" (+Esc) ");
}

TEST(EditCutLetter, TheHalfBaudNoticeStaysWhereTheStarKeyClearsIt) {
  Scenario sc;
  gShell.BarColour = 0;
  gKeyer.HalfBaudOn = true;
  sc.fake.keyboard.Push({kEnter});
  sc.RunPart([] { EditCutLetter(9); });
  // With half-baud sending on, closing the panel puts the notice back instead of blanks. Its text
  // begins at column 60, the same place as after the PTT panel.
  EXPECT_EQ(sc.Text(57, 21, 24), "   Half-baud sending    ");
  EXPECT_EQ(sc.Fg(60, 21), 7);
}

}  // namespace

namespace {

TEST(KeyerPanelsScenario, AltSFromTheEntryLineSetsTheSpeedAndGivesTheCursorBack) {
  MainScreen m;
  // The panel opens in the middle of a call. The last "a" shows whether the entry line got its
  // cursor back, as it has to join the "ua3" typed before.
  m.sc.Type("ua3").Alt('s').Type("44\r").Type("a");
  m.Run();
  EXPECT_EQ(Settings().speedIndex, 6);
  EXPECT_EQ(m.sc.Text(74, 22, 7), "44 WpM ");
  // The key after the panel went into the call field again.
  EXPECT_EQ(gQso.CallField, "UA3A");
  EXPECT_EQ(Screen().CursorCol(), 24);
  EXPECT_EQ(Screen().CursorRow(), 21);
}

TEST(KeyerPanelsScenario, AltZeroThenOSetsTheLetterForZero) {
  MainScreen m;
  m.sc.Ext(key::kAlt0).Type("o\r");
  m.Run();
  EXPECT_EQ(Settings().cutZero, 'O');
  EXPECT_EQ(m.sc.Text(57, 21, 24), std::string(24, ' '));
  // The exchange "#" sends now carries the letter O for every zero.
  Settings().sentExchange = "100KO85";
  gQso.CallField = "UA3ABC";
  // Both zeros become O, while the 1 stays because only the letter for zero was changed.
  EXPECT_EQ(CutExchange(), "1OOKO85");
}

}  // namespace

namespace {

TEST(EditPttDelay, RefusesMoreThan500AndScalesTheAcceptedDelay) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int ms;
    std::uint32_t units;  // at calibration 125
    bool closed;
  };
  // Two Dels empty the starting "40", so the digits that follow stand alone instead of going in
  // front of it.
  const std::vector<std::uint8_t> cleared = {0, key::kDel, 0, key::kDel};
  auto after = [&](std::vector<std::uint8_t> keys) {
    std::vector<std::uint8_t> all = cleared;
    all.insert(all.end(), keys.begin(), keys.end());
    return all;
  };
  // The units are the milliseconds times the calibration over 100, cut to a whole number: 50 * 125
  // / 100 = 62.5 gives 62, and 7 gives 8. The field holds three digits: 405 drops a further 6, and
  // 420 drops the 1 typed at its end. Enter keeps the panel open above 500, but Alt+L closes it
  // and leaves the old 40 in force.
  const Case cases[] = {
      {"501 stays open", after({'5', '0', '1', kEnter}), 40, 50, false},
      {"501, Backspace to 50", after({'5', '0', '1', kEnter, kBs, kEnter}), 50, 62, true},
      {"500 is the most", after({'5', '0', '0', kEnter}), 500, 625, true},
      {"empty is 0", after({kEnter}), 0, 0, true},
      {"Alt+L takes a valid delay", after({'7', 0, key::kAltL}), 7, 8, true},
      {"Alt+L leaves 999 unaccepted", after({'9', '9', '9', 0, key::kAltL}), 40, 50, true},
      {"a digit in front", {'1', kEnter}, 140, 175, true},
      {"a fourth digit is dropped", {0, key::kEnd, '5', '6', kEnter}, 405, 506, true},
      {"Backspace at the start does nothing", {kBs, 0, key::kRight, kBs, kEnter}, 0, 0, true},
      {"Left, Right and Home", {0, key::kEnd, 0, key::kLeft, '2', 0, key::kHome, 0, key::kRight, 0, key::kRight,
                                0, key::kRight, 0, key::kRight, '1', kEnter}, 420, 525, true},
      {"Esc does nothing", {kEsc, kEsc, '3', kEnter}, 340, 425, true},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().emissionMode = kCw;
    Settings().calibration = 125;
    Settings().pttDelayMs = 40;
    // Works out the units for the starting 40 ms, 50 at this calibration. The case that stays open
    // at 501 must still find that value afterwards.
    ScaleTimings();
    sc.fake.keyboard.Push(c.keys);
    sc.RunPart([] { EditPttDelay(); });
    EXPECT_EQ(Settings().pttDelayMs, c.ms) << c.name;
    EXPECT_EQ(gKeyer.PttDelayUnits, c.units) << c.name;
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.name;
    // A closed panel leaves 21 blanks; the one case still open must show the refused 501.
    EXPECT_EQ(sc.Text(60, 21, 21), c.closed ? std::string(21, ' ') : "PTT delay = 501 Ms   ") << c.name;
  }
}

TEST(EditPttDelay, ThePanelAndTheHalfBaudNoticeAfterIt) {
  Scenario sc;
  gShell.BarColour = 0;
  sc.RunPart([] { EditPttDelay(); });
  EXPECT_EQ(sc.Text(60, 21, 21), "PTT delay = 40  Ms   ");
  EXPECT_EQ(sc.Fg(60, 21), 15);
  EXPECT_EQ(sc.Bg(60, 21), 0);
  // "PTT delay = " is twelve characters from column 60, so the cursor waits on the first digit, in
  // front of the old value.
  EXPECT_EQ(Screen().CursorCol(), 72);

  Scenario after;
  gShell.BarColour = 0;
  gKeyer.HalfBaudOn = true;
  after.fake.keyboard.Push({kEnter});
  after.RunPart([] { EditPttDelay(); });
  EXPECT_EQ(after.Text(60, 21, 21), "Half-baud sending    ");
  EXPECT_EQ(after.Fg(60, 21), 7);
}

TEST(EditAutoCqPause, TakesOneDigitFrom1To9) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int seconds;
    std::uint32_t units;  // at calibration 98
  };
  // The units are the seconds times the calibration over 10, cut to a whole number: 2 * 98 / 10 =
  // 19.6 gives 19, and 7 gives 68. A digit replaces the one before it, so 9 then 1 leaves 1, and a
  // refused 0 leaves the starting 2.
  const Case cases[] = {
      {"0 is refused", {'0', kEnter}, 2, 19},
      {"5 then Esc", {'5', kEsc}, 5, 49},
      {"the last digit counts", {'9', '1', kEnter}, 1, 9},
      {"Alt+A ends at once", {'7', 0, key::kAltA}, 7, 68},
      {"Alt+X only ends the panel", {'3', 0, key::kAltX}, 3, 29},
      {"other keys do nothing", {'x', kBs, 0, key::kDel, '4', kEnter}, 4, 39},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().calibration = 98;
    sc.fake.keyboard.Push(c.keys);
    const RunResult r = sc.RunPart([] { EditAutoCqPause(); });
    // Alt+X must close only the panel here and not end the program.
    EXPECT_FALSE(r.exited) << c.name;
    EXPECT_EQ(gKeyer.AutoCqPauseSec, c.seconds) << c.name;
    EXPECT_EQ(gKeyer.AutoCqStepUnits, c.units) << c.name;
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.name;
    EXPECT_EQ(sc.Text(57, 21, 24), std::string(24, ' ')) << c.name;
  }
}

TEST(EditAutoCqPause, ShowsThePanelWhileOpen) {
  Scenario sc;
  gShell.BarColour = 0;
  sc.fake.keyboard.Push({'0', '6'});
  sc.RunPart([] { EditAutoCqPause(); });
  // The 0 was ignored and the 6 is shown, but the pause itself changes only when the panel is
  // closed.
  EXPECT_EQ(sc.Text(57, 21, 24), "AUTO-CQ pause = 6 Sec   ");
  EXPECT_EQ(sc.Fg(73, 21), 15);
  EXPECT_EQ(gKeyer.AutoCqPauseSec, 2);  // not yet taken
}

}  // namespace
