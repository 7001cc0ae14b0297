// The small settings files of the working folder (Ports.ini, Rig.ini,
// Trainer.ini, Address.ini) are all NAME=VALUE lines with comments. One reader
// splits them, so every file takes the same line ends, comments and byte order
// mark, and a malformed line gets the same one-line notice in all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SettingLine {
  int lineNumber = 0;  // 1-based, as the notice names it
  std::string name;    // trimmed, in capitals
  std::string written; // the name trimmed, as written (for notices)
  std::string value;   // trimmed, as written
};

struct SettingLines {
  std::vector<SettingLine> lines;
  // One line for each line of the file that was not NAME=VALUE, and the
  // number of that line (1-based) at the same place.
  std::vector<std::string> notices;
  std::vector<int> noticeLines;
};

// Splits the text into NAME=VALUE lines. Blank lines and lines that start
// with one of commentStarts are skipped; a line without '=' gets the notice
// "FILE line N ignored: NAME=VALUE expected" (valueWord names the value in
// it: "DEVICE" for Ports.ini), or is skipped silently when quiet is set. Any
// bytes are survived: CR LF, LF or CR line ends, NULs, long lines; only the
// first '=' separates, so a value may hold '='.
SettingLines ParseSettingLines(std::string_view fileName, std::string_view text,
                               std::string_view valueWord = "VALUE",
                               std::string_view commentStarts = "#", bool quiet = false);

// "FILE line N ignored: why", the notice for a line its reader refuses.
std::string SettingNotice(std::string_view fileName, int lineNumber, std::string_view why);

// A piece of a file fit to be quoted in a notice: at most 12 bytes, control
// bytes shown as '?', "..." when it was cut.
std::string ShownSettingText(std::string_view s);

bool HasControlBytes(std::string_view s);
