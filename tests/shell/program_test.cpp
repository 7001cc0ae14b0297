/*
 * Follows the program from its start to the first prompts, and checks the date forming and the
 * entry reset on their own. The start-up tests prepare a fake heap, files and keys and then call
 * Run, which comes back either because the program exited or because it is waiting for a key that
 * does not come; the exited flag tells the two apart. What was on the screen, in the speaker and
 * left in the keyboard shows how far it got.
 */
#include "shell/program.h"

#include <gtest/gtest.h>

#include "log/qso_data.h"
#include "platform/keys.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(StartUp, AboutBoxThenFreeMemoryScreen) {
  Scenario sc;
  // 400000 bytes give room for 5000 QSOs and the 140000 of a later test for 1750, which is 80
  // bytes a QSO in both.
  Heap().Reset(400000);
  const RunResult r = sc.Run();  // no keys: the program waits at the prompt
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(sc.Text(61, 3, 19), "║   ТАМРОД logger │");
  EXPECT_EQ(sc.Text(32, 19, 41), " Checking free memory...                 ");
  EXPECT_EQ(sc.Text(32, 20, 41), " 400 kB of free memory                   ");
  EXPECT_EQ(sc.Text(32, 21, 41), "for more than 5000 QSOs!                 ");
  EXPECT_EQ(sc.Text(32, 22, 41), "          OK ?                           ");
  EXPECT_EQ(sc.Text(32, 23, 41), "  Any key to continue                    ");
  EXPECT_EQ(sc.Text(32, 24, 41), "  or \"Alt+X\" to EXIT...                  ");
  EXPECT_EQ(sc.Fg(32, 19), 7);   // the heading in the text colour
  EXPECT_EQ(sc.Fg(33, 20), 15);  // the figures in white
  EXPECT_EQ(sc.Bg(33, 20), 1);
  EXPECT_EQ(gQso.QsoCapacity, 5000);
}

// The sound device is chosen before anything can sound, also where no port
// step follows (phone); a build without sound says so on the first screen.
TEST(StartUp, SoundDeviceAndABuildWithoutSound) {
  for (const bool built : {true, false}) {
    Scenario sc;
    sc.fake.files.Put("ports.ini", "SOUND=plughw:2\r\n");
    sc.fake.speaker.builtWithSound = built;
    EXPECT_FALSE(sc.Run().exited);
    EXPECT_EQ(sc.fake.speaker.device, "plughw:2");
    // The message is exactly 60 characters long, so the blank string covers the same cells.
    EXPECT_EQ(sc.Text(15, 6, 60), built ? std::string(60, ' ')
                                        : "Built without sound: the sidetone and the trainer are silent");
  }
}

TEST(StartUp, FreeMemoryLimitIs140000Bytes) {
  {
    Scenario sc;
    Heap().Reset(140000);
    sc.Type("q");
    const RunResult r = sc.Run();
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(gQso.QsoCapacity, 1750);
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u);
  }
  {
    Scenario sc;
    Heap().Reset(139999);
    sc.Type("q");
    const MonoNs start = sc.fake.clock.Now();
    const RunResult r = sc.Run();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    // The beep, then the two-second pause, then a restored screen.
    ASSERT_GE(sc.fake.speaker.events.size(), 2u);
    // The beep is the last event but one, hence the check above that there are at least two.
    EXPECT_EQ(sc.fake.speaker.events[sc.fake.speaker.events.size() - 2].hz, 444);
    // The two-second pause and at least 50 ms for the beep.
    EXPECT_GE(sc.fake.clock.Now() - start, 2050 * kNsPerMs);
    EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);  // the key was never read
    EXPECT_EQ(sc.Row(1), std::string(80, ' '));
    EXPECT_EQ(Screen().At(1, 1).attr, 0x07);
  }
}

TEST(StartUp, NotEnoughMemoryMessageStaysForTwoSeconds) {
  Scenario sc;
  Heap().Reset(139999);
  std::vector<std::string> seen;
  // The message is wiped when the program exits, so it has to be read while the pause is running.
  // Only a sleep of exactly 2000 ms is sampled, which leaves out the shorter one of the beep.
  sc.fake.clock.onSleep = [&](MonoNs from, MonoNs to) {
    if (to - from == 2000 * kNsPerMs) {
      for (int row = 19; row <= 23; ++row) seen.push_back(sc.Text(32, row, 24));
    }
  };
  const RunResult r = sc.Run();
  EXPECT_TRUE(r.exited);
  const std::vector<std::string> expected = {" Checking free memory...", "                        ",
                                             " Not enough free memory ", "    for operations!     ",
                                             "                        "};
  EXPECT_EQ(seen, expected);
}

