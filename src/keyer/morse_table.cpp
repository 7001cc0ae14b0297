#include "keyer/morse_table.h"

#include <array>
#include <string_view>

#include "keyer/keyer_data.h"
#include "platform/morse_text.h"

namespace {

// Both quotes carry the understood sign, which International Morse Code
// has no character for.
constexpr std::string_view kUnderstood = "11131";

// The 32 Cyrillic capitals from А (128) to Я (159) in code order.
constexpr std::array<std::string_view, 32> kCyrillicPatterns = {
    "13",   "3111", "133",  "331",  "311",  "1",    "1113", "3311", "11",   "1333",  "313",
    "1311", "33",   "31",   "333",  "1331", "131",  "111",  "3",    "113",  "1131",  "1111",
    "3131", "3331", "3333", "3313", "3113", "3133", "3113", "11311", "1133", "1313",
};

}  // namespace

int MorseEntry(unsigned char c) {
  if (c >= 34 && c <= 90) return c - 33;
  if (c >= 128 && c <= 159) return c - 70;
  if (c >= 160 && c <= 175) return c - 102;
  if (c >= 224 && c <= 239) return c - 150;
  return 0;
}

void BuildMorseTable() {
  auto& table = gKeyer.MorseTable;
  for (auto& entry : table) entry.clear();
  for (const MorseCharacter& m : MorseCharacters())
    table[static_cast<std::size_t>(MorseEntry(static_cast<unsigned char>(m.c)))] = m.elements;
  for (const unsigned char quote : {'"', '\''}) table[static_cast<std::size_t>(MorseEntry(quote))] = kUnderstood;
  for (std::size_t i = 0; i < kCyrillicPatterns.size(); ++i) table[58 + i] = kCyrillicPatterns[i];
}
