#include "log/log_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/entry_line.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/cabrillo_header.h"
#include "logfile/log_rewrite.h"
#include "logfile/log_test_support.h"
#include "logfile/logfile_data.h"
#include "scoring/scoring_data.h"
#include "shell/key_map.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

using logtest::LogContact;
using logtest::QsoLines;

// --- the keys ------------------------------------------------------------------

// The edit line of a contact on 14 MHz, CW, 12:00 with UA3AAA.
const std::string kLine = "14  CW 12:00    UA3AAA     001KO85  001KO86 ";

// Columns count from 1, so column 17 is the U of UA3AAA. The extended flag tells two kinds of key
// apart, as with Ctrl+Y, which is code 25 without it, and Alt+Y, which has it.
struct KeyCase {
  const char* name;
  int col;
  bool extended;
  std::uint8_t code;
  int wantCol;
  std::string wantLine;  // kLine when the key leaves the line alone
};

// Most characters are inserted and push the rest to the right: 7 at column 1 turns "14  CW" into
// "714  CW". The dot in the band and the letters of the mode overwrite instead: a dot at 2 gives
// "1.  CW" and P at 5 gives "PW".
TEST(LogEditorKeys, CursorAndTyping) {
  constexpr std::uint8_t kBkSp = key::kBackspace, kCtrlY = 25;
  // Ctrl+Y leaves 37 blanks and Alt+Y an empty line. Neither holds a call, and a line without one
  // deletes its contact when it is stored.
  const std::string blank37(37, ' ');
  // Left and Right stop in the band (1 to 3), the mode (5 and 6), the hour (8 and 9), the minute
  // (11 and 12) and from the call at 17 onwards. Left from 17 therefore lands on 12, and Right
  // from 12 on 17.
  const std::vector<KeyCase> cases = {
      // Left skips the separators and the blanks before the call.
      {"Left at 1", 1, true, key::kLeft, 1, kLine},
      {"Left at 2", 2, true, key::kLeft, 1, kLine},
      {"Left at 5", 5, true, key::kLeft, 3, kLine},
      {"Left at 8", 8, true, key::kLeft, 6, kLine},
      {"Left at 11", 11, true, key::kLeft, 9, kLine},
      {"Left at 13", 13, true, key::kLeft, 12, kLine},
      {"Left at 17", 17, true, key::kLeft, 12, kLine},
      {"Left at 18", 18, true, key::kLeft, 17, kLine},
      {"Right at 3", 3, true, key::kRight, 5, kLine},
      {"Right at 6", 6, true, key::kRight, 8, kLine},
      {"Right at 9", 9, true, key::kRight, 11, kLine},
      {"Right at 12", 12, true, key::kRight, 17, kLine},
      {"Right at 16", 16, true, key::kRight, 17, kLine},
      {"Right at 20", 20, true, key::kRight, 21, kLine},
      {"Right at 46", 46, true, key::kRight, 46, kLine},
      {"Home", 30, true, key::kHome, 1, kLine},
      {"End", 3, true, key::kEnd, 44, kLine},
      // BkSp moves like Left in the fixed columns, deletes in the call and
      // the exchanges.
      {"BkSp at 1", 1, false, kBkSp, 1, kLine},
      {"BkSp at 5", 5, false, kBkSp, 3, kLine},
      {"BkSp at 16", 16, false, kBkSp, 15, kLine},
      {"BkSp at 17", 17, false, kBkSp, 12, kLine},
      {"BkSp at 18", 18, false, kBkSp, 17, "14  CW 12:00    A3AAA     001KO85  001KO86 "},
      {"Del at 1", 1, true, key::kDel, 1, "4  CW 12:00    UA3AAA     001KO85  001KO86 "},
      {"Space at 3", 3, false, ' ', 5, kLine},
      {"Space at 11", 11, false, ' ', 12, kLine},
      {"Space at 12", 12, false, ' ', 17, kLine},
      {"Space at 17", 17, false, ' ', 18, kLine},
      {"Space at 19", 19, false, ' ', 20, "14  CW 12:00    UA 3AAA     001KO85  001KO86 "},
      // Typing: each character only where it belongs.
      {"dot at 2", 2, false, '.', 3, "1.  CW 12:00    UA3AAA     001KO85  001KO86 "},
      {"dot at 3", 3, false, '.', 3, kLine},
      {"slash at 17", 17, false, '/', 17, kLine},
      {"slash at 23", 23, false, '/', 24, "14  CW 12:00    UA3AAA/     001KO85  001KO86 "},
      {"slash at 28", 28, false, '/', 28, kLine},
      {"digit at 1", 1, false, '7', 2, "714  CW 12:00    UA3AAA     001KO85  001KO86 "},
      {"? at 44", 44, false, '?', 45, "14  CW 12:00    UA3AAA     001KO85  001KO86? "},
      {"digit at 45", 45, false, '5', 45, kLine},
      {"colon at 10", 10, false, ':', 11, "14  CW 12::00    UA3AAA     001KO85  001KO86 "},
      {"colon at 11", 11, false, ':', 11, kLine},
      {"P at 5", 5, false, 'P', 6, "14  PW 12:00    UA3AAA     001KO85  001KO86 "},
      {"H at 6", 6, false, 'H', 8, "14  CH 12:00    UA3AAA     001KO85  001KO86 "},
      {"X at 5", 5, false, 'X', 5, kLine},
      {"letter at 12", 12, false, 'Q', 12, kLine},
      {"letter at 17", 17, false, 'R', 18, "14  CW 12:00    RUA3AAA     001KO85  001KO86 "},
      {"letter at 40", 40, false, 'R', 41, "14  CW 12:00    UA3AAA     001KO85  001RKO86 "},
      {"Ctrl+Y", 20, false, kCtrlY, 20, blank37},
      {"Alt+Y", 20, true, key::kAltY, 20, ""},
  };
  Scenario sc;
  gQso.QsoCount = 3;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogEditor e;
    // The contact under the cursor is number top + row, here -3 + 6 = 3, the newest of three. On
    // the last page top is the count minus 6, which is negative for a short log and keeps the
    // newest contact on the bottom row.
    e.top = -3;
    e.row = 6;
    e.col = c.col;
    e.line = kLine;
    LogEditorKey(e, c.extended, c.code);
    EXPECT_EQ(e.col, c.wantCol);
    EXPECT_EQ(e.line, c.wantLine);
    // The table has no column for lineChanged; it is derived from whether the line is expected to
    // differ. A key refused at its column, such as X at 5, must not set the flag.
    const bool moveOnly = c.wantLine == kLine && std::string(c.name).rfind("Del", 0) != 0;
    EXPECT_EQ(e.lineChanged, !moveOnly);
    EXPECT_FALSE(e.done);
    EXPECT_EQ(e.top, -3);
    EXPECT_EQ(e.row, 6);
  }
  // "CW" becomes "PH" letter by letter, and then the cursor is on the hour.
  LogEditor e;
  e.col = 5;
  e.line = kLine;
  LogEditorKey(e, false, 'P');
  // P has moved the cursor to column 6. H overwrites the W there and then skips the blank at 7.
  LogEditorKey(e, false, 'H');
  EXPECT_EQ(e.line.substr(4, 2), "PH");
  EXPECT_EQ(e.col, 8);
  // Insertions end at 70 characters.
  e.line = std::string(70, 'X');
  e.col = 20;
  // A full line still takes the character at column 20, which is index 19, and the X at its end is
  // pushed out.
  LogEditorKey(e, false, '1');
  EXPECT_EQ(e.line.size(), kEditLineMax);
  EXPECT_EQ(e.line.substr(18, 3), "X1X");
}

