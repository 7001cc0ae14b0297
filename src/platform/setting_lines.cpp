/*
 * Cuts settings text into trimmed name and value pairs in a single pass, and words the notices for
 * lines that do not fit. ParseSettingLines finds each line end, counts the line, then skips,
 * reports or stores it. Names and values are not judged here, so an empty one is passed on to the
 * caller.
 */
#include "platform/setting_lines.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Capitals(std::string_view s) {
  std::string up;
  for (char c : s) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return up;
}

}  // namespace

bool HasControlBytes(std::string_view s) {
  for (char c : s) {
    // A plain char may be signed, and then bytes from 128 up would be negative and pass for
    // control bytes.
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) return true;
  }
  return false;
}

std::string ShownSettingText(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 12)) {
    const auto b = static_cast<unsigned char>(c);
    out += (b < 32 || b == 127) ? '?' : c;
  }
  if (s.size() > 12) out += "...";
  return out;
}

std::string SettingNotice(std::string_view fileName, int lineNumber, std::string_view why) {
  return std::string(fileName) + " line " + std::to_string(lineNumber) + " ignored: " + std::string(why);
}

SettingLines ParseSettingLines(std::string_view fileName, std::string_view text, std::string_view valueWord,
                               std::string_view commentStarts, bool quiet) {
  SettingLines result;
  // A byte order mark left by an editor is not part of the first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    // For "A=1", CR LF, "B=2" pos goes from 3 to 4 past the CR and to 5 past the LF, so the pair
    // counts as one line end.
    pos = end;
    // CR LF, CR or LF ends the line.
    if (pos < text.size() && text[pos++] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    // Counted before the skips below, so blank and comment lines keep the numbers equal to those
    // of the file.
    ++lineNumber;

    if (line.empty() || commentStarts.find(line.front()) != std::string_view::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      if (!quiet) {
        result.notices.push_back(SettingNotice(fileName, lineNumber, "NAME=" + std::string(valueWord) + " expected"));
        result.noticeLines.push_back(lineNumber);
      }
      continue;
    }
    const std::string_view name = Trim(line.substr(0, eq));
    result.lines.push_back({lineNumber, Capitals(name), std::string(name), std::string(Trim(line.substr(eq + 1)))});
  }
  return result;
}
