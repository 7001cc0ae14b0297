// Characters for the keyers that take text: a Morse character, given as its
// elements ("1" a dot, "3" a dash, as in the program's Morse table), becomes
// the letter, digit or sign of International Morse Code that a keyer chip, a
// keying daemon or a rig understands; a pattern that has none (the
// understood sign, some Cyrillic letters) becomes two characters sent
// without a gap, where the keyer can join them.
#pragma once

#include <span>
#include <string>
#include <string_view>

// International Morse Code for the capitals, the digits, "/" and "?",
// letters first; the program's Morse table takes its Latin characters from
// it, and MorseLetter reads it back.
struct MorseCharacter {
  char c;
  std::string_view elements;
};
std::span<const MorseCharacter> MorseCharacters();

// The capital, digit, "/" or "?" with these elements, or 0.
char MorseLetter(std::string_view elements);
// Two characters of MorseLetter whose elements, one after the other, are
// these ("11131" is "EF"), letters first; empty when there are none.
std::string MorseMerge(std::string_view elements);
// The dot units a keyer spends on a character with its gap of three after
// it; a word space (no elements) is the four units that make the gap seven.
int MorseUnits(std::string_view elements);