// wantMovedUp is true only when Up reaches an older contact, whether the row moves or the list
// scrolls. Up on the first contact and the page keys leave it false.
struct MoveCase {
  const char* name;
  int count, top, row;
  bool extended;
  std::uint8_t code;
  int wantTop, wantRow;
  bool wantDone, wantMovedUp;
};

TEST(LogEditorKeys, RowsAndPages) {
  // PgUp goes back seven contacts (top 10 to 3) but not below 1, and PgDn goes on by six (3 to 9).
  // With 20 contacts the last page has top 20 - 6 = 14, so PgDn from 9 gives 14 and not 15.
  const std::vector<MoveCase> cases = {
      {"Up from the newest", 3, -3, 6, true, key::kUp, -3, 5, false, true},
      {"Up stops at the first contact", 3, -3, 4, true, key::kUp, -3, 4, false, false},
      {"Up on the top row scrolls", 20, 5, 0, true, key::kUp, 4, 0, false, true},
      {"Down", 20, 5, 3, true, key::kDown, 5, 4, false, false},
      {"Down on the bottom row scrolls", 20, 5, 6, true, key::kDown, 6, 6, false, false},
      {"Down on the newest leaves", 20, 14, 6, true, key::kDown, 14, 6, true, false},
      {"PgUp", 20, 10, 2, true, key::kPgUp, 3, 2, false, false},
      {"PgUp not below 1", 20, 5, 2, true, key::kPgUp, 1, 2, false, false},
      {"PgUp on a short log", 6, 0, 6, true, key::kPgUp, 0, 6, false, false},
      {"PgDn", 20, 3, 2, true, key::kPgDn, 9, 2, false, false},
      // Six further would pass the newest contact: the last page instead.
      {"PgDn near the end", 20, 9, 2, true, key::kPgDn, 14, 2, false, false},
      {"Ctrl+End", 20, 3, 2, true, key::kCtrlEnd, 14, 6, false, false},
      {"Ctrl+PgDn on a short log", 3, -3, 4, true, key::kCtrlPgDn, -3, 6, false, false},
      {"Ctrl+Home", 20, 10, 4, true, key::kCtrlHome, 1, 0, false, false},
      {"Ctrl+PgUp", 20, 10, 4, true, key::kCtrlPgUp, 1, 0, false, false},
      // With six contacts the first is on row 1.
      {"Ctrl+Home with six", 6, 0, 6, true, key::kCtrlHome, 0, 1, false, false},
      {"Ctrl+Home on a short log", 3, -3, 6, true, key::kCtrlHome, -3, 6, false, false},
      {"Enter", 20, 5, 3, false, key::kEnter, 5, 3, true, false},
      {"Esc", 20, 5, 3, false, key::kEsc, 5, 3, true, false},
      {"Alt+E", 20, 5, 3, true, key::kAltE, 5, 3, true, false},
      {"Alt+X", 20, 5, 3, true, key::kAltX, 5, 3, true, false},
      {"another key", 20, 5, 3, true, key::kF1, 5, 3, false, false},
  };
  Scenario sc;
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    gQso.QsoCount = c.count;
    LogEditor e;
    e.top = c.top;
    e.row = c.row;
    e.col = 17;
    e.line = kLine;
    LogEditorKey(e, c.extended, c.code);
    EXPECT_EQ(e.top, c.wantTop);
    EXPECT_EQ(e.row, c.wantRow);
    EXPECT_EQ(e.done, c.wantDone);
    EXPECT_EQ(e.movedUp, c.wantMovedUp);
    // Moving between rows or leaving the editor must not mark an untouched line as changed.
    EXPECT_FALSE(e.lineChanged);
  }
}

