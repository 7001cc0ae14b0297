// What terminals send for the keys of a PC keyboard, as data: the escape
// sequences of xterm, VTE, kitty, rxvt, tmux/screen and the Linux console,
// and the DOS codes each key gives with Shift, Ctrl or Alt held. The key
// decoder parses the sequence grammar and looks the pieces up here.
#pragma once

#include <cstdint>

namespace keyseq {

// The keys that arrive as escape sequences.
enum class KeyId : std::uint8_t {
  kNone,
  kUp, kDown, kRight, kLeft, kBegin,
  kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// Modifier bits as xterm encodes them (the parameter minus one); Meta is
// treated as Alt.
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// One entry of a sequence table: either a key, or a character (keypad keys,
// Shift+Tab) that is then mapped like a typed one; mods are implied by the
// sequence itself (rxvt's Shift+F3 is ESC [ 25 ~ with no parameter).
struct SequenceKey {
  KeyId key = KeyId::kNone;
  char32_t ch = 0;
  int mods = 0;
  bool found() const { return key != KeyId::kNone || ch != 0; }
};

// ESC [ n ~ (and rxvt's ESC [ n $, ESC [ n ^, ESC [ n @).
SequenceKey TildeKey(int number);
// ESC [ 1 ; m X and ESC [ X for a final letter X.
SequenceKey CsiFinalKey(char final);
// ESC O X, including the application keypad.
SequenceKey Ss3FinalKey(char final);
// ESC [ [ X: F1-F5 of the Linux console.
SequenceKey LinuxConsoleKey(char final);
// The modifiers rxvt puts in the final byte of ESC [ n X.
int RxvtFinalMods(char final);

// The second DOS code of a key with the modifiers held (Alt first, then
// Ctrl, then Shift, as the BIOS looks at them); 0 when DOS has no code for
// that combination.
std::uint8_t DosScanCode(KeyId key, int mods);
// The DOS scan code of Alt with a printable ASCII character, 0 when none.
std::uint8_t AltScanCode(char32_t c);
// The Latin key a Cyrillic letter lies on in the Russian layout (so that
// Alt+Ч is Alt+X), 0 when none.
char LatinKeyOf(char32_t c);

}  // namespace keyseq
