#include "setup/setup_wizard.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyer/morse_engine.h"
#include "keyer/voice_keyer.h"
#include "log/rig_control.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "logfile/mistakes_list.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/qso_score.h"
#include "scoring/score_table.h"
#include "setup/greeting.h"
#include "setup/port_step.h"
#include "setup/settings_file.h"
#include "setup/setup_data.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "training/trainer_settings.h"

namespace {

constexpr std::string_view kHint = "\"CTRL+ENTER\" for previous setup";
constexpr std::string_view kUpDown = " \x18 \x19";

// One key: a character, or code 0 with the scan code of an extended key.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool Is(std::uint8_t c) const { return code == c && c != 0; }
  bool IsExt(std::uint8_t s) const { return code == 0 && scan == s; }
  bool IsExtAnyOf(std::initializer_list<std::uint8_t> scans) const {
    if (code != 0) return false;
    for (std::uint8_t s : scans)
      if (scan == s) return true;
    return false;
  }
};

// Every prompt of the setup leaves the program on Alt+X.
Key ReadSetupKey() {
  Key k{ReadKey(), 0};
  if (k.code == 0) k.scan = ReadKey();
  if (k.IsExt(key::kAltX)) LeaveAtStartUp();
  return k;
}

SetupState& State() { return gSetup.state; }
int FormRow() { return State().formRow; }
void AdvanceFormRow(int rows) { State().formRow = static_cast<std::uint8_t>(State().formRow + rows); }

// A step that honours the previous setup passes over its input.
bool Honoured() { return State().usePreviousSetup && State().previousSetupAvailable; }
// Ctrl+Enter in a step that offers the previous setup.
void TakePreviousSetup() {
  if (State().previousSetupAvailable) State().usePreviousSetup = true;
}

// White labels and values on the setup background.
void FormWindow(int x1, int y1, int x2, int y2) { OpenWindow(x1, y1, x2, y2, Shell().BarColour, kWhite); }
void FieldWindow(int x1, int y1, int x2, int y2) { OpenWindow(x1, y1, x2, y2, kCyan, kWhite); }
void ShowHint(int x, int y) {
  if (!State().previousSetupAvailable) return;
  // One column more than the text: a text that reaches a window's last cell
  // would wrap and scroll it away.
  OpenWindow(x, y, x + static_cast<int>(kHint.size()), y, Shell().BarColour, Shell().TextColour);
  Screen().Write(kHint);
}

// --- The text field editor -------------------------------------------------

struct FieldRule {
  std::size_t maximum;
  int limitColumn;
  bool upperCase;  // Latin letters
  bool (*accepts)(const std::string& text, int c, std::uint8_t ch);
};

bool TitleChar(const std::string& text, int c, std::uint8_t ch) {
  if ((ch >= '/' && ch <= 'Z') || ch >= 128) return true;
  // No blank after a blank, nor in front of the title (the field's own
  // leading blank counts as the character left of column 2).
  return ch == ' ' && c > 2 && text[static_cast<std::size_t>(c) - 3] != ' ';
}
bool CallChar(const std::string&, int, std::uint8_t ch) {
  return ch == '-' || ch == '.' || ch == '/' || IsDecimalDigit(ch) || IsCapitalLatin(ch);
}
bool FreeChar(const std::string&, int, std::uint8_t ch) { return ch >= 32; }
bool MailChar(const std::string&, int, std::uint8_t ch) { return ch >= 33 && ch <= 127; }
// A "-" only in front, once, and nothing typed in front of it.
bool DegreeChar(const std::string& text, int c, std::uint8_t ch) {
  if (c == 2 && text.starts_with('-')) return false;
  return IsDecimalDigit(ch) || (ch == '-' && c == 2);
}

constexpr FieldRule kTitleRule{44, 44, true, TitleChar};
constexpr FieldRule kCallRule{10, 11, true, CallChar};
constexpr FieldRule kFreeTextRule{62, 63, false, FreeChar};
constexpr FieldRule kMailRule{62, 60, false, MailChar};
constexpr FieldRule kDegreeRule{4, 5, false, DegreeChar};

int EndColumn(const std::string& text) { return static_cast<int>(text.size()) + 2; }

