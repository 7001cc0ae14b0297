#include "stations/call_area_tables.h"

#include "platform/platform.h"
#include "platform/text_util.h"

namespace {

// Calls of the national call system: R..., and U followed by 0-4, 6-9 or A-I
// (U5 and UJ-UZ belong to the neighbours).
bool NationalCall(std::string_view call) {
  if (call.empty()) return false;
  if (call[0] == 'R') return true;
  if (call[0] != 'U' || call.size() < 2) return false;
  const char c = call[1];
  return (c >= '0' && c <= '4') || (c >= '6' && c <= '9') || (c >= 'A' && c <= 'I');
}

char SquareDigit(int from, int to) { return static_cast<char>('0' + from + Sys().random->Below(to - from)); }

}  // namespace

std::string_view CallAreaField(int digit, char letter) {
  if (digit < 0 || digit > 9 || !IsCapitalLatin(letter)) return "  ";
  return CallAreaFields[static_cast<std::size_t>(digit)].substr(static_cast<std::size_t>(letter - 'A') * 2, 2);
}

std::string GuessLocator(std::string_view call) {
  if (NationalCall(call)) {
    std::string field = "LO";
    // The call-area digit is the second or the third character.
    std::size_t at = 1;
    if (at >= call.size() || !IsDecimalDigit(call[at])) at = 2;
    if (at < call.size() && IsDecimalDigit(call[at]) && at + 1 < call.size() && IsCapitalLatin(call[at + 1])) {
      const int digit = call[at] - '0';
      // Kaliningrad is one square.
      if (digit == 2) return "KO04";
      const std::string_view cell = CallAreaField(digit, call[at + 1]);
      // An area without a known field keeps the national default rather than
      // sending a locator with two blanks for its letters.
      if (cell != "  ") field = cell;
    }
    field += static_cast<char>('0' + Sys().random->Below(10));
    field += static_cast<char>('0' + Sys().random->Below(10));
    return field;
  }

  const std::string_view prefix = call.substr(0, 2);
  for (const PrefixField& p : PrefixFields) {
    if (p.prefix != prefix) continue;
    std::string result(p.field);
    result += SquareDigit(p.longitudeFrom, p.longitudeTo);
    result += SquareDigit(p.latitudeFrom, p.latitudeTo);
    // KO04 is kept for call area 2.
    if (result == "KO04") result = "KO84";
    return result;
  }
  return "KO74";
}
