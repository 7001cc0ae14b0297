#include "log/log_editor.h"

#include <algorithm>
#include <vector>

#include "log/dupe_check.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr int kRows = 7;
constexpr int kBottomRow = kRows - 1;
constexpr int kListTop = 14;
constexpr std::uint8_t kCtrlY = 25;
constexpr std::size_t kWordMax = 10;

// Columns of the edit line where the fields start: mode 5, hour 8, minute
// 11, call 17.
constexpr int kModeCol = 5, kCallCol = 17;

// The edit line is changed at 1-based columns; a column past its end is
// reached through blanks, so what is typed appears under the cursor.
void ReachColumn(std::string& line, int col) {
  if (static_cast<int>(line.size()) < col - 1) line.resize(static_cast<std::size_t>(col - 1), ' ');
}

void InsertAt(std::string& line, int col, char c) {
  ReachColumn(line, col);
  // The rest of the line shifts right; text pushed past column 44 is kept but not shown, and past
  // column 70 it is lost.
  line.insert(static_cast<std::size_t>(col - 1), 1, c);
  if (line.size() > kEditLineMax) line.resize(kEditLineMax);
}

void ReplaceAt(std::string& line, int col, char c) {
  // One column further than needed, so that the character replaced below exists.
  ReachColumn(line, col + 1);
  line[static_cast<std::size_t>(col - 1)] = c;
}

void DeleteAt(std::string& line, int col) {
  if (col >= 1 && col <= static_cast<int>(line.size())) line.erase(static_cast<std::size_t>(col - 1), 1);
}

// The edited row, columns 4 to 54, cleared: the contact will be deleted.
void ClearEditedRow(int row) {
  SelectWindow(4, row + kListTop, 54, row + kListTop);
  Screen().ClrScr();
}

// The window shows contacts of the log only: top + 6 never passes the
// newest contact and the edited row never lies above the oldest.
void KeepInLog(LogEditor& e) {
  const int count = gQso.QsoCount;
  if (count <= 0) return;
  // With 3 contacts top becomes -3, so they fill rows 4 to 6. Top is limited first because the
  // lowest row allowed depends on it.
  if (e.top > count - kBottomRow) e.top = count - kBottomRow;
  if (e.top + e.row < 1) e.row = 1 - e.top;
}

void MoveLeft(LogEditor& e) {
  int& col = e.col;
  if (col == 1) return;
  if (col == 5 || col == 8 || col == 11) {
    col -= 2;
  } else if (col >= 13 && col <= 17) {
    col = 12;
  } else {
    --col;
  }
}

void MoveRight(LogEditor& e) {
  int& col = e.col;
  if (col == 3 || col == 6 || col == 9) {
    col += 2;
  } else if (col >= 12 && col <= 16) {
    col = kCallCol;
  } else if (col >= 1 && col <= 45) {
    ++col;
  }
}

// Only from column 18 on is a character deleted; further left the cursor just steps back, so the
// fields before the call keep their columns.
void BackSpace(LogEditor& e) {
  int& col = e.col;
  if (col == 1) return;
  if (col == 5 || col == 8 || col == 11) {
    col -= 2;
  } else if (col >= 2 && col <= 16) {
    --col;
  } else if (col == kCallCol) {
    col = 12;
  } else {
    --col;
    DeleteAt(e.line, col);
    e.lineChanged = true;
  }
}

// A blank is inserted only from column 18 on. Before that it moves the cursor, since a blank there
// could split a word that StoreEditedLine reads.
void Blank(LogEditor& e) {
  int& col = e.col;
  if (col == 3 || col == 6 || col == 9) {
    col += 2;
  } else if ((col >= 1 && col <= 11) || col == kCallCol) {
    ++col;
  } else if (col >= 12 && col <= 16) {
    col = kCallCol;
  } else if (col >= 18 && col <= 45) {
    InsertAt(e.line, col, ' ');
    ++col;
    e.lineChanged = true;
  }
}

void Insert(LogEditor& e, char c) {
  InsertAt(e.line, e.col, c);
  ++e.col;
  e.lineChanged = true;
}

void Letter(LogEditor& e, char c) {
  int& col = e.col;
  if (col == kModeCol || col == kModeCol + 1) {
    // The mode: CW or PH, overwritten letter by letter.
    if (c == 'C' || c == 'H' || c == 'P' || c == 'W') {
      ReplaceAt(e.line, col, c);
      // From the second letter the cursor skips the gap and lands on the hour.
      col = col == kModeCol ? kModeCol + 1 : 8;
      e.lineChanged = true;
    }
  } else if (col >= kCallCol && col <= 44) {
    Insert(e, c);
  }
}