// The moves shared by every text field: c is the cursor column in the field
// window, whose column 1 holds a blank, so character c - 1 of the text is
// under the cursor.
bool MoveKey(std::string& text, int& c, const Key& k) {
  if (k.Is(key::kBackspace)) {
    if (c > 2) {
      --c;
      text.erase(static_cast<std::size_t>(c) - 2, 1);
    }
  } else if (k.IsExt(key::kDel)) {
    if (static_cast<std::size_t>(c) - 2 < text.size()) text.erase(static_cast<std::size_t>(c) - 2, 1);
  } else if (k.IsExt(key::kLeft)) {
    if (c > 2) --c;
  } else if (k.IsExt(key::kRight)) {
    if (c < EndColumn(text)) ++c;
  } else if (k.IsExt(key::kHome)) {
    c = 2;
  } else if (k.IsExt(key::kEnd)) {
    c = EndColumn(text);
  } else if (k.Is(key::kEsc)) {
    text.clear();
    c = 2;
  } else {
    return false;
  }
  return true;
}

// Applies an editing key; false when the key is none of the editor's and is
// left to the step.
bool EditKey(std::string& text, int& c, const FieldRule& rule, const Key& k) {
  if (k.code >= 32 && k.code != key::kEsc) {
    const std::uint8_t ch = rule.upperCase ? static_cast<std::uint8_t>(UpCase(static_cast<char>(k.code))) : k.code;
    if (!rule.accepts(text, c, ch)) return false;
    if (c <= rule.limitColumn) {
      text.insert(static_cast<std::size_t>(c) - 2, 1, static_cast<char>(ch));
      if (text.size() > rule.maximum) text.resize(rule.maximum);
      ++c;
    }
    return true;
  }
  return MoveKey(text, c, k);
}

// Draws a one-row field: a blank, the text, the cursor at column c.
void DrawField(int x1, int y, int x2, const std::string& text, int c) {
  FieldWindow(x1, y, x2, y);
  Screen().Write(" " + text);
  Screen().GotoXY(c, 1);
}

// --- List selectors ---------------------------------------------------------

void DrawListEntry(int x1, int y, int x2, std::string_view text, bool current) {
  if (current)
    FieldWindow(x1, y, x2, y);
  else
    OpenWindow(x1, y, x2, y, Shell().BarColour, Shell().TextColour);
  Screen().Write(text);
}

int Wrapped(int value, int first, int last) {
  if (value < first) return last;
  if (value > last) return first;
  return value;
}

// A list of the form to choose from: entries 1..names.size()-1, entry i on
// row 8 + i from column x1 to x2, the chosen one highlighted. Up and Down
// step round the list (over two entries they toggle), Home and PgUp take the
// first, End and PgDn the last; Enter keeps the choice, Ctrl+Enter takes the
// previous setup. True when Shift+Tab goes back a step.
bool ChooseFromList(std::int8_t& chosen, std::span<const std::string_view> names, int x1, int x2) {
  const int last = static_cast<int>(names.size()) - 1;
  const auto draw = [&](int i, bool current) {
    DrawListEntry(x1, 8 + i, x2, " " + std::string(names[static_cast<std::size_t>(i)]), current);
  };
  for (int i = 1; i <= last; ++i)
    if (i != chosen) draw(i, false);
  draw(chosen, true);
  for (;;) {
    const Key k = ReadSetupKey();
    const int old = chosen;
    int now = old;
    if (k.IsExt(key::kUp)) now = Wrapped(old - 1, 1, last);
    else if (k.IsExt(key::kDown)) now = Wrapped(old + 1, 1, last);
    else if (k.IsExtAnyOf({key::kHome, key::kPgUp})) now = 1;
    else if (k.IsExtAnyOf({key::kEnd, key::kPgDn})) now = last;
    else if (k.Is(key::kEnter)) return false;
    else if (k.Is(key::kCtrlEnter)) {
      TakePreviousSetup();
      return false;
    } else if (k.IsExt(key::kShiftTab)) {
      return true;
    }
    if (now != old) {
      chosen = static_cast<std::int8_t>(now);
      draw(old, false);
      draw(now, true);
    }
  }
}

// --- Step 0: contest title ------------------------------------------------------

