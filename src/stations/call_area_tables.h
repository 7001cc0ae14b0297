// The tables that give a simulated station a plausible locator from its
// callsign: national calls by call-area digit and first suffix letter, the
// neighbouring countries by prefix with the square digits they cover.
// Both are constant, so the start-up has nothing to build for them.
#pragma once

#include <array>
#include <string>
#include <string_view>

// One row per call-area digit 0..9; cell k (k = 0 for "A") is characters
// 2k + 1 and 2k + 2: a locator field, or two blanks where no field is known.
inline constexpr std::array<std::string_view, 10> CallAreaFields = {
    "NONQPOPNQNQNQNNPQOPOAPPNPNPNNONOOPQPOOOOOOOONOQONOQO",  // 0
    "KOKOKOKPKOKOKPKPKOKOKOKOKPKPLPLPKOKOKOKOKOKOKOKOKPKP",  // 1
    "KOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKOKO",  // 2
    "KOKOKOKOKOKOKOKOKOKOKOKOLOLOKOKOKOLOLOLOLOLOKOKOKOKO",  // 3
    "LNLNLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLOLO",  // 4
    "                                                    ",  // 5
    "KNKNKNKNLNLNLNLNLNLN  KNKNKNKNLNLN      LNLNLNLNKNKN",  // 6
    "                                                    ",  // 7
    "                                      OO  OO        ",  // 8
    "MOMOMOMOMOLOMPMOLPMPMPMOMOMONONOMOMOLOLONONOLOLPNONO",  // 9
};

// A neighbouring country: its 2-character prefix, its locator field and the
// square digits it covers, each range from `from` up to `to` excluded (an
// empty range gives `from`).
struct PrefixField {
  std::string_view prefix;
  std::string_view field;
  int longitudeFrom, longitudeTo;
  int latitudeFrom, latitudeTo;
};

// Searched in this order; the first match counts.
inline constexpr std::array<PrefixField, 25> PrefixFields = {{
    {"EM", "KN", 1, 9, 6, 9}, {"EN", "KO", 1, 4, 0, 0}, {"EO", "KN", 1, 9, 6, 9}, {"ER", "KN", 3, 4, 6, 8},
    {"ES", "KO", 1, 4, 7, 9}, {"EU", "KO", 1, 5, 0, 6}, {"EV", "KO", 1, 5, 0, 6}, {"EW", "KO", 1, 5, 0, 6},
    {"EX", "MN", 5, 9, 0, 2}, {"EY", "MM", 3, 7, 7, 9}, {"EZ", "MM", 7, 9, 6, 9}, {"LY", "KO", 0, 3, 4, 7},
    {"U5", "KN", 1, 9, 6, 9}, {"UK", "MN", 3, 5, 0, 2}, {"UN", "MO", 0, 9, 0, 6}, {"UO", "LN", 5, 9, 0, 9},
    {"UP", "MN", 0, 9, 0, 9}, {"UR", "KN", 1, 9, 6, 9}, {"US", "KN", 1, 9, 6, 9}, {"UT", "KO", 1, 4, 0, 0},
    {"UU", "KN", 7, 7, 4, 5}, {"UX", "KN", 1, 9, 6, 9}, {"UY", "KO", 1, 4, 0, 0}, {"UZ", "KN", 1, 9, 6, 9},
    {"YL", "KO", 0, 4, 6, 8},
}};

// The field of a call-area digit 0..9 and a letter "A".."Z".
std::string_view CallAreaField(int digit, char letter);

// A 4-character locator for a simulated station's callsign (capital letters
// and digits). The square digits are drawn with Sys().random. Calls outside
// both tables get "KO74"; "KO04" belongs to call area 2 alone.
std::string GuessLocator(std::string_view call);