TEST(StartUp, OnlyAltQAndAltXLeaveTheFreeMemoryScreen) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
    bool exits;
  };
  // A leading 0 marks an extended key, so plain q and x are different keys from Alt+Q and Alt+X.
  // After a key that does not exit, the program goes on until it finds no more keys, and the run
  // ends with the exited flag false.
  const Case cases[] = {
      {"q", {'q'}, false},       {"x", {'x'}, false},          {"Q", {'Q'}, false},
      {"Alt+Q", {0, 16}, true},  {"Alt+X", {0, 45}, true},     {"Alt+W", {0, 17}, false},
      {"Ctrl+C", {3}, false},    {"Ctrl+Break", {0, 0}, false}, {"Enter", {13}, false},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.fake.keyboard.Push(c.codes);
    const RunResult r = sc.Run();
    EXPECT_EQ(r.exited, c.exits) << c.name;
    if (c.exits) {
      EXPECT_EQ(r.code, 0) << c.name;
      EXPECT_EQ(sc.Row(20), std::string(80, ' ')) << c.name;
    }
  }
}

// WRITELOG on 14 MHz with a complete previous setup (settings file and log
// header), taken with Ctrl+Enter: the date prompt follows the main screen,
// and Alt+X there ends the program as at every start-up prompt.
TEST(StartUp, AltXLeavesTheWritelogDatePrompt) {
  // The round without Alt+X is the control: it proves that these keys really lead to the date
  // prompt, so the exit in the other round happens there and not earlier.
  for (const bool altX : {false, true}) {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", "TEST\r\nUA3AAA\r\n4127011\r\n001KO85\r\nT1414040100\r\n");
    sc.fake.files.Put("UA3AAA.CBR",
                      "START-OF-LOG: 2.0\r\nCALLSIGN: UA3AAA\r\nSECTION (QTH-loc): KO85\r\nQTH: Moscow\r\n"
                      "OP1: Ivan\r\nADDRESS: Lenina 1\r\n");
    // The "\n" is code 10, which is what Ctrl+Enter sends; Enter would be 13.
    sc.Wait(500).Type(" ").Wait(500).Type("\n\ny").Wait(1000);
    if (altX) sc.Ext(key::kAltX);
    const RunResult r = sc.Run();
    EXPECT_EQ(r.exited, altX);
    if (altX) {
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(sc.Row(21), std::string(80, ' '));
    } else {
      EXPECT_EQ(sc.Text(59, 21, 8), " Date : ");
    }
  }
}

TEST(FormDate, FormsTodaysDateAndMendsA19xxYear) {
  struct Case {
    CalendarDate date;
    const char* year;
    const char* today;
  };
  // A year in the 1900s is moved on by a hundred years, 1903 to 2003 and 1999 to 2099, in the year
  // text and the date alike. Month and day are filled up to two digits.
  const Case cases[] = {
      {{2026, 12, 22}, "2026", "2026-12-22"},
      {{2003, 1, 5}, "2003", "2003-01-05"},
      {{1903, 7, 9}, "2003", "2003-07-09"},
      {{1999, 10, 31}, "2099", "2099-10-31"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.fake.clock.SetStart(c.date, {10, 0, 0, 0});
    FormDate();
    EXPECT_EQ(gShell.YearText, c.year);
    EXPECT_EQ(gShell.TodayDate, c.today);
  }
}

TEST(MainLoop, FirstPassClearsTheEntryWithoutLogging) {
  Scenario sc;
  // A request of 3 is what a finished contact leaves behind, yet the first pass must not log it.
  // The values set here all differ from the ones expected afterwards, so a reset that was left out
  // would show.
  gShell.LoopRequest = 3;
  gQso.CallField = "UA3ABC";
  gQso.ExchangeField = "001KO85";
  gQso.ActiveField = 2;
  gQso.CursorPos = 4;
  gQso.CallEdited = false;
  PrepareEntry();
  EXPECT_EQ(gShell.LoopRequest, 0);
  EXPECT_TRUE(gQso.CallField.empty());
  EXPECT_TRUE(gQso.ExchangeField.empty());
  EXPECT_EQ(gQso.ActiveField, 1);
  EXPECT_EQ(gQso.CursorPos, 1);
  EXPECT_TRUE(gQso.CallEdited);
  EXPECT_EQ(gQso.QsoCount, 0);
}

}  // namespace