void AskTitle() {
  ContestSettings& s = Settings();
  OpenWindow(4, 5, 35, 5, Shell().BarColour, kLightRed);
  Screen().Write("Удачи и успеха в соревнованиях:"_cp866);
  std::string& title = s.contestTitle;
  int c = EndColumn(title);
  for (;;) {
    // The field grows and shrinks with the title.
    FormWindow(7, 6, 8 + static_cast<int>(kTitleRule.maximum), 6);
    DrawField(7, 6, static_cast<int>(title.size()) + 8, title, c);
    const Key k = ReadSetupKey();
    if (EditKey(title, c, kTitleRule, k)) continue;
    if (k.Is(key::kCtrlEnter)) TakePreviousSetup();
    if ((k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) && title.size() >= 2) break;
  }
  FormWindow(7, 6, 70, 6);
  Screen().Write(title);
  State().step = 1;
}

// --- Step 1: CW or phone ------------------------------------------------------

void DrawEmission() {
  const int end = static_cast<int>(Settings().contestTitle.size()) + 8;
  FormWindow(end, 6, end + 5, 6);
  Screen().Write(Settings().emissionMode == kPhone ? "(SSB)" : "(CW)");
}

void AskEmission() {
  ContestSettings& s = Settings();
  if (s.emissionMode != kCw && s.emissionMode != kPhone) s.emissionMode = kPhone;
  if (!Honoured()) {
    OpenWindow(19, 9, 22, 9, Shell().BarColour, kLightCyan);
    Screen().Write("\x1B \x1A");
    for (;;) {
      // The current entry is drawn last, so the cursor stands after it.
      const bool cw = s.emissionMode == kCw;
      DrawListEntry(cw ? 21 : 16, 8, cw ? 24 : 19, cw ? " PH" : " CW", false);
      DrawListEntry(cw ? 16 : 21, 8, cw ? 19 : 24, cw ? " CW" : " PH", true);
      const Key k = ReadSetupKey();
      if (k.Is(key::kTab) || k.IsExt(key::kLeft) || k.IsExt(key::kRight)) {
        s.emissionMode = cw ? kPhone : kCw;
      } else if (k.Is(key::kBackspace) || k.IsExt(key::kHome)) {
        s.emissionMode = kCw;
      } else if (k.IsExt(key::kEnd)) {
        s.emissionMode = kPhone;
      } else if (k.Is(key::kEnter)) {
        break;
      } else if (k.Is(key::kCtrlEnter)) {
        TakePreviousSetup();
        break;
      }
    }
  }
  FormWindow(16, 7, 24, 9);
  DrawEmission();
  FormWindow(32, 8, 67, 8);
  ShowSubmissionAddress();
  State().step = 2;
}

// --- Step 2: own callsign ------------------------------------------------------

void SetOwnCall(const std::string& call) {
  ContestSettings& s = Settings();
  Assign(s.ownCall, call, 10);
  s.ownCallPadded = Cut(PadRight(s.ownCall, 12), 12);
}

// typedTitle: the title as last changed in step 0 in this run, if it was.
void AskCall(const std::optional<std::string>& typedTitle) {
  ContestSettings& s = Settings();
  FormWindow(5, 7, 67, 8);
  Screen().WriteLn(" Позывной"_cp866);
  Screen().Write("участника :"_cp866);
  const std::string remembered = s.ownCall;
  ShowHint(34, 8);
  std::string& call = s.ownCall;
  int c = EndColumn(call);
  for (;;) {
    DrawField(17, 8, 30, call, c);
    const Key k = ReadSetupKey();
    if (EditKey(call, c, kCallRule, k)) continue;
    if (k.Is(key::kCtrlEnter) && call == remembered) TakePreviousSetup();
    if ((k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) && call.size() >= 3) break;
  }
  FormWindow(17, 8, 77, 8);
  Screen().Write(call);
  const std::string typed = call;
  SetOwnCall(typed);
  const bool greeted = typed[0] == 'R' || typed[0] == 'U';
  if (greeted) ShowGreeting();
  const std::string shownTitle = s.contestTitle;
  CheckExistingLog();
  // What the form shows is what is used. The call typed stays even when
  // the header names another (two calls can share a log name), and so does
  // a title the operator changed; a title left as offered gives way to the
  // log's, which is then shown in its place.
  SetOwnCall(typed);
  if (typedTitle) s.contestTitle = *typedTitle;
  if (s.contestTitle != shownTitle) {
    FormWindow(7, 6, 70, 6);
    Screen().Write(s.contestTitle);
    DrawEmission();
    if (greeted) ShowGreeting();
  }
  State().step = 3;
}

// --- Step 3: entry category -------------------------------------------------------

