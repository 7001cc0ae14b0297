/*
 * Looks up Morse characters in a fixed table and measures their length. Elements are strings of
 * digits, each digit being the element's duration in units: 1 for a dot, 3 for a dash.
 */
#include "platform/morse_text.h"

#include <array>

namespace {

// Letters first, so that a merge prefers them to digits.
constexpr auto kLetters = std::to_array<MorseCharacter>({
    {'A', "13"},    {'B', "3111"},  {'C', "3131"},  {'D', "311"},    {'E', "1"},     {'F', "1131"},
    {'G', "331"},   {'H', "1111"},  {'I', "11"},    {'J', "1333"},   {'K', "313"},   {'L', "1311"},
    {'M', "33"},    {'N', "31"},    {'O', "333"},   {'P', "1331"},   {'Q', "3313"},  {'R', "131"},
    {'S', "111"},   {'T', "3"},     {'U', "113"},   {'V', "1113"},   {'W', "133"},   {'X', "3113"},
    {'Y', "3133"},  {'Z', "3311"},  {'0', "33333"}, {'1', "13333"},  {'2', "11333"}, {'3', "11133"},
    {'4', "11113"}, {'5', "11111"}, {'6', "31111"}, {'7', "33111"},  {'8', "33311"}, {'9', "33331"},
    {'/', "31131"}, {'?', "113311"},
});

}  // namespace

// The span views a static table, so it stays valid while the program runs.
std::span<const MorseCharacter> MorseCharacters() { return kLetters; }

char MorseLetter(std::string_view elements) {
  for (const MorseCharacter& l : kLetters)
    if (l.elements == elements) return l.c;
  return 0;
}

std::string MorseMerge(std::string_view elements) {
  // The shortest first part that works wins: "13" splits into "1" and "3" and gives "ET". A single
  // element cannot be split and gives an empty string.
  for (std::size_t split = 1; split < elements.size(); ++split) {
    const char first = MorseLetter(elements.substr(0, split));
    const char second = MorseLetter(elements.substr(split));
    if (first != 0 && second != 0) return {first, second};
  }
  return {};
}

int MorseUnits(std::string_view elements) {
  // A space adds 4 to the 3 units that already end the previous character, making the 7 of a word
  // gap.
  if (elements.empty()) return 4;
  int units = 2;  // the gap after the last element makes three with its own
  for (char e : elements) units += (e - '0') + 1;
  return units;
}
