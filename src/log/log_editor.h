// Changing logged contacts after the fact: the log editor over the QSO
// list window, "delete last QSO" and "undelete QSO". Each change of the
// in-memory log is followed by the rewrite of the log file, which scores
// the whole log again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The log editor while it runs. The contact edited is top + row; rows of
// indices below 1 stay blank. Columns of the edit line are 1-based.
struct LogEditor {
  int top = 0;
  int row = 6;  // 0..6
  int col = 1;
  std::string line;  // up to 70 characters
  bool lineChanged = false;
  bool logChanged = false;
  bool done = false;
  bool movedUp = false;
};

inline constexpr std::size_t kEditLineMax = 70;
inline constexpr std::size_t kEditLineShown = 44;

// The full-screen line editor over the QSO list (Alt+E, Up); the log is
// rewritten once when it ends, if anything was changed.
void EditLog();
// The edit line of a record: band, mode, hour:minute, call, sent and
// received exchange in the columns of the QSO list (44 characters).
std::string EditLine(const std::string& record);
// One key of the editor: a character (upper-cased), or the second code of
// an extended key.
void LogEditorKey(LogEditor& e, bool extended, std::uint8_t code);
// Takes the first word off the line (leading blanks dropped, the word up to
// the next blank removed) and returns at most 10 characters of it.
std::string NextWord(std::string& line);
// The sent exchange of an edited line: the word completed with zeros by its
// length, then blanks to 8 characters.
std::string ZeroFilledSent(std::string_view word);
// What became of an edited line.
enum class LineStore { kStored, kDeleted, kRefused };
// Stores the edited line for contact n, read back word by word. A blank
// line or a missing callsign removes the contact (Alt+U brings it back). A
// line the log could not carry is refused and the record left as it was:
// a band, mode or time word that is none of the log's ("TIME?" and the
// like in *notice), a call that is no callsign, a field split in two, or
// an erased sent exchange, which the received one would move into.
LineStore StoreEditedLine(int n, const std::string& line, std::string* notice = nullptr);

// Alt+Y, Ctrl+Y: the newest contact goes into the undelete buffer.
void DeleteLastQso();
// Alt+U: the contact in the undelete buffer comes back at the end of the
// log when there is room; the buffer is emptied in every case.
void UndeleteQso();
