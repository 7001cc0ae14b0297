#include "keyer/morse_table.h"

#include <array>
#include <string_view>

#include "keyer/keyer_data.h"

namespace {

struct Pattern {
  unsigned char c;
  std::string_view digits;
};

// International Morse Code for the digits, letters, "/" and "?"; both
// quotes carry the understood sign.
constexpr auto kLatinPatterns = std::to_array<Pattern>({
    {'"', "11131"},  {'\'', "11131"}, {'/', "31131"}, {'?', "113311"}, {'0', "33333"}, {'1', "13333"},
    {'2', "11333"},  {'3', "11133"},  {'4', "11113"}, {'5', "11111"},  {'6', "31111"}, {'7', "33111"},
    {'8', "33311"},  {'9', "33331"},  {'A', "13"},    {'B', "3111"},   {'C', "3131"},  {'D', "311"},
    {'E', "1"},      {'F', "1131"},   {'G', "331"},   {'H', "1111"},   {'I', "11"},    {'J', "1333"},
    {'K', "313"},    {'L', "1311"},   {'M', "33"},    {'N', "31"},     {'O', "333"},   {'P', "1331"},
    {'Q', "3313"},   {'R', "131"},    {'S', "111"},   {'T', "3"},      {'U', "113"},   {'V', "1113"},
    {'W', "133"},    {'X', "3113"},   {'Y', "3133"},  {'Z', "3311"},
});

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
  for (const Pattern& p : kLatinPatterns) table[static_cast<std::size_t>(MorseEntry(p.c))] = p.digits;
  for (std::size_t i = 0; i < kCyrillicPatterns.size(); ++i) table[58 + i] = kCyrillicPatterns[i];
}
