#include "keyer/auto_cq.h"

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "log/dupe_check.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr int kPauseSteps = 100;

// Written over the F10 cap's label, not cleared: the window's last column is
// the cap's right edge.
void ShowAuto(int colour) {
  SelectWindow(59, 24, 63, 24);
  Screen().TextBackground(Shell().BarColour);
  Screen().TextColor(colour);
  Screen().Write("AUTO");
}

// A key read in the pause between two calls.
void PauseKey() {
  const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
  if (c == 0) {
    switch (const std::uint8_t scan = ReadKey()) {
      case key::kUp:
      case key::kAltF10: StepSpeed(kSpeedFaster); break;
      case key::kDown:
      case key::kAltF9: StepSpeed(kSpeedSlower); break;
      default:
        // Any other key ends the automatic CQ; one of the key map's (Alt+X,
        // Shift+Tab...) is carried out after it.
        RequestStop();
        KeepKeyForAfterSending(true, scan);
        break;
    }
    ReturnToEntryField();
    return;
  }
  if (c == '*') {
    ToggleHalfBaud();
    return;
  }
  RequestStop();
  void (*const handler)() = c >= 8 && c <= 90 ? Qso().KeyTable[c] : nullptr;
  if (handler != nullptr && handler != &IgnoreKey) {
    // A typed letter starts the call in the entry line.
    SetKeyBeingHandled(c);
    handler();
    if (Qso().CallChanged) {
      ShowPartialMatches();
      CallChangeSeen();
    }
  } else {
    // One of the key map's (Ctrl+Enter, the backquote) follows the end.
    KeepKeyForAfterSending(false, c);
  }
  ReturnToEntryField();
}

}  // namespace

void RunAutoCq() {
  const StopWatch stop(kSpeedKeysWhileSending, kAltKeysAfterStop);
  gKeyer.AutoCqRunning = true;
  SetCqMode(true);
  ShowAuto(15);
  ReturnToEntryField();
  while (!Qso().StopFlag) {
    SendSlot(kSlotAutoCq);
    // A request queued during the call (a function key, Ins) ends the
    // automatic CQ and is carried out next, with PTT still on for it; the
    // transmitter is never left on through the pause.
    if (Qso().PendingKey != 0) break;
    // So does a key that waits for the end of the sending.
    if (!gKeyer.WaitingKeys.empty()) break;
    ReleasePtt();
    for (int i = 0; i < kPauseSteps && !Qso().StopFlag; ++i) {
      DelayPolled(gKeyer.AutoCqStepUnits, &PauseKey);
      WaitTick();
      // Calling on unseen, the operator could not tell it was still going.
      if (Sys().keyboard->ScreenHidden()) RequestStop();
    }
  }
  gKeyer.AutoCqRunning = false;
  ShowAuto(3);
  ReturnToEntryField();
}
