/*
 * Small text helpers: padding, number output, upper-casing, the editing keys of a one-line field
 * and system error texts.
 */
#include "platform/text_util.h"

#include <cstring>

#include "platform/keys.h"

std::string IntText(long long n, int width) {
  std::string s = std::to_string(n);
  // Compared as an int, so a negative width adds nothing instead of turning into a huge one.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string PadRight(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpCase(c);
  return out;
}

bool LineCursorKey(unsigned char scan, std::string& text, std::size_t& cursor) {
  switch (scan) {
    case key::kHome: cursor = 1; return true;
    case key::kLeft:
      if (cursor > 1) --cursor;
      return true;
    case key::kRight:
      // Equality lets the cursor reach the place after the last character: 3 for "AB".
      if (cursor <= text.size()) ++cursor;
      return true;
    case key::kEnd: cursor = text.size() + 1; return true;
    case key::kDel:
      // Past the last character there is nothing to delete; elsewhere the 1-based cursor becomes a
      // 0-based index.
      if (cursor <= text.size()) text.erase(cursor - 1, 1);
      return true;
    default: return false;
  }
}

std::string IoErrorText(int error) {
  return std::string(std::strerror(error)) + " (error " + std::to_string(error) + ")";
}