void EndOfText(LogEditor& e) {
  const std::size_t shown = std::min(e.line.size(), kEditLineShown);
  std::size_t last = shown;
  while (last > 0 && e.line[last - 1] == ' ') --last;
  e.col = static_cast<int>(last) + 1;
}

void ExtendedKey(LogEditor& e, std::uint8_t scan) {
  const int count = gQso.QsoCount;
  switch (scan) {
    case key::kAltE:
    case key::kAltX:
      e.done = true;
      break;
    case key::kUp:
      if (e.top + e.row > 1) {
        if (e.row > 0) {
          --e.row;
        } else {
          --e.top;
        }
        // EditLog needs this if the row just left is deleted: contacts below it get a lower
        // number, those above keep theirs.
        e.movedUp = true;
      }
      break;
    case key::kDown:
      // KeepInLog holds top at count - 6 or less, so a row further down still has a contact.
      if (e.row < kBottomRow) {
        ++e.row;
      } else if (e.top + kBottomRow < count) {
        ++e.top;
      } else {
        e.done = true;
      }
      break;
    case key::kPgUp:
      if (count > kBottomRow) e.top = std::max(e.top - kRows, 1);
      break;
    case key::kPgDn:
      // Six rows down keep one contact in view; near the end the last page is shown. With 20
      // contacts, top 3 becomes 9 and top 12 becomes 14.
      e.top = e.top + 10 < count ? e.top + kBottomRow : count - kBottomRow;
      break;
    case key::kCtrlEnd:
    case key::kCtrlPgDn:
      if (count >= kBottomRow) e.top = count - kBottomRow;
      e.row = kBottomRow;
      break;
    case key::kCtrlHome:
    case key::kCtrlPgUp:
      if (count >= kBottomRow) {
        e.top = 1;
        e.row = 0;
      }
      break;
    case key::kHome:
      e.col = 1;
      break;
    case key::kEnd:
      EndOfText(e);
      break;
    case key::kLeft:
      MoveLeft(e);
      break;
    case key::kRight:
      MoveRight(e);
      break;
    case key::kDel:
      DeleteAt(e.line, e.col);
      e.lineChanged = true;
      break;
    case key::kAltY:
      // Left empty, the line yields no callsign, which makes StoreEditedLine remove the contact.
      e.line.clear();
      ClearEditedRow(e.row);
      e.lineChanged = true;
      break;
    default:
      break;
  }
  // The keys above may overshoot: with 6 contacts Ctrl+Home sets top 1 and row 0, which become 0
  // and 1 here.
  KeepInLog(e);
}

void PlainKey(LogEditor& e, std::uint8_t code) {
  const int col = e.col;
  const char c = static_cast<char>(code);
  if (code == key::kEnter || code == key::kEsc) {
    e.done = true;
  } else if (code == key::kBackspace) {
    BackSpace(e);
  } else if (code == ' ') {
    Blank(e);
  } else if (code == kCtrlY) {
    e.line.assign(37, ' ');
    ClearEditedRow(e.row);
    e.lineChanged = true;
  } else if (c == '.') {
    if (col == 2) {
      ReplaceAt(e.line, col, '.');
      ++e.col;
      e.lineChanged = true;
    }
  } else if (c == '/') {
    if (col >= 18 && col <= 27) Insert(e, c);
  } else if (IsDecimalDigit(c) || c == '?') {
    if (col >= 1 && col <= 44) Insert(e, c);
  } else if (c == ':') {
    if (col == 10 || col == 13) Insert(e, c);
  } else if (IsCapitalLatin(c)) {
    Letter(e, c);
  }
}

// The list in the editor's colours, for the indices top .. top + 6.
void DrawEditorList(int top) {
  SelectWindow(4, kListTop, 54, kListTop + kBottomRow);
  TextScreen& s = Screen();
  s.ClrScr();
  for (int i = top; i <= top + kBottomRow; ++i) {
    if (i >= 1 && i <= gQso.QsoCount) s.Write(QsoListLine(QsoRecordAt(i)));
    // Indices outside the log still get their line end, which keeps contact i in row i - top.
    if (i < top + kBottomRow) s.WriteLn();
  }
}

void DrawEditLine(const LogEditor& e) {
  SelectWindow(4, e.row + kListTop, 48, e.row + kListTop);
  TextScreen& s = Screen();
  s.ClrScr();
  s.Write(std::string_view(e.line).substr(0, kEditLineShown));
  s.GotoXY(e.col, 1);
}

