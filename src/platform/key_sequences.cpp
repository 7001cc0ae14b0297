/*
 * Constant tables and linear searches that turn pieces of an escape sequence into keys, and keys
 * into DOS codes. A number or a final byte first gives a SequenceKey; then either its KeyId and
 * the modifiers pick a scan code from kDosCodes, or its character is mapped as a typed one.
 * Characters typed with Alt use kAltCodes instead, Cyrillic ones after being replaced by the Latin
 * key under them. A search without a match gives an empty SequenceKey or 0, and the decoder then
 * emits nothing.
 */
#include "platform/key_sequences.h"

#include <iterator>

#include "platform/text_util.h"

namespace keyseq {

namespace {

using K = KeyId;

struct NumberEntry {
  int number;
  SequenceKey key;
};

// The final byte is case-sensitive: after ESC [ an 'A' is Up, while 'a' is Shift+Up.
struct FinalEntry {
  char final;
  SequenceKey key;
};

// ESC [ n ~: VT220 editing keys and function keys. 7/8 are rxvt's Home and
// End; 25-34 are what the Linux console and rxvt send for Shift+F3..F10 (the
// console's Shift+F1/F2 are its F11/F12, 23~/24~).
constexpr NumberEntry kTildeKeys[] = {
    {1, {K::kHome}},  {2, {K::kIns}},   {3, {K::kDel}},   {4, {K::kEnd}},
    {5, {K::kPgUp}},  {6, {K::kPgDn}},  {7, {K::kHome}},  {8, {K::kEnd}},
    {11, {K::kF1}},   {12, {K::kF2}},   {13, {K::kF3}},   {14, {K::kF4}},
    {15, {K::kF5}},   {17, {K::kF6}},   {18, {K::kF7}},   {19, {K::kF8}},
    {20, {K::kF9}},   {21, {K::kF10}},  {23, {K::kF11}},  {24, {K::kF12}},
    {25, {K::kF3, 0, kShift}}, {26, {K::kF4, 0, kShift}}, {28, {K::kF5, 0, kShift}},
    {29, {K::kF6, 0, kShift}}, {31, {K::kF7, 0, kShift}}, {32, {K::kF8, 0, kShift}},
    {33, {K::kF9, 0, kShift}}, {34, {K::kF10, 0, kShift}},
};

// ESC [ X and ESC [ 1 ; m X. Lower-case a-d are rxvt's Shift+arrows; G is the
// console's keypad 5.
constexpr FinalEntry kCsiFinals[] = {
    {'A', {K::kUp}},    {'B', {K::kDown}},  {'C', {K::kRight}}, {'D', {K::kLeft}},
    {'E', {K::kBegin}}, {'G', {K::kBegin}}, {'F', {K::kEnd}},   {'H', {K::kHome}},
    {'P', {K::kF1}},    {'Q', {K::kF2}},    {'R', {K::kF3}},    {'S', {K::kF4}},
    {'Z', {K::kNone, U'\t', kShift}},
    {'a', {K::kUp, 0, kShift}},   {'b', {K::kDown, 0, kShift}},
    {'c', {K::kRight, 0, kShift}}, {'d', {K::kLeft, 0, kShift}},
};

// ESC O X: cursor and function keys in application mode, rxvt's Ctrl+arrows
// (a-d) and the application keypad (M, X, j-y).
constexpr FinalEntry kSs3Finals[] = {
    {'A', {K::kUp}},    {'B', {K::kDown}},  {'C', {K::kRight}}, {'D', {K::kLeft}},
    {'E', {K::kBegin}}, {'F', {K::kEnd}},   {'H', {K::kHome}},
    {'P', {K::kF1}},    {'Q', {K::kF2}},    {'R', {K::kF3}},    {'S', {K::kF4}},
    {'a', {K::kUp, 0, kCtrl}},    {'b', {K::kDown, 0, kCtrl}},
    {'c', {K::kRight, 0, kCtrl}}, {'d', {K::kLeft, 0, kCtrl}},
    {'I', {K::kNone, U'\t'}}, {'M', {K::kNone, U'\r'}}, {'X', {K::kNone, U'='}},
    {'j', {K::kNone, U'*'}}, {'k', {K::kNone, U'+'}}, {'l', {K::kNone, U','}},
    {'m', {K::kNone, U'-'}}, {'n', {K::kNone, U'.'}}, {'o', {K::kNone, U'/'}},
    {'p', {K::kNone, U'0'}}, {'q', {K::kNone, U'1'}}, {'r', {K::kNone, U'2'}},
    {'s', {K::kNone, U'3'}}, {'t', {K::kNone, U'4'}}, {'u', {K::kNone, U'5'}},
    {'v', {K::kNone, U'6'}}, {'w', {K::kNone, U'7'}}, {'x', {K::kNone, U'8'}},
    {'y', {K::kNone, U'9'}},
};

// Kept apart from kCsiFinals because the same letters mean other keys there: D is F4 after ESC [ [
// but Left after ESC [.
constexpr FinalEntry kLinuxConsoleFinals[] = {
    {'A', {K::kF1}}, {'B', {K::kF2}}, {'C', {K::kF3}}, {'D', {K::kF4}}, {'E', {K::kF5}},
};

// DOS second codes: plain, Shift, Ctrl, Alt (0 = no code).
struct DosEntry {
  KeyId key;
  std::uint8_t plain, shift, ctrl, alt;
};

// Shift repeats the plain code for the cursor and editing keys, so Shift+Home is 71 like Home,
// while F1..F12 have a separate code for each modifier. The values must agree with the constants
// in keys.h, by which KeyName recognises them.
constexpr DosEntry kDosCodes[] = {
    {K::kF1, 59, 84, 94, 104},    {K::kF2, 60, 85, 95, 105},    {K::kF3, 61, 86, 96, 106},
    {K::kF4, 62, 87, 97, 107},    {K::kF5, 63, 88, 98, 108},    {K::kF6, 64, 89, 99, 109},
    {K::kF7, 65, 90, 100, 110},   {K::kF8, 66, 91, 101, 111},   {K::kF9, 67, 92, 102, 112},
    {K::kF10, 68, 93, 103, 113},  {K::kF11, 133, 135, 137, 139}, {K::kF12, 134, 136, 138, 140},
    {K::kHome, 71, 71, 119, 151}, {K::kUp, 72, 72, 141, 152},    {K::kPgUp, 73, 73, 132, 153},
    {K::kLeft, 75, 75, 115, 155}, {K::kBegin, 76, 76, 143, 0},   {K::kRight, 77, 77, 116, 157},
    {K::kEnd, 79, 79, 117, 159},  {K::kDown, 80, 80, 145, 160},  {K::kPgDn, 81, 81, 118, 161},
    {K::kIns, 82, 82, 146, 162},  {K::kDel, 83, 83, 147, 163},
};

// Alt with the keys of the US layout; shifted characters give the code of
// their key, as the BIOS ignores Shift while Alt is held.
struct AltEntry {
  // Letters are listed in lower case only, since AltScanCode folds capitals before it searches.
  char32_t ch;
  std::uint8_t scan;
};

// Both characters of a key carry the same code: '1' and '!' give 120. The top row starts at 120
// rather than following the letters' numbering.
constexpr AltEntry kAltCodes[] = {
    {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22}, {'i', 23},
    {'o', 24}, {'p', 25}, {'[', 26}, {']', 27}, {'a', 30}, {'s', 31}, {'d', 32}, {'f', 33},
    {'g', 34}, {'h', 35}, {'j', 36}, {'k', 37}, {'l', 38}, {';', 39}, {'\'', 40}, {'`', 41},
    {'\\', 43}, {'z', 44}, {'x', 45}, {'c', 46}, {'v', 47}, {'b', 48}, {'n', 49}, {'m', 50},
    {',', 51}, {'.', 52}, {'/', 53},
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126},
    {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
    {'!', 120}, {'@', 121}, {'#', 122}, {'$', 123}, {'%', 124}, {'^', 125}, {'&', 126},
    {'*', 127}, {'(', 128}, {')', 129}, {'_', 130}, {'+', 131},
    {'{', 26}, {'}', 27}, {':', 39}, {'"', 40}, {'~', 41}, {'|', 43}, {'<', 51}, {'>', 52},
    {'?', 53},
};

// The Russian (JCUKEN) layout: the Latin key under each Cyrillic letter.
struct LayoutEntry {
  // Lower case only; LatinKeyOf folds capitals first.
  char32_t cyrillic;
  char latin;
};

// Х, Ъ, Ж, Э, Б, Ю and Ё lie on punctuation keys, so the result need not be a letter: Alt+Ж
// becomes ';' and then scan code 39.
constexpr LayoutEntry kRussianLayout[] = {
    {U'й', 'q'}, {U'ц', 'w'}, {U'у', 'e'}, {U'к', 'r'}, {U'е', 't'}, {U'н', 'y'},
    {U'г', 'u'}, {U'ш', 'i'}, {U'щ', 'o'}, {U'з', 'p'}, {U'х', '['}, {U'ъ', ']'},
    {U'ф', 'a'}, {U'ы', 's'}, {U'в', 'd'}, {U'а', 'f'}, {U'п', 'g'}, {U'р', 'h'},
    {U'о', 'j'}, {U'л', 'k'}, {U'д', 'l'}, {U'ж', ';'}, {U'э', '\''}, {U'я', 'z'},
    {U'ч', 'x'}, {U'с', 'c'}, {U'м', 'v'}, {U'и', 'b'}, {U'т', 'n'}, {U'ь', 'm'},
    {U'б', ','}, {U'ю', '.'}, {U'ё', '`'},
};

// A template because the tables are arrays of different lengths. The first match wins, so a second
// entry with the same final would have no effect.
template <typename Table>
SequenceKey FindFinal(const Table& table, char final) {
  for (const auto& e : table)
    if (e.final == final) return e.key;
  return {};
}

}  // namespace

// The decoder passes -1 when the sequence has no number; like the gaps in the table (16, 22, 27),
// it matches nothing.
SequenceKey TildeKey(int number) {
  for (const auto& e : kTildeKeys)
    if (e.number == number) return e.key;
  return {};
}

// The CSI and SS3 tables cannot be merged, since rxvt uses the same letters for different
// modifiers: 'a' is Shift+Up here and Ctrl+Up in Ss3FinalKey.
SequenceKey CsiFinalKey(char final) { return FindFinal(kCsiFinals, final); }
SequenceKey Ss3FinalKey(char final) { return FindFinal(kSs3Finals, final); }
SequenceKey LinuxConsoleKey(char final) { return FindFinal(kLinuxConsoleFinals, final); }

// The decoder ORs this with the modifiers from the parameters, so ESC [ 3 ^ is Del with kCtrl,
// which DosScanCode turns into 147. The ordinary '~' adds nothing.
int RxvtFinalMods(char final) {
  switch (final) {
    case '$': return kShift;
    case '^': return kCtrl;
    case '@': return kCtrl | kShift;
    default: return 0;
  }
}

// One modifier alone chooses the column, by the order of the tests: F1 with Ctrl and Shift gives
// 94, the same as Ctrl+F1. kNone has no row and gives 0.
std::uint8_t DosScanCode(KeyId key, int mods) {
  for (const auto& e : kDosCodes) {
    if (e.key != key) continue;
    if (mods & (kAlt | kMeta)) return e.alt;
    if (mods & kCtrl) return e.ctrl;
    if (mods & kShift) return e.shift;
    return e.plain;
  }
  return 0;
}

std::uint8_t AltScanCode(char32_t c) {
  // Folding makes Alt+X and Alt+x the same key, 45.
  if (IsCapitalLatin(c)) c = c - 'A' + 'a';
  for (const auto& e : kAltCodes)
    if (e.ch == c) return e.scan;
  return 0;
}

char LatinKeyOf(char32_t c) {
  // Capitals А..Я stand 0x20 below the small letters in Unicode, in the same order. Ё lies outside
  // that range and needs its own line. So Ч becomes ч and gives 'x'.
  if (c >= U'А' && c <= U'Я') c += 0x20;  // upper to lower case
  if (c == U'Ё') c = U'ё';
  for (const auto& e : kRussianLayout)
    if (e.cyrillic == c) return e.latin;
  return 0;
}

}  // namespace keyseq