// --- storing a line ----------------------------------------------------------

TEST(LogEditorStore, WordsAndZeros) {
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"", "000000  "},       {"5", "000005  "},      {"15", "001005  "},     {"123", "001023  "},
      {"1234", "012034  "},   {"12345", "012345  "},  {"123456", "123456  "}, {"001KO85", "001KO85 "},
      {"123456789", "12345678"},
  };
  for (const auto& [word, want] : sent) EXPECT_EQ(ZeroFilledSent(word), want) << word;

  std::string line = "  14  CW  12:00 UA3ABCDEFGHIJ X";
  EXPECT_EQ(NextWord(line), "14");
  EXPECT_EQ(NextWord(line), "CW");
  EXPECT_EQ(NextWord(line), "12:00");
  // A word longer than 10 is cut, and goes as a whole.
  EXPECT_EQ(NextWord(line), "UA3ABCDEFG");
  EXPECT_EQ(NextWord(line), "X");
  EXPECT_EQ(NextWord(line), "");
  EXPECT_EQ(line, "");
}

// What an edited line becomes: the contact's new columns 11-45, a deletion,
// or a refusal with its notice, the record then left as it was.
TEST(LogEditorStore, AnEditedLineIsStoredDeletedOrRefused) {
  constexpr LineStore kStored = LineStore::kStored, kDeleted = LineStore::kDeleted, kRefused = LineStore::kRefused;
  struct Case {
    const char* line;
    LineStore want;
    const char* columns;  // stored: columns 11-45; refused: the notice
  };
  const std::vector<Case> cases = {
      // Shifted fields are found by words; the sent word gets its zeros.
      {"7 PH 13:05  RA3ZZZ 15   4LO02", kStored, "7  PH1305RA3ZZZ    001005  4LO02   "},
      {"00  CW 23:59    UA3AAA     106KO85  001KO86 ", kStored, "00 CW2359UA3AAA    106KO85 001KO86 "},
      {"1.8 PH 00:00    UA3AAA     106KO85", kStored, "1.8PH0000UA3AAA    106KO85         "},
      // An erased call deletes the contact whatever the sent serial: the
      // exchanges never move up into the call.
      {"14  CW 12:00               106KO85  001KO86 ", kDeleted, ""},
      {"14  CW 12:00    106KO85  001KO86", kDeleted, ""},
      {"14  CW 12:00               023KO85  001KO86 ", kDeleted, ""},
      {"14  CW 12:00    1234KO85", kDeleted, ""},
      {"14  CW 12:00", kDeleted, ""},
      {"", kDeleted, ""},
      {"                                     ", kDeleted, ""},
      // Band, mode and time words the log cannot carry.
      {"17  CW 12:00    UA3AAA     106KO85  001KO86 ", kRefused, "BAND?"},
      {"1.5 CW 12:00    UA3AAA     106KO85  001KO86 ", kRefused, "BAND?"},
      {"14  CH 12:00    UA3AAA     106KO85  001KO86 ", kRefused, "MODE?"},
      {"14  CW 1:14    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 112:30    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 184    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 18:4    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 24:00    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 12:60    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      {"14  CW 12::00    UA3AAA     106KO85  001KO86 ", kRefused, "TIME?"},
      // A mangled time with the call erased is refused, not deleted.
      {"14  CW 1:00               106KO85  001KO86 ", kRefused, "TIME?"},
      // A blank typed into a field splits it: the words after it would move.
      {"14  CW 12:00    UA 3AAA     106KO85  001KO86 ", kRefused, "LINE?"},
      {"14  CW 12:00    123        106KO85  001KO86 ", kRefused, "CALL?"},
      // One exchange left is the sent one, the received erased (above); but
      // the received one as logged would move into the sent.
      {"14  CW 12:00    UA3AAA       001KO86 ", kRefused, "EXCH?"},
  };
  Scenario sc;
  const std::string record = "2026-12-2214 CW1200UA3AAA    106KO85 001KO86 31KO";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gQso.QsoLog.clear();
    gQso.QsoCount = 0;
    AppendRecordText(record);
    AppendRecordText("2026-12-2214 CW1201UA3BBB    107KO85 002KO93 35KO");
    std::string notice;
    EXPECT_EQ(StoreEditedLine(1, c.line, &notice), c.want);
    if (c.want == kStored) {
      EXPECT_EQ(QsoRecordAt(1), record.substr(0, 10) + c.columns + "31KO");
    }
    if (c.want == kDeleted) {
      ASSERT_EQ(gQso.QsoCount, 1);
      EXPECT_EQ(RecordColumn(QsoRecordAt(1), kCall), "UA3BBB    ");
      // Alt+U brings it back.
      EXPECT_EQ(gQso.UndeleteBuffer, record);
    }
    if (c.want == kRefused) {
      EXPECT_EQ(notice, c.columns);
      EXPECT_EQ(QsoRecordAt(1), record);
      EXPECT_EQ(gQso.QsoCount, 2);
    }
  }
}

