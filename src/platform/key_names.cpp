/*
 * Turns one keyboard code into the label shown for it. Plain codes are tried as named keys, then
 * as control letters, and otherwise shown as the character itself. Extended codes go through the
 * numbered runs, then the Alt letter rows, then the single names, and one that matches nothing is
 * shown by its number.
 */
#include "platform/key_names.h"

#include "platform/keys.h"
#include "platform/text_util.h"

std::string KeyName(bool extended, std::uint8_t code) {
  if (!extended) {
    switch (code) {
      case key::kEnter: return "Enter";
      case key::kCtrlEnter: return "Ctrl+Enter";
      case key::kEsc: return "Esc";
      case key::kTab: return "Tab";
      case key::kBackspace: return "BkSp";
      case ' ': return "Space";
      default: break;
    }
    // The named codes have already returned, so 8, 9, 10 and 13 do not show as Ctrl+H, I, J and M.
    // Code 3 gives 'A' + 2, Ctrl+C.
    if (code >= 1 && code <= 26) return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
    return std::string(1, UpCase(static_cast<char>(code)));
  }
  // Counts from 1 within a run: for F keys first is 59, so code 61 gives 61 - 59 + 1, F3.
  const auto numbered = [code](const char* prefix, std::uint8_t first) {
    return prefix + std::to_string(code - first + 1);
  };
  if (code >= key::F(1) && code <= key::kF10) return numbered("F", key::F(1));
  if (code >= key::ShiftF(1) && code <= key::ShiftF(10)) return numbered("Shift+F", key::ShiftF(1));
  if (code >= key::CtrlF(1) && code <= key::CtrlF(10)) return numbered("Ctrl+F", key::CtrlF(1));
  if (code >= key::AltF(1) && code <= key::AltF(10)) return numbered("Alt+F", key::AltF(1));
  if (code >= key::kAlt1 && code <= key::kAlt9) return numbered("Alt+", key::kAlt1);
  // The letters of the Alt keys in the order of their scan codes.
  struct Row {
    std::uint8_t first;
    std::string_view letters;
  };
  // Works by offset from the start of a row: 45 is one past kAltZ (44), so letters[1] gives Alt+X.
  for (const Row& r : {Row{key::kAltQ, "QWERTYUIOP"}, Row{key::kAltA, "ASDFGHJKL"}, Row{key::kAltZ, "ZXCVBNM"}}) {
    if (code >= r.first && code < r.first + r.letters.size()) return std::string("Alt+") + r.letters[code - r.first];
  }
  switch (code) {
    // Outside the Alt+1..9 run, where 129 - 120 + 1 would read Alt+10.
    case key::kAlt0: return "Alt+0";
    case key::kF11: return "F11";
    case key::kF12: return "F12";
    case key::kShiftTab: return "Shift+Tab";
    case key::kHome: return "Home";
    case key::kUp: return "Up";
    case key::kPgUp: return "PgUp";
    case key::kLeft: return "Left";
    case key::kRight: return "Right";
    case key::kEnd: return "End";
    case key::kDown: return "Down";
    case key::kPgDn: return "PgDn";
    case key::kIns: return "Ins";
    case key::kDel: return "Del";
    case key::kCtrlLeft: return "Ctrl+Left";
    case key::kCtrlRight: return "Ctrl+Right";
    case key::kCtrlHome: return "Ctrl+Home";
    case key::kCtrlEnd: return "Ctrl+End";
    case key::kCtrlPgUp: return "Ctrl+PgUp";
    case key::kCtrlPgDn: return "Ctrl+PgDn";
    case key::kAltIns: return "Alt+Ins";
    default: return "key " + std::to_string(code);
  }
}
