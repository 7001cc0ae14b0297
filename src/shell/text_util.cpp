/*
 * Pads numbers and texts to a width and capitalises text; a value already wider than asked comes
 * back whole, not cut.
 */
#include "shell/text_util.h"

std::string IntText(long long n, int width) {
  std::string s = std::to_string(n);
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
  // 7 gives "07", while 123 and -5 stay as they are.
  return s.size() < 2 ? "0" + s : s;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpCase(c);
  return out;
}