// --- the editor on a log -----------------------------------------------------

class LogEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logtest::SetUpStation();
    logtest::StartWith(files(), nullptr);
    // Far more room than these tests use. The undelete test lowers it to the present count to make
    // the log full and then puts 4000 back.
    gQso.QsoCapacity = 4000;
  }
  FakeFileSystem& files() { return sc.fake.files; }
  // A log that does not exist reads as this text and fails a comparison visibly, where an empty
  // string could pass for an empty file.
  std::string Log() { return files().Get("RK3AWL.CBR").value_or("<missing>"); }
  // Band 4 is 14 MHz. The sent serials run from 001 to 003, so the next exchange is 004KO85.
  void ThreeContacts() {
    LogContact("UA3AAA", "1KO86", 4, "12", "01");
    LogContact("UA3BBB", "2KO93", 4, "12", "02");
    LogContact("UA3CCC", "3LO02", 4, "12", "03");
  }
  // The editor, opened with the cursor at the start of the call field.
  RunResult Edit() {
    gQso.ActiveField = 1;
    gQso.CursorPos = 1;
    return sc.RunPart([] { EditLog(); });
  }
  // The call comes back in its full ten columns, so the expected texts carry trailing blanks.
  std::string Call(int i) { return std::string(RecordColumn(QsoRecordAt(i), kCall)); }
  Scenario sc;
};