void AskCategory() {
  ContestSettings& s = Settings();
  if (s.category < 1 || s.category > kCategoryCount) s.category = 1;
  FormWindow(7, 9, 16, 10);
  Screen().WriteLn("Entry   :");
  Screen().Write(kUpDown);
  bool back = false;
  if (!Honoured()) {
    if (State().previousSetupAvailable) {
      OpenWindow(32, 9, 67, 9, Shell().BarColour, Shell().TextColour);
      Screen().Write(kHint);
    }
    OpenWindow(17, 9, 27, 25, Shell().BarColour, Shell().TextColour);
    back = ChooseFromList(s.category, CategoryName, 17, 27);
  }
  Assign(s.categoryText, CategoryName[static_cast<std::size_t>(s.category)], 9);
  if (back) {
    FormWindow(7, 9, 67, 10);
  } else {
    FormWindow(32, 9, 67, 9);
    Screen().Write(" " + s.categoryText);
  }
  FormWindow(17, 9, 28, 24);
  State().step = static_cast<std::int8_t>(back ? 2 : 4);
}

// --- Step 4: power ---------------------------------------------------------------

void AskPower() {
  ContestSettings& s = Settings();
  bool back = false;
  if (s.powerClass < kHighPower || s.powerClass > kNoPowerClass) s.powerClass = kNoPowerClass;
  if (Honoured() || s.category != kSoab) {
    if (s.category > kSohb) s.powerClass = kNoPowerClass;
  } else {
    if (s.powerClass == kNoPowerClass) s.powerClass = kHighPower;
    FormWindow(32, 9, 62, 10);
    Screen().WriteLn("Power :");
    Screen().Write(kUpDown);
    OpenWindow(40, 9, 51, 11, Shell().BarColour, Shell().TextColour);
    // HIGH POWER or LOW POWER: a run without a class is offered the high.
    back = ChooseFromList(s.powerClass, PowerName, 40, 51);
  }
  s.powerText = s.powerClass == kHighPower ? "HP" : s.powerClass == kLowPower ? "LP" : "";
  FormWindow(17, 9, 51, 10);
  Screen().Write(" " + s.categoryText + " " + s.powerText);
  State().step = static_cast<std::int8_t>(back ? 3 : 5);
}

// --- Step 5: QTH and district -------------------------------------------------------

void AskQth() {
  ContestSettings& s = Settings();
  FormWindow(7, 10, 17, 10);
  Screen().Write("QTH     :");
  bool back = false;
  if (!Honoured()) {
    FormWindow(28, 11, 80, 11);
    Screen().Write("(Необходимо указать QTH и район по \"RDA\")"_cp866);
    int c = EndColumn(s.qth);
    for (;;) {
      DrawField(17, 10, 80, s.qth, c);
      const Key k = ReadSetupKey();
      if (EditKey(s.qth, c, kFreeTextRule, k)) continue;
      if (k.IsExt(key::kShiftTab)) {
        back = true;
        break;
      }
      if (k.Is(key::kCtrlEnter)) TakePreviousSetup();
      if ((k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) && s.qth.size() >= 4) break;
    }
  }
  FormWindow(17, 10, 80, 10);
  Screen().Write(" " + s.qth);
  FormWindow(27, 11, 80, 11);
  State().step = static_cast<std::int8_t>(back ? 3 : 6);
}

// --- Step 6: own locator, perhaps from coordinates --------------------------------

std::optional<int> WholeNumber(const std::string& text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  int n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    n = n * 10 + (text[i] - '0');
  }
  return text.starts_with('-') ? -n : n;
}

void ClearCoordinatesError() { FormWindow(30, 17, 59, 17); }
void ShowCoordinatesError() {
  OpenWindow(30, 17, 59, 17, kRed, kWhite);
  Screen().Write(" Неверные значения координат!"_cp866);
}

