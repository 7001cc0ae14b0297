#include "keyer/keyboard_sender.h"

#include <deque>
#include <string_view>

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/text_keying.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"

namespace {

constexpr MonoNs kPollNs = 10 * kNsPerMs;
constexpr int kSpaceUnits = 6;

// A message sent from here takes no key into the entry fields: what is
// typed meanwhile is keyed after it. Esc (or Alt+K) stops it, drops what
// was typed before, and ends the sender; false then.
bool Send(std::string_view text) {
  KeyerData& k = gKeyer;
  k.SenderMessage = true;
  ClearStopRequest();
  SendText(text, true);
  k.SenderMessage = false;
  return !Qso().StopFlag;
}
bool Send(int slot) { return Send(MessageSlot(slot)); }

bool Cyrillic(std::uint8_t c) { return (c >= 128 && c <= 175) || (c >= 224 && c <= 239); }

// One character key; false when the sender is finished.
bool CharacterKey(std::uint8_t c) {
  switch (c) {
    case key::kEnter: return Send("DE $");
    case key::kCtrlS: gKeyer.SidetoneOn = !gKeyer.SidetoneOn; return true;
    case key::kEsc: return false;
    case ' ':
      if (TextKeyerTakes()) {
        TextWordSpace(false);
      } else {
        Delay(kSpaceUnits * static_cast<std::uint32_t>(DotUnits(TheSettings().speedIndex)));
      }
      return true;
    case '+':
    case '=':
      if (!Send(21)) return false;
      if (ContactComplete()) {
        AskToLogContact();
        gKeyer.CwState = kCwLoggedNextCaller;
        return false;
      }
      return true;
    case '-':
    case '_': return Send(22);
    case '\\':
    case '|': return Send(23);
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
    AskToQuit();
    WritePort(gKeyer.TransmitByte);
    ShowSenderMode(true);
  } else if (scan >= key::F(1) && scan <= key::F(9)) {
    return Send(scan - key::F(1) + 1);
  } else if (scan >= key::ShiftF(1) && scan <= key::ShiftF(10)) {
    return Send(scan - key::ShiftF(1) + 11);
  } else if (scan == key::kAltF9 || scan == key::kAltF10) {
    StepSpeed(scan == key::kAltF9 ? kSpeedSlower : kSpeedFaster);
  }
  return true;
}

// The next key: one typed while a message went out, or from the keyboard;
// false when none came by the next tick.
bool NextKey(std::uint8_t& c, std::uint8_t& scan) {
  std::deque<std::uint8_t>& ahead = gKeyer.SenderTypedAhead;
  if (!ahead.empty()) {
    c = ahead.front();
    ahead.pop_front();
    scan = 0;
    if (c == 0 && !ahead.empty()) {
      scan = ahead.front();
      ahead.pop_front();
    }
    return true;
  }
  // The key is read the moment it comes; the clock ticks in between.
  Sys().keyboard->WaitKeyUntil(Sys().clock->Now() + kPollNs);
  WaitTick();
  if (!KeyPressed()) return false;
  c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
  scan = c == 0 ? ReadKey() : 0;
  return true;
}

}  // namespace

void SenderMessageKey() {
  KeyerData& k = gKeyer;
  const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
  const std::uint8_t scan = c == 0 ? ReadKey() : 0;
  if (c == key::kEsc || (c == 0 && scan == key::kAltK)) {
    RequestStop();
    k.SenderTypedAhead.clear();
  } else if (c == 0 && (scan == key::kAltF9 || scan == key::kAltF10)) {
    StepSpeed(scan == key::kAltF9 ? kSpeedSlower : kSpeedFaster);
    FollowSpeedChange();
  } else {
    k.SenderTypedAhead.push_back(c);
    if (c == 0) k.SenderTypedAhead.push_back(scan);
  }
}

void RunKeyboardSender() {
  const StopWatch stop(kSenderAltKeys, {});
  BeginTransmission();
  WritePort(gKeyer.TransmitByte);
  ShowSenderMode(true);
  ReturnToEntryField();
  gKeyer.SenderTypedAhead.clear();
  for (bool going = true; going;) {
    std::uint8_t c = 0, scan = 0;
    if (!NextKey(c, scan)) continue;
    going = c != 0 ? CharacterKey(c) : ExtendedKey(scan);
    ReturnToEntryField();
  }
  // Keys typed after the Esc that stopped a message, or during the TU of
  // the contact logged, are the entry line's.
  for (std::uint8_t code : gKeyer.SenderTypedAhead) HoldEntryKey(false, code);
  gKeyer.SenderTypedAhead.clear();
  if (TextKeyerSends()) TextFinish(false);
  Sys().speaker->NoSound();
  WritePort(gKeyer.IdleByte);
  ShowSenderMode(false);
  ReturnToEntryField();
}