TEST_F(LogEditorTest, OpensOnTheNewestContactWithTheShortLogBelow) {
  ThreeContacts();
  // No keys: the editor waits with the list drawn.
  Edit();
  for (int row = 14; row <= 17; ++row) EXPECT_EQ(sc.Text(4, row, 51), std::string(51, ' ')) << row;
  EXPECT_EQ(sc.Text(4, 18, 22), "14  CW 12:01    UA3AAA");
  EXPECT_EQ(sc.Text(4, 20, 44), "14  CW 12:03    UA3CCC     003KO85  003LO02 ");
  // The bar and the list in the editor's colours; the cursor on the first
  // letter of the call.
  EXPECT_EQ(sc.Bg(3, 14), gShell.TextColour);
  EXPECT_EQ(sc.Bg(30, 16), gShell.TextColour);
  EXPECT_EQ(sc.Fg(4, 18), gShell.BarColour);
  // The edit line starts at screen column 4, so column 17 of the line is 4 + 17 - 1 = 20.
  EXPECT_EQ(Screen().CursorCol(), 20);
  EXPECT_EQ(Screen().CursorRow(), 20);
}

TEST_F(LogEditorTest, AnEditedCallIsRescoredWithTheWholeLog) {
  ThreeContacts();
  const std::string before = Log();
  // Up to UA3BBB, replace it by UA3AAA: a repeat on the band, no points.
  sc.Ext(key::kUp);
  for (int i = 0; i < 6; ++i) sc.Ext(key::kDel);
  sc.Type("ua3aaa\r");
  const RunResult r = Edit();
  ASSERT_FALSE(r.exited) << r.message;
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  EXPECT_EQ(Call(2), "UA3AAA    ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(2), kPoints), " -");
  const std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(55, 30), "UA3AAA        002KO93    -    ");
  EXPECT_EQ(files().Get("RK3AWL.BAK"), before);
  EXPECT_EQ(gScoring.BandStats[4].qsos, 3);
  // The bar is gone; the next serial number follows the last contact.
  EXPECT_EQ(sc.Bg(3, 14), gShell.PanelColour);
  EXPECT_EQ(Settings().sentExchange, "004KO85");
}

TEST_F(LogEditorTest, AnEditedBandMovesTheFieldBonus) {
  // Both contacts are in field KO, each the first there on its own band, so at first each brings a
  // bonus. Moved to 7 MHz, the earlier contact becomes the first in KO on that band, and the later
  // one has to lose its mark. This only comes out right if the contacts behind the edited one are
  // scored again as well.
  LogContact("UA3AAA", "1KO86", 4, "12", "01");  // 14 MHz, first in KO there
  LogContact("UA3BBB", "2KO87", 3, "12", "02");  // 7 MHz, first in KO there
  EXPECT_EQ(RecordColumn(QsoRecordAt(2), kNewField), "KO");
  // Up to the first contact, its band "14" replaced by "7".
  sc.Ext(key::kUp).Ext(key::kHome).Ext(key::kDel).Ext(key::kDel).Type("7\r");
  ASSERT_FALSE(Edit().exited);
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kBand), "7  ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kNewField), "KO");
  EXPECT_EQ(RecordColumn(QsoRecordAt(2), kNewField), "  ");
  EXPECT_EQ(gScoring.BandStats[3].qsos, 2);
  EXPECT_EQ(gScoring.BandStats[3].bonus, 120);
  EXPECT_EQ(gScoring.BandStats[4].qsos, 0);
  // No contact is left on 14 MHz, so its bonus has to go along with its count.
  EXPECT_EQ(gScoring.BandStats[4].bonus, 0);
  const std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 10), "QSO:  7000");
  EXPECT_EQ(lines[1].substr(78, 7), " 31    ");
}

