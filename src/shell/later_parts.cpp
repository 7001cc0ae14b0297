// Placeholders for operations whose rooms are still to come. Each does the
// least that keeps the start-up and the main loop running: nothing, except
// the Enter, Ins and queued requests, which move between the fields and log
// a complete contact (the queued requests send their message first).
#include "shell/later_parts.h"

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "shell/text_util.h"

void HandleSendingKey() {
  const std::uint8_t c = ReadKey();
  if (c == 0) {
    ReadKey();
    return;
  }
  gQso.LastKey = static_cast<std::uint8_t>(UpCase(static_cast<char>(c)));
  if (void (*handler)() = gQso.KeyTable[gQso.LastKey]) handler();
  if (gKeyer.AutoCqRunning) gQso.StopFlag = true;
}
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
    if (r >= 1 && r <= 20) {
      SendText(" " + std::string(MessageSlot(r)), true);
    } else if (r == 21 || r == 22) {
      SendText(" " + std::string(MessageSlot(r)), true);
      if (ContactComplete()) gShell.LoopRequest = 3;
    } else if (r == 25) {
      InsAction();
    } else if (r == 30) {
      EnterKey();
    }
  }
  // A request that sent nothing leaves no transmitter on.
  ReleasePtt();
}

void SimReply() {}