// The bar left of the list, and what a refusal drew there, gone.
void RemoveEditBar() { OpenWindow(3, kListTop, 3, kListTop + kBottomRow, Shell().PanelColour, Shell().PanelColour); }

}  // namespace

std::string EditLine(const std::string& record) { return QsoListLine(record).substr(0, kEditLineShown); }

void LogEditorKey(LogEditor& e, bool extended, std::uint8_t code) {
  if (extended) {
    ExtendedKey(e, code);
  } else {
    PlainKey(e, code);
  }
}

std::string NextWord(std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) {
    line.clear();
    return {};
  }
  line.erase(0, start);
  // Without a further blank find returns npos, and the minimum makes that the rest of the line.
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string word = line.substr(0, end);
  line.erase(0, end);
  return Cut(word, kWordMax);
}

// The word is spread over two groups of three digits: "5" gives 000005, "12" 001002, "123" 001023,
// "1234" 012034 and "12345" 012345. Six or more characters stay as typed.
std::string ZeroFilledSent(std::string_view word) {
  const std::string w = Cut(word, 8);
  std::string sent;
  switch (w.size()) {
    case 0: sent = "000000"; break;
    case 1: sent = "00000" + w; break;
    case 2: sent = "00" + w.substr(0, 1) + "00" + w.substr(1); break;
    case 3: sent = "00" + w.substr(0, 1) + "0" + w.substr(1); break;
    case 4: sent = "0" + w.substr(0, 2) + "0" + w.substr(2); break;
    case 5: sent = "0" + w; break;
    default: sent = w; break;
  }
  return PadRight(sent, 8);
}

namespace {

// The band labels of the edit line, "00" for a frequency of no band.
bool IsBandWord(std::string_view w) {
  for (std::string_view label : BandLabel) {
    while (label.ends_with(' ')) label.remove_suffix(1);
    if (!label.empty() && w == label) return true;
  }
  return false;
}

bool IsModeWord(std::string_view w) { return w == "CW" || w == "PH"; }

// Hour and minute as the log writes them: 00:00 to 23:59.
bool IsTimeWord(std::string_view w) {
  if (w.size() != 5 || w[2] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u})
    if (!IsDecimalDigit(w[i])) return false;
  return (w[0] - '0') * 10 + (w[1] - '0') <= 23 && w[3] <= '5';
}

// A callsign holds a letter and a digit (or "?"), and none begins with two
// digits, while every exchange does: its serial number has three.
bool IsCallWord(std::string_view w) {
  bool digit = false, letter = false;
  for (char c : w) {
    digit = digit || IsDecimalDigit(c) || c == '?';
    letter = letter || IsCapitalLatin(c);
  }
  return digit && letter && !(w.size() >= 2 && IsDecimalDigit(w[0]) && IsDecimalDigit(w[1]));
}

}  // namespace

LineStore StoreEditedLine(int n, const std::string& line, std::string* notice) {
  auto refuse = [&](const char* what) {
    if (notice) *notice = what;
    return LineStore::kRefused;
  };
  auto remove = [&] {
    RemoveQso(n);
    return LineStore::kDeleted;
  };
  std::string rest = Cut(line + std::string(40, ' '), kEditLineMax);
  std::vector<std::string> words;
  for (std::string w = NextWord(rest); !w.empty(); w = NextWord(rest)) words.push_back(w);
  // Ctrl+Y and Alt+Y leave nothing.
  if (words.empty()) return remove();
  words.resize(std::max<std::size_t>(words.size(), 3));
  if (!IsBandWord(words[0])) return refuse("BAND?");
  if (!IsModeWord(words[1])) return refuse("MODE?");
  if (!IsTimeWord(words[2])) return refuse("TIME?");
  // The call erased: what follows the time are the two exchanges (or
  // fewer), and the first of them is no callsign.
  const std::size_t after = words.size() - 3;
  if (after == 0 || (after <= 2 && !IsCallWord(words[3]))) return remove();
  if (words.size() > 6) return refuse("LINE?");
  if (!IsCallWord(words[3])) return refuse("CALL?");
  // One exchange left is taken as the sent one, the received erased; but
  // when it is the received one as logged, the sent one was erased, and
  // the received would move into its column.
  if (words.size() == 5 && n >= 1 && n <= gQso.QsoCount) {
    const std::string old = PadRight(QsoRecordAt(n), kQsoRecordLength);
    if (ZeroFilledSent(words[4]) != RecordColumn(old, kSentExchange) &&
        PadRight(words[4], 8) == RecordColumn(old, kRcvdExchange))
      return refuse("EXCH?");
  }
  words.resize(6);

  const std::string band = Cut(PadRight(words[0], 3), 3);
  const std::string& time = words[2];
  const std::string sent = ZeroFilledSent(words[4]);
  const std::string rcvd = Cut(PadRight(words[5], 8), 8);
  ReplaceQsoColumns(n, band + words[1] + time.substr(0, 2) + time.substr(3, 2) + PadRight(words[3], 10) + sent + rcvd);
  return LineStore::kStored;
}