TEST_F(LogEditorTest, BlankedLinesDeleteTheirContactsAndTheRowFollows) {
  ThreeContacts();
  LogContact("UA3DDD", "4KO91", 4, "12", "04");
  // UA3CCC blanked, then Up: the row moves with the contacts, so the second
  // Ctrl+Y blanks UA3BBB.
  sc.Ext(key::kUp).Type("\x19").Ext(key::kUp).Type("\x19\r");
  ASSERT_FALSE(Edit().exited);
  ASSERT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(Call(1), "UA3AAA    ");
  EXPECT_EQ(Call(2), "UA3DDD    ");
  std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("UA3DDD"), std::string::npos);

  // Ctrl+Y on the newest and Up, then Alt+Y on the one left and Down: the
  // log is the header alone.
  sc.Type("\x19").Ext(key::kUp).Alt('y').Ext(key::kDown);
  ASSERT_FALSE(Edit().exited);
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_EQ(Log(), LogHeaderText());
  // With no contact left the serial number starts again at 001.
  EXPECT_EQ(Settings().sentExchange, "001KO85");
}

// From serial 100 on the sent exchange no longer sorts before "1": an
// erased call must still delete the contact, and Alt+U bring it back to its
// place.
TEST_F(LogEditorTest, AnErasedCallDeletesTheContactAndAltUBringsItBack) {
  Settings().serialNumber = 105;
  StepSerial(0, false);
  ThreeContacts();
  const std::string log = Log();
  // Up to UA3BBB (sent 106KO85), its call deleted letter by letter.
  sc.Ext(key::kUp);
  for (int i = 0; i < 6; ++i) sc.Ext(key::kDel);
  sc.Type("\r");
  ASSERT_FALSE(Edit().exited);
  ASSERT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(Call(1), "UA3AAA    ");
  EXPECT_EQ(Call(2), "UA3CCC    ");
  std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(44, 7), "107KO85");
  EXPECT_EQ(Settings().sentExchange, "108KO85");

  UndeleteQso();
  ASSERT_EQ(gQso.QsoCount, 3);
  EXPECT_EQ(Call(2), "UA3BBB    ");
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Settings().sentExchange, "108KO85");
}

TEST_F(LogEditorTest, ALineThatCannotBeReadBackKeepsTheCursorUntilItIsMended) {
  ThreeContacts();
  const std::string log = Log();
  // Up to UA3BBB at 12:02; the second digit of the hour deleted, then Down
  // and Enter: both refused, the cursor stays on the line.
  sc.Ext(key::kUp).Ext(key::kLeft).Ext(key::kLeft).Ext(key::kLeft).Ext(key::kDel).Ext(key::kDown).Type("\r");
  ASSERT_FALSE(Edit().exited);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  EXPECT_EQ(sc.Text(4, 19, 20), "14  CW 1:02    UA3BB");
  EXPECT_EQ(sc.Text(49, 21, 6), "TIME? ");
  EXPECT_EQ(Screen().CursorRow(), 19);
  int beeps = 0;
  for (const auto& ev : sc.fake.speaker.events) beeps += ev.hz == 444;
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(QsoRecordAt(2).substr(15, 4), "1202");

  // Once the hour has two digits again the line is stored and Enter leaves.
  sc.fake.speaker.events.clear();
  sc.Ext(key::kUp).Ext(key::kLeft).Ext(key::kLeft).Ext(key::kLeft).Ext(key::kDel).Ext(key::kDown).Type("3\r");
  ASSERT_FALSE(Edit().exited);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  EXPECT_EQ(QsoRecordAt(2).substr(15, 4), "1302");
  EXPECT_EQ(QsoLines(Log())[1].substr(25, 4), "1302");
  EXPECT_EQ(sc.Text(49, 21, 6), "      ");
  beeps = 0;
  for (const auto& ev : sc.fake.speaker.events) beeps += ev.hz == 444;
  EXPECT_EQ(beeps, 1);
}

