#include "keyer/keyer_panels.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "keyer/keyer_data.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "shell/text_util.h"

namespace {
constexpr std::size_t kDateLength = 10;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
}  // namespace

void StepSpeed(int direction) {
  std::uint8_t& step = Settings().speedIndex;
  if (direction == 1 && step > kFastestSpeedStep) --step;
  if (direction == 2 && step < kSlowestSpeedStep) ++step;
  // A stored step outside the table is shown as the nearest one.
  const int shown = step < kFastestSpeedStep ? kFastestSpeedStep : step > kSlowestSpeedStep ? kSlowestSpeedStep : step;
  OpenWindow(74, 22, 80, 22, gShell.BarColour, gShell.TextColour);
  Screen().Write(std::string(SpeedLabels[static_cast<std::size_t>(shown)]) + " WpM");
}

void EditDate() {
  TextScreen& s = Screen();
  std::string text = Cut(gShell.TodayDate, kDateLength);
  OpenWindow(59, 21, 67, 21, 4, 15);
  s.Write(" Date :");
  SelectWindow(67, 21, 77, 21);
  std::size_t cursor = text.size() + 1;  // after the text: 11 for a whole date

  for (;;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    bool enter = false;
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      switch (scan) {
        case key::kAltN: enter = true; break;
        case key::kHome: cursor = 1; break;
        case key::kLeft:
          if (cursor > 1) --cursor;
          break;
        case key::kRight:
          if (cursor <= text.size()) ++cursor;
          break;
        case key::kEnd: cursor = text.size() + 1; break;
        case key::kDel:
          if (cursor <= text.size()) text.erase(cursor - 1, 1);
          break;
        default: break;
      }
    } else if (IsDigit(c)) {
      // Digits go only where the year, the month and the day stand.
      if ((cursor >= 1 && cursor <= 4) || cursor == 6 || cursor == 7 || cursor == 9 || cursor == 10) {
        text.insert(cursor - 1, 1, static_cast<char>(c));
        if (text.size() > kDateLength) text.resize(kDateLength);
        ++cursor;
      }
    } else if (c == '-') {
      if (cursor == 5 || cursor == 8) {
        text.insert(cursor - 1, 1, '-');
        if (text.size() > kDateLength) text.resize(kDateLength);
        ++cursor;
      }
    } else if (c == key::kBackspace) {
      if (cursor > 1) {
        text.erase(cursor - 2, 1);
        --cursor;
      }
    } else if (c == key::kEnter || c == key::kEsc) {
      enter = true;
    }
    if (enter) {
      if (text.size() == kDateLength) break;
      Beep();  // an incomplete date is refused
    }
  }

  gShell.TodayDate = text;
  OpenWindow(56, 21, 80, 21, CwMode() ? gShell.BarColour : gShell.PanelColour, gShell.TextColour);
  PlaceEntryCursor();
}
