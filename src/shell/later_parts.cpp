// Placeholders for operations whose rooms are still to come. Each does the
// least that keeps the start-up and the main loop running: nothing, except
// the Enter, Ins and queued requests, which move between the fields and log
// a complete contact without sending anything.
#include "shell/later_parts.h"

#include "keyer/keyer_data.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"

void BuildMorseTable() {}
void ReadMessageFile() {}

// Takes the port as it stands; the keys that end the step mean what they
// mean in the step itself, so the setup goes on as it will.
void SelectSoundAndPort() {
  SetupState& st = gSetup.state;
  ++st.formRow;
  if (st.previousSetupAvailable && st.usePreviousSetup) return;
  for (;;) {
    const std::uint8_t c = ReadKey();
    if (c == key::kEnter) return;
    if (c == key::kCtrlEnter) {
      if (st.previousSetupAvailable) st.usePreviousSetup = true;
      return;
    }
    if (c == 0 && ReadKey() == key::kAltX) {
      RestoreScreen();
      ExitProgram(0);
    }
  }
}
void CheckCwSpeed() {}

void EditPttDelay() {}
void EditAutoCqPause() {}

void EditMessages() {}
std::string_view MessageSlot(int) { return {}; }
void SendText(std::string_view, bool) {}
void SendSlot(int) {}
void FunctionKeyAction(int) {}

void InsAction() {
  if (gQso.CallField.size() > 2) {
    gQso.ActiveField = 2;
    gQso.CursorPos = static_cast<int>(gQso.ExchangeField.size()) + 1;
    DrawExchangeField();
  }
}

void EnterKey() {
  const int s = EntryContentCode();
  switch (s) {
    case 1:
    case 5:
      if (gQso.ActiveField == 1) {
        if (gQso.CallField.size() > 1) {
          gQso.ActiveField = 2;
          gQso.CursorPos = static_cast<int>(gQso.ExchangeField.size()) + 1;
        }
      } else {
        gQso.ActiveField = 1;
        gQso.CursorPos = static_cast<int>(gQso.CallField.size()) + 1;
      }
      break;
    case 2:
      gQso.ActiveField = 1;
      gQso.CursorPos = 1;
      break;
    case 6:
      gQso.ActiveField = 1;
      gQso.CursorPos = static_cast<int>(gQso.CallField.size()) + 1;
      break;
    case 3:
    case 7:
      if (ValidateCall()) {
        gShell.Pass.ExchangeStep = 2;
        if (EntryContentCode() == s) {
          gShell.LoopRequest = 3;
          if (s == 7) gKeyer.CwState = 8;
        }
      }
      break;
    default:
      break;
  }
  ReturnToEntryField();
}

void RunAutoCq() {}
void RunKeyboardSender() {}
void EditSerial() {}

void ProcessPendingSends() {
  if (!CwMode()) return;
  while (gQso.PendingKey != 0) {
    ClockTick();
    const std::uint8_t r = gQso.PendingKey;
    gQso.PendingKey = 0;
    if (r == 21 || r == 22) {
      if (ContactComplete()) gShell.LoopRequest = 3;
    } else if (r == 25) {
      InsAction();
    } else if (r == 30) {
      EnterKey();
    }
  }
}

void SimReply() {}