// Whatever the editor stores is written so that the next start reads back
// the same contacts: the same records, points and dupes included.
TEST_F(LogEditorTest, WhatTheEditorStoresIsReadBackTheSame) {
  LogContact("UA3AAA", "1KO86", 4, "18", "40");
  LogContact("UA3BBB", "2KO93", 4, "18", "41");
  LogContact("UA3AAA", "3KO86", 4, "18", "42");
  LogContact("UA3CCC", "4LO02", 3, "18", "43");
  for (const auto& [n, line] : std::vector<std::pair<int, std::string>>{
           {1, "14  CW 18:04    UA3AAA     001KO85  001KO86 "},
           {2, "00  PH 23:59    UA3BBB     2  "},
           {4, "7 CW 00:00  UA3CCC/P 15 004LO02"}}) {
    SCOPED_TRACE(line);
    ASSERT_EQ(StoreEditedLine(n, line), LineStore::kStored);
  }
  RewriteLog();
  const std::vector<std::string> records = gQso.QsoLog;
  ASSERT_EQ(RecordColumn(records[2], kPoints), " -");
  const std::string log = Log();

  ResetProgramState();
  Heap().Reset();
  logtest::SetUpStation();
  logtest::StartWith(files(), &log);
  EXPECT_EQ(gQso.QsoLog, records);
  EXPECT_EQ(Log(), log);
}

TEST_F(LogEditorTest, LeavingWithoutAChangeWritesNothing) {
  ThreeContacts();
  const std::string log = Log();
  sc.Ext(key::kUp).Ext(key::kLeft).Type("x").Ext(key::kDown).Ext(key::kDown);
  ASSERT_FALSE(Edit().exited);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(files().Exists("RK3AWL.BAK"));
}

TEST_F(LogEditorTest, DeleteLastThenUndeleteGivesTheSameLogAndSerial) {
  ThreeContacts();
  const std::string log = Log();
  const std::string sent = Settings().sentExchange;
  const std::int32_t bonus = gScoring.TotalBonus;
  DeleteLastQso();
  EXPECT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(QsoLines(Log()).size(), 2u);
  EXPECT_EQ(Settings().sentExchange, "003KO85");
  EXPECT_EQ(gScoring.BandStats[4].qsos, 2);
  UndeleteQso();
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Settings().sentExchange, sent);
  EXPECT_EQ(gScoring.TotalBonus, bonus);
  EXPECT_TRUE(gQso.UndeleteBuffer.empty());
  // A second undelete has nothing to bring back.
  files().Remove("RK3AWL.BAK");
  UndeleteQso();
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(files().Exists("RK3AWL.BAK"));
}

// The distance beside the QSO list is the last contact's after a delete,
// as after logging it; with no contact left it goes.
TEST_F(LogEditorTest, TheDistanceShownFollowsTheLastContact) {
  LogContact("UA3AAA", "1KO86", 4, "12", "01");
  const std::string first = sc.Text(56, 20, 25);
  LogContact("UA3BBB", "2LO02", 4, "12", "02");
  ASSERT_NE(sc.Text(56, 20, 25), first);
  DeleteLastQso();
  EXPECT_EQ(sc.Text(56, 20, 25), first);
  DeleteLastQso();
  EXPECT_EQ(sc.Text(56, 20, 25), std::string(25, ' '));
}

