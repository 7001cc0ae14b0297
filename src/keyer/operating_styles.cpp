#include "keyer/operating_styles.h"

#include <string>

#include "keyer/keyer_data.h"
#include "platform/platform.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "shell/text_util.h"

namespace {
constexpr int kMaxSerial = 9999;
}

void SetCqMode(bool on) {
  gKeyer.CqMode = on;
  if (gKeyer.VolaStyle) {
    OpenWindow(68, 24, 74, 24, gShell.BarColour, 15);
    Screen().Write(on ? "  CQ  " : "Search");
    PlaceEntryCursor();
  }
}

void ShowEntryStyle() {
  OpenWindow(65, 23, 78, 25, gShell.BarColour, gShell.TextColour);
  DrawKeyCap(10);
  if (gKeyer.VolaStyle) {
    WriteAt(2, 1, "ENTER");
    WriteAt(7, 3, "VOLA");
    SetCqMode(gKeyer.CqMode);
  } else {
    WriteAt(7, 3, "MIRO");
  }
  PlaceEntryCursor();
}

void ShowSenderMode(bool on) {
  // Written over, not cleared: the speed shares the line.
  SelectWindow(57, 22, 80, 22);
  Screen().TextBackground(gShell.BarColour);
  Screen().TextColor(on ? 15 : gShell.TextColour);
  Screen().Write(on ? "KeyBoard sender:" : "FuncKeys sender:");
}

void StepSerial(int direction, bool show) {
  ContestSettings& st = Settings();
  if (direction > 0 && st.serialNumber < kMaxSerial) ++st.serialNumber;
  if (direction < 0 && st.serialNumber > 1) --st.serialNumber;
  // Three digits at least, as the exchange is always read back.
  std::string serial = std::to_string(st.serialNumber);
  if (serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  Assign(st.sentExchange, serial + st.locator, 8);
  if (show) {
    OpenWindow(31, 21, 39, 21, gShell.TextColour, gShell.PanelColour);
    Screen().Write(st.sentExchange);
    PlaceEntryCursor();
  }
}