// The question and, on "Y", the two degree fields. Returns the locator
// worked out from them, or nothing on "N".
std::optional<std::string> OfferCoordinates() {
  OpenWindow(25, 11, 75, 11, Shell().BarColour, kLightCyan);
  constexpr std::string_view kQuestion = "Определить ваш QTH-locator по координатам?  Y/N"_cp866;
  Screen().Write(kQuestion);
  Screen().GotoXY(static_cast<int>(kQuestion.size()) - 2, 1);
  for (;;) {
    const Key k = ReadSetupKey();
    if (k.Is('N') || k.Is('n')) return std::nullopt;
    if (k.Is('Y') || k.Is('y')) break;
  }
  FormWindow(25, 11, 75, 16);
  TextScreen& screen = Screen();
  screen.WriteLn(" Coordinates:       °North        °East"_cp866);
  screen.TextColor(kYellow);
  screen.WriteLn("Для правильного определения квадрата следует"_cp866);
  screen.WriteLn("вводить целые значение градусов своей широты"_cp866);
  screen.WriteLn("и долготы, не округляя их в большую сторону!"_cp866);
  screen.WriteLn("   Для южной широты или западной долготы"_cp866);
  screen.Write(" введите отрицательные значения координат!"_cp866);

  static constexpr int kFieldX[2] = {38, 52};
  static constexpr int kRange[2] = {90, 180};
  std::array<std::string, 2> texts;
  std::array<int, 2> values{};
  int field = 0;
  int c = 2;
  for (;;) {
    const int other = 1 - field;
    DrawField(kFieldX[other], 11, kFieldX[other] + 5, texts[other], EndColumn(texts[other]));
    DrawField(kFieldX[field], 11, kFieldX[field] + 5, texts[field], c);
    const Key k = ReadSetupKey();
    ClearCoordinatesError();
    if (EditKey(texts[field], c, kDegreeRule, k)) continue;
    const bool enter = k.Is(key::kEnter);
    if (!enter && !k.Is(key::kTab) && !k.Is(' ')) continue;
    const std::optional<int> value = WholeNumber(texts[field]);
    if (!value || *value < -kRange[field] || *value > kRange[field]) {
      ShowCoordinatesError();
      continue;
    }
    values[field] = *value;
    if (enter && field == 1) break;
    field = other;
    c = EndColumn(texts[field]);
  }
  FormWindow(24, 11, 75, 16);
  return LocatorFromDegrees(values[0], values[1]);
}

// Letters "A" to "R" at the first two places, digits at the last two.
bool EditLocatorKey(std::string& locator, int& c, const Key& k) {
  if (k.code >= 32 && k.code != key::kEsc) {
    const char ch = UpCase(static_cast<char>(k.code));
    const bool letter = IsLocatorFieldLetter(ch) && (c == 2 || c == 3);
    const bool digit = IsDecimalDigit(ch) && (c == 4 || c == 5);
    if (letter || digit) {
      locator.insert(static_cast<std::size_t>(c) - 2, 1, ch);
      if (locator.size() > 4) locator.resize(4);
      ++c;
    }
    return true;
  }
  return MoveKey(locator, c, k);
}

void AskLocator() {
  ContestSettings& s = Settings();
  FormWindow(7, 11, 16, 11);
  Screen().Write("QTH-LOC :");
  bool back = false;
  // A restored locator that is no locator is asked for, whatever the
  // previous setup says: every distance is measured from it.
  if (!Honoured() || !WellFormedLocator(s.locator)) {
    ShowHint(33, 11);
    DrawField(17, 11, 22, s.locator, EndColumn(s.locator));
    // A declined offer stays on the row; a taken one has cleared it, and the
    // hint comes back there.
    if (const std::optional<std::string> found = OfferCoordinates()) {
      Assign(s.locator, *found, 4);
      ShowHint(33, 11);
    }
    int c = EndColumn(s.locator);
    for (;;) {
      DrawField(17, 11, 22, s.locator, c);
      const Key k = ReadSetupKey();
      if (k.IsExt(key::kShiftTab)) {
        back = true;
        break;
      }
      if (k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) {
        if (k.Is(key::kCtrlEnter)) TakePreviousSetup();
        if (WellFormedLocator(s.locator)) break;
        continue;
      }
      EditLocatorKey(s.locator, c, k);
    }
    FormWindow(24, 11, 75, 11);
  }
  FormWindow(17, 11, 22, 11);
  Screen().Write(" " + s.locator);
  SetOwnLocator(s.locator);
  State().step = static_cast<std::int8_t>(back ? 5 : 7);
}

// --- Steps 7 and 8: operator names and postal address -----------------------------