TEST_F(LogEditorTest, UndeleteWithoutRoomStillEmptiesTheBuffer) {
  struct Case {
    const char* name;
    bool heapFull;
  };
  // Two limits can stop an undelete: the number of contacts allowed and the heap. Each row makes
  // one of them run out and leaves the other alone.
  for (const Case c : {Case{"capacity", false}, Case{"heap", true}}) {
    SCOPED_TRACE(c.name);
    ThreeContacts();
    DeleteLastQso();
    const std::string log = Log();
    if (c.heapFull) {
      Heap().Allocate(Heap().LargestFreeBlock());
    } else {
      // Two contacts remain after the deletion, so a capacity of two leaves no room for the third.
      gQso.QsoCapacity = static_cast<std::uint16_t>(gQso.QsoCount);
    }
    UndeleteQso();
    EXPECT_EQ(gQso.QsoCount, 2);
    EXPECT_EQ(Log(), log);
    // The contact is not brought back, and its record is dropped all the same, so another undelete
    // has nothing to work on.
    EXPECT_TRUE(gQso.UndeleteBuffer.empty());
    // Undoes both kinds of shortage and then empties the log, since the next row adds its own
    // three contacts.
    Heap().Reset();
    gQso.QsoCapacity = 4000;
    while (gQso.QsoCount > 0) DeleteLastQso();
  }
}

TEST_F(LogEditorTest, AltYOnAnEmptyLogDoesNothing) {
  const std::string log = Log();
  gQso.UndeleteBuffer = "kept";
  sc.Alt('y');
  ASSERT_FALSE(sc.RunPart([] { HandleKey(); }).exited);
  EXPECT_EQ(gShell.LoopRequest, 0);
  EXPECT_EQ(gShell.LogRequest, 0);
  DeleteLastQso();
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(files().Exists("RK3AWL.BAK"));
  EXPECT_EQ(gQso.UndeleteBuffer, "kept");
}

TEST_F(LogEditorTest, ContactsOnlyInTheFileRefuseEveryEdit) {
  ThreeContacts();
  gLogFile.QsosNotInMemory = 1;
  const std::string log = Log();
  const std::vector<std::string> records = gQso.QsoLog;
  // Each refusal waits for a key after its message.
  sc.Type("xxx");
  ASSERT_FALSE(sc.RunPart([] { DeleteLastQso(); }).exited);
  EXPECT_NE(Screen().RowText(14).find("not in memory"), std::string::npos);
  EXPECT_EQ(sc.Bg(3, 14), gShell.PanelColour);
  ASSERT_FALSE(Edit().exited);
  gQso.UndeleteBuffer = records.back();
  ASSERT_FALSE(sc.RunPart([] { UndeleteQso(); }).exited);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  EXPECT_EQ(gQso.QsoLog, records);
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(files().Exists("RK3AWL.BAK"));
}

// The whole program: Alt+E opens the editor from the entry line, and the
// main loop redraws the list after the rewrite.
TEST(LogEditorScenario, AltEDeletesTheOnlyContactFromTheMainScreen) {
  Scenario sc;
  sc.fake.keyboard.SetIdleLimitMs(2000);
  sc.fake.files.Put("Tamrod.ini", "TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n");
  // The log starts with a single 7 MHz phone contact with serial 001, so deleting it must leave no
  // QSO line.
  sc.fake.files.Put("RA3ABC.CBR",
                    "START-OF-LOG: 2.0\r\nCALLSIGN: RA3ABC\r\nSECTION (QTH-loc): KO85\r\nQTH: Moscow\r\n"
                    "OP1: Ivan\r\nADDRESS: Lenina 1\r\n"
                    "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO85    UA3XYZ        001KO86   31  KO     111 km\r\n");
  // The keys before the pause are for the start of the program. Alt+E then opens the editor on the
  // only contact, Ctrl+Y (0x19) blanks it and the carriage return stores that.
  sc.Type(" \n\ny").Wait(500).Alt('e').Type("\x19\r");
  const RunResult r = sc.Run();
  ASSERT_FALSE(r.exited) << r.message;
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_TRUE(QsoLines(sc.fake.files.Get("RA3ABC.CBR").value_or("")).empty());
  EXPECT_EQ(sc.Text(4, 20, 51), std::string(51, ' '));
  EXPECT_EQ(sc.Bg(3, 20), gShell.PanelColour);
  // The deleted contact had serial 001, so that number is free to be sent again.
  EXPECT_EQ(Settings().sentExchange, "001KO85");
}

}  // namespace
