#include "keyer/keyboard_sender.h"

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "keyer/text_keying.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/score_table.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"

namespace {

constexpr MonoNs kPollNs = 10 * kNsPerMs;
constexpr int kSpaceUnits = 6;

// Slots sent from here look at no key meanwhile: what is typed is keyed
// after them, and nothing reaches the entry fields.
void Send(int slot) { SendText(MessageSlot(slot), false); }

bool Cyrillic(std::uint8_t c) { return (c >= 128 && c <= 175) || (c >= 224 && c <= 239); }

// One character key; false when the sender is finished.
bool CharacterKey(std::uint8_t c) {
  switch (c) {
    case key::kEnter: SendText("DE $", false); return true;
    case key::kCtrlS: gQso.SidetoneOn = !gQso.SidetoneOn; return true;
    case key::kEsc: return false;
    case ' ':
      if (TextKeyerTakes()) {
        TextWordSpace(false);
      } else {
        Delay(kSpaceUnits * static_cast<std::uint32_t>(DotUnits(Settings().speedIndex)));
      }
      return true;
    case '+':
    case '=':
      Send(21);
      if (ContactComplete()) {
        gShell.LoopRequest = kLogEntryContact;
        gKeyer.CwState = kCwLoggedNextCaller;
        return false;
      }
      return true;
    case '-':
    case '_': Send(22); return true;
    case '\\':
    case '|': Send(23); return true;
    default:
      if ((c >= '"' && c <= 'Z') || Cyrillic(c)) KeyBareCharacter(MorseEntry(c));
      return true;
  }
}

// One extended key; false when the sender is finished.
bool ExtendedKey(std::uint8_t scan) {
  if (scan == key::kAltK) return false;
  if (scan == key::kAltQ || scan == key::kAltX) {
    // The transmitter is not held on while the question waits; declined,
    // the sender goes on with PTT on again.
    WritePort(gKeyer.IdleByte);
    ConfirmQuit();
    WritePort(gKeyer.TransmitByte);
    ShowSenderMode(true);
  } else if (scan >= key::F(1) && scan <= key::F(9)) {
    Send(scan - key::F(1) + 1);
  } else if (scan >= key::ShiftF(1) && scan <= key::ShiftF(10)) {
    Send(scan - key::ShiftF(1) + 11);
  } else if (scan == key::kAltF9 || scan == key::kAltF10) {
    StepSpeed(scan == key::kAltF9 ? 2 : 1);
  }
  return true;
}

}  // namespace

void RunKeyboardSender() {
  // Alt+K ends the sender as Esc does, Alt+Q and Alt+X let the transmitter
  // go while they ask, and the speed keys step the speed.
  const StopWatch stop({key::kAltK, key::kAltQ, key::kAltX, key::kAltF9, key::kAltF10}, {});
  BeginTransmission();
  WritePort(gKeyer.TransmitByte);
  ShowSenderMode(true);
  ReturnToEntryField();
  for (bool going = true; going;) {
    // The key is read the moment it comes; the clock ticks in between.
    Sys().keyboard->WaitKeyUntil(Sys().clock->Now() + kPollNs);
    ClockTick();
    if (!KeyPressed()) continue;
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    going = c != 0 ? CharacterKey(c) : ExtendedKey(ReadKey());
    ReturnToEntryField();
  }
  if (TextKeyerSends()) TextFinish(false);
  Sys().speaker->NoSound();
  WritePort(gKeyer.IdleByte);
  ShowSenderMode(false);
  ReturnToEntryField();
}