// Edits three lines in the field window from row y; false when the step
// goes on, true on Shift+Tab.
bool EditThreeLines(std::array<std::string, 3>& lines, int y) {
  std::size_t line = 0;
  int c = EndColumn(lines[0]);
  for (;;) {
    FieldWindow(17, y, 80, y + 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Screen().GotoXY(1, static_cast<int>(i) + 1);
      Screen().Write(" " + lines[i]);
    }
    Screen().GotoXY(c, static_cast<int>(line) + 1);
    const Key k = ReadSetupKey();
    if (EditKey(lines[line], c, kFreeTextRule, k)) continue;
    if (k.IsExt(key::kShiftTab)) return true;
    if (k.IsExt(key::kUp) && line > 0) {
      c = EndColumn(lines[--line]);
    } else if (k.IsExt(key::kDown) && line < 2) {
      c = EndColumn(lines[++line]);
    } else if (k.Is(key::kTab) || k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) {
      if (line < 2 && !lines[line].empty()) {
        c = EndColumn(lines[++line]);
      } else if (!lines[0].empty()) {
        return false;
      }
    }
  }
}

// Writes the lines worth showing (not empty, not starting with a blank or a
// control code) one per row from row y; returns how many.
int WriteLines(const std::array<std::string, 3>& lines, int y) {
  int written = 0;
  for (const std::string& line : lines) {
    if (!(line > "!")) continue;
    FormWindow(17, y + written, 80, y + written);
    Screen().Write(line);
    ++written;
  }
  return written;
}

void AskNames() {
  ContestSettings& s = Settings();
  FormWindow(7, 12, 16, 14);
  Screen().WriteLn("Name 1  :");
  Screen().WriteLn("Name 2  :");
  Screen().Write("Name 3  :");
  const bool back = !Honoured() && EditThreeLines(s.operatorNames, 12);
  FormWindow(17, 12, 80, 15);
  const int written = WriteLines(s.operatorNames, 12);
  // Going back to the locator the form starts again below it.
  if (back)
    State().formRow = 11;
  else
    AdvanceFormRow(written);
  State().step = static_cast<std::int8_t>(back ? 6 : 8);
}

void AskAddress() {
  ContestSettings& s = Settings();
  const int row = FormRow();
  FormWindow(7, row + 1, 17, row + 2);
  Screen().Write("Address :");
  const bool back = !Honoured() && EditThreeLines(s.addressLines, row + 1);
  if (back) {
    // The label goes too: the names step may end on another row.
    FormWindow(7, row + 1, 80, row + 4);
    State().formRow = 11;
  } else {
    FormWindow(17, row + 1, 80, row + 4);
    AdvanceFormRow(WriteLines(s.addressLines, row + 1));
  }
  State().step = static_cast<std::int8_t>(back ? 7 : 9);
}

// --- Steps 9 and 10: e-mail and club -------------------------------------------------

// A one-row text step at row y; Tab goes on too when tabGoesOn.
void EditLineStep(std::string& text, const FieldRule& rule, int y, bool tabGoesOn) {
  int c = EndColumn(text);
  for (;;) {
    DrawField(17, y, 80, text, c);
    const Key k = ReadSetupKey();
    if (EditKey(text, c, rule, k)) continue;
    if (k.Is(key::kCtrlEnter)) {
      TakePreviousSetup();
      return;
    }
    if (k.Is(key::kEnter) || (tabGoesOn && k.Is(key::kTab))) return;
  }
}

void AskEmail() {
  ContestSettings& s = Settings();
  FormWindow(7, FormRow() + 1, 16, FormRow() + 1);
  Screen().Write("E-Mail  :");
  if (!Honoured()) EditLineStep(s.email, kMailRule, FormRow() + 1, true);
  AdvanceFormRow(1);
  FormWindow(17, FormRow(), 80, FormRow());
  Screen().Write(s.email);
  State().step = 10;
}

void AskClub() {
  ContestSettings& s = Settings();
  AdvanceFormRow(1);
  FormWindow(7, FormRow(), 17, FormRow());
  Screen().Write("Club    :");
  if (!Honoured()) EditLineStep(s.club, kFreeTextRule, FormRow(), false);
  FormWindow(17, FormRow(), 80, FormRow());
  Screen().Write(s.club);
  State().step = 11;
}

// --- Step 11: operating mode -------------------------------------------------------