namespace {

constexpr int kNoticeCol = 49, kNoticeRow = 21;

// A refused line: a beep and its notice where the entry line says "CALL?".
void ShowRefusal(const std::string& notice) {
  Beep();
  OpenWindow(kNoticeCol, kNoticeRow, kNoticeCol + 5, kNoticeRow, kRed, kWhite);
  Screen().Write(notice);
}

void ClearRefusal() { OpenWindow(kNoticeCol, kNoticeRow, kNoticeCol + 5, kNoticeRow, Shell().TextColour, Shell().PanelColour); }

}  // namespace

void EditLog() {
  if (gQso.QsoCount <= 0) return;
  if (!LogEditAllowed()) {
    RemoveEditBar();
    return;
  }
  // Edit mode: a light grey bar left of the list, drawn in these colours.
  OpenWindow(3, kListTop, 3, kListTop + kBottomRow, Shell().TextColour, Shell().BarColour);
  LogEditor e;
  // The same character of the same field as in the entry line.
  e.col = gQso.ActiveField == kCallEntryField ? gQso.CursorPos + 16 : gQso.CursorPos + 36;
  e.top = gQso.QsoCount - kBottomRow;
  e.row = kBottomRow;
  bool refused = false;

  while (!e.done) {
    DrawEditorList(e.top);
    const int drawnTop = e.top;
    while (!e.done && e.top == drawnTop) {
      const int n = e.top + e.row;
      // Cannot happen: every key keeps the edited row in the log.
      if (n < 1 || n > gQso.QsoCount) {
        e.done = true;
        break;
      }
      e.line = EditLine(QsoRecordAt(n));
      e.lineChanged = false;
      e.movedUp = false;
      const int top = e.top, row = e.row;
      LineStore stored = LineStore::kStored;
      for (;;) {
        while (e.top == top && e.row == row && !e.done) {
          DrawEditLine(e);
          const std::uint8_t first = ReadKey();
          if (refused) {
            ClearRefusal();
            refused = false;
          }
          if (first == 0) {
            LogEditorKey(e, true, ReadKey());
          } else {
            LogEditorKey(e, false, static_cast<std::uint8_t>(UpCase(static_cast<char>(first))));
          }
        }
        if (!e.lineChanged) break;
        std::string notice;
        stored = StoreEditedLine(n, e.line, &notice);
        if (stored != LineStore::kRefused) break;
        // The cursor stays on the line until it can be stored.
        ShowRefusal(notice);
        refused = true;
        e.top = top;
        e.row = row;
        e.done = false;
      }
      if (!e.lineChanged) continue;
      e.logChanged = true;
      if (stored == LineStore::kDeleted) {
        if (gQso.QsoCount == 0) {
          e.done = true;
          break;
        }
        // The window keeps showing the same contacts.
        --e.top;
        if (e.movedUp) ++e.row;
        KeepInLog(e);
      }
    }
  }

  RemoveEditBar();
  if (e.logChanged) RewriteLog();
}

void DeleteLastQso() {
  if (gQso.QsoCount <= 0) return;
  if (!LogEditAllowed()) {
    RemoveEditBar();
    return;
  }
  // The buffer holds one contact, so a second deletion replaces the first.
  RemoveLastQso();
  RewriteLog();
}

void UndeleteQso() {
  const bool room = gQso.QsoCount < gQso.QsoCapacity && gQso.QsoCount < kMaxQsos &&
                    Heap().LargestFreeBlock() >= kQsoRecordBytes;
  if (!gQso.UndeleteBuffer.empty() && room) {
    if (LogEditAllowed()) {
      // Back in its place: a contact the log editor removed may have stood
      // anywhere in the log.
      const int position = gQso.UndeletePosition;
      InsertRecordText(position >= 1 && position <= gQso.QsoCount ? position : gQso.QsoCount + 1,
                       gQso.UndeleteBuffer);
      RewriteLog();
    } else {
      RemoveEditBar();
    }
  }
  gQso.UndeleteBuffer.clear();
  gQso.UndeletePosition = 0;
}