void AskOperatingMode() {
  ContestSettings& s = Settings();
  const int choices = s.emissionMode == kCw ? 3 : 2;
  // There is no phone training: the simulator only sends CW.
  if (s.operatingMode < 1 || s.operatingMode > choices) s.operatingMode = kOperating;
  const int row = FormRow();
  FormWindow(7, row + 1, 17, row + 2);
  Screen().Write("Style   :   " + std::string(kUpDown.substr(1)));
  if (!Honoured()) {
    ShowHint(31, row + 1);
    const auto draw = [&](int mode, bool current) {
      DrawListEntry(17, row + mode, 27, OperatingModeName[static_cast<std::size_t>(mode)], current);
    };
    for (int mode = 1; mode <= choices; ++mode)
      if (mode != s.operatingMode) draw(mode, false);
    draw(s.operatingMode, true);
    for (;;) {
      const Key k = ReadSetupKey();
      const int old = s.operatingMode;
      int now = old;
      if (k.IsExt(key::kUp)) now = Wrapped(old - 1, 1, choices);
      else if (k.IsExt(key::kDown)) now = Wrapped(old + 1, 1, choices);
      else if (k.IsExtAnyOf({key::kHome, key::kPgUp, key::kCtrlHome, key::kCtrlPgUp})) now = 1;
      else if (k.IsExtAnyOf({key::kEnd, key::kPgDn, key::kCtrlEnd, key::kCtrlPgDn})) now = choices;
      else if (k.Is(key::kEnter)) break;
      else if (k.Is(key::kCtrlEnter)) {
        TakePreviousSetup();
        break;
      }
      if (now != old) {
        s.operatingMode = static_cast<std::int8_t>(now);
        draw(old, false);
        draw(now, true);
      }
    }
  }
  FormWindow(17, row + 1, 76, row + 3);
  Screen().Write(OperatingModeName[static_cast<std::size_t>(s.operatingMode)]);
  AdvanceFormRow(1);
  State().styleRow = State().formRow;
  State().step = 12;
}

// --- Step 13: sent serial number ----------------------------------------------------

std::size_t FirstCapital(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && !IsCapitalLatin(text[i])) ++i;
  return i;
}

void SentNumberKey(std::string& sent, int& c, const Key& k) {
  const ContestSettings& s = Settings();
  SetupState& st = State();
  const char ch = UpCase(static_cast<char>(k.code));
  const auto under = static_cast<std::size_t>(c) - 2;  // index of the character under the cursor
  if (IsDecimalDigit(ch)) {
    st.sentEdited = true;
    if (c <= 4) {
      // On the locator the digit goes in front of it; on a digit it
      // replaces that digit.
      if (under + 1 < sent.size() && IsCapitalLatin(sent[under + 1])) sent.insert(under, 1, ch);
      else if (under < sent.size())
        sent[under] = ch;
      else
        sent.push_back(ch);
      if (sent.size() > 8) sent.resize(8);
      ++c;
    } else if (sent.size() < 8) {
      sent.insert(under < sent.size() ? under : sent.size(), 1, ch);
    } else {
      sent[under] = ch;
    }
  } else if (k.IsExt(key::kRight)) {
    if (c < 5 && under < sent.size() && IsDecimalDigit(sent[under])) ++c;
  } else if (k.IsExt(key::kLeft)) {
    if (c > 2) --c;
  } else if (k.IsExt(key::kHome)) {
    c = 2;
  } else if (k.Is(key::kBackspace)) {
    st.sentEdited = true;
    if (c > 2) {
      --c;
      if (static_cast<std::size_t>(c) - 2 < sent.size()) sent.erase(static_cast<std::size_t>(c) - 2, 1);
    }
  } else if (k.IsExt(key::kDel)) {
    st.sentEdited = true;
    if (under < sent.size()) sent.erase(under, 1);
  } else if (k.Is(key::kEsc)) {
    st.sentEdited = true;
    sent = s.locator;
    c = 2;
  }
}

void AskSentNumber() {
  ContestSettings& s = Settings();
  std::string& sent = s.sentExchange;
  Assign(sent, sent.substr(0, FirstCapital(sent)) + s.locator, 8);
  AdvanceFormRow(1);
  const int row = FormRow();
  FormWindow(6, row, 16, row);
  Screen().Write(" Sent NR :");
  if (!Honoured()) {
    int c = 5;
    for (;;) {
      DrawField(17, row, 26, sent, c);
      const Key k = ReadSetupKey();
      if ((k.Is(key::kEnter) || k.Is(key::kCtrlEnter)) && sent.size() >= 5) break;
      SentNumberKey(sent, c, k);
    }
  }
  // The serial number is the leading digits, at least three and at most
  // four, so that the locator always follows in full.
  const std::string head = sent.substr(0, FirstCapital(sent));
  std::size_t n = 0;
  while (n < head.size() && n < 4 && IsDecimalDigit(head[n])) ++n;
  std::string digits = head.substr(0, n);
  if (digits.size() < 3) digits.insert(0, digits.empty() ? "001" : std::string(3 - digits.size(), '0'));
  s.serialNumber = static_cast<std::uint16_t>(std::stoi(digits));
  Assign(sent, digits + s.locator, 8);
  FormWindow(17, row, 80, row);
  Screen().Write(sent);
  State().step = 14;
}

// --- Step 14: confirmation -------------------------------------------------------------

void Confirm() {
  AdvanceFormRow(2);
  const int row = FormRow();
  OpenWindow(17, row, 27, row, kRed, kWhite);
  Screen().Write(" OK? (Y/N)");
  Screen().GotoXY(7, 1);  // on the "Y"
  for (;;) {
    const Key k = ReadSetupKey();
    if (k.Is('Y') || k.Is('y')) {
      FormWindow(17, row, 27, row);
      State().step = 15;
      return;
    }
    if (k.Is('N') || k.Is('n')) {
      FormWindow(3, 5, 80, 25);
      State().step = 0;
      State().usePreviousSetup = false;
      State().formRow = 11;
      return;
    }
  }
}

void RunStep(int step, std::optional<std::string>& typedTitle) {
  switch (step) {
    case 0: {
      const std::string offered = Settings().contestTitle;
      AskTitle();
      if (Settings().contestTitle != offered) typedTitle = Settings().contestTitle;
      break;
    }
    case 1: AskEmission(); break;
    case 2: AskCall(typedTitle); break;
    case 3: AskCategory(); break;
    case 4: AskPower(); break;
    case 5: AskQth(); break;
    case 6: AskLocator(); break;
    case 7: AskNames(); break;
    case 8: AskAddress(); break;
    case 9: AskEmail(); break;
    case 10: AskClub(); break;
    case 11: AskOperatingMode(); break;
    case 12:
      StartRig();
      ReadTrainerSettings();
      if (CwMode() && LiveMode()) SelectSoundAndPort();
      // A phone run: the line that keys the transmitter for the voice
      // messages, shown only when Ports.ini names one.
      if (VoiceKeyerOn()) SelectVoicePtt();
      State().step = 13;
      break;
    case 13: AskSentNumber(); break;
    case 14: Confirm(); break;
    default: State().step = 15; break;
  }
}

}  // namespace

bool WellFormedLocator(const std::string& locator) { return IsLocatorSquare(locator); }

std::string LocatorFromDegrees(int latitude, int longitude) {
  // Latitude: 10-degree fields and 1-degree squares from the south pole;
  // longitude: 20-degree fields and 2-degree squares from 180 west. A
  // negative entry is the whole part of a position just below it, so it is
  // placed one degree lower, except at the pole and the date line.
  int latField, latSquare, lonField, lonSquare;
  if (latitude >= 0) {
    latSquare = latitude % 10;
    latField = (latitude == 90 ? 179 : latitude + 90) / 10;
  } else {
    const int below = (latitude > -90 ? latitude - 1 : latitude) + 90;
    latSquare = below % 10;
    latField = below / 10;
  }
  if (longitude >= 0) {
    lonSquare = longitude % 20 / 2;
    lonField = (longitude == 180 ? 0 : longitude + 180) / 20;
  } else {
    const int below = (longitude > -180 ? longitude - 1 : longitude) + 180;
    lonSquare = below % 20 / 2;
    lonField = below / 20;
  }
  return {static_cast<char>('A' + lonField), static_cast<char>('A' + latField), static_cast<char>('0' + lonSquare),
          static_cast<char>('0' + latSquare)};
}

void RunSetup() {
  SetupState& st = State();
  LoadSettingsFile();
  LoadAddressFile();
  st.step = 0;
  st.formRow = 11;
  std::optional<std::string> typedTitle;
  while (st.step <= 14) RunStep(st.step, typedTitle);

  // A number typed in the setup wins over the one the log would give.
  const std::string sent = Settings().sentExchange;
  StartLog();
  if (st.sentEdited) Settings().sentExchange = sent;
  if (CwMode() && LiveMode()) CheckCwSpeed();
  // The voice keyer's PTT lead time.
  if (VoiceKeyerOn()) ScaleTimings();
  if (Settings().operatingMode == kTraining) OpenMistakesList();
}
