#include "keyer/typing_ahead.h"

#include "keyer/keyer_data.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"

namespace {

// The characters that type or move in the entry fields, and the extended
// keys that do.
bool EditsEntryLine(bool extended, std::uint8_t code) {
  if (extended) {
    return code == key::kHome || code == key::kLeft || code == key::kRight || code == key::kEnd ||
           code == key::kDel || code == key::kAltW;
  }
  void (*const handler)() = Qso().KeyTable[code];
  return handler == &TypeChar || handler == &TypeSlash || handler == &DeleteBack || handler == &NextField ||
         handler == &NextFieldWithCompletion;
}

}  // namespace

bool IsClosingRequest(std::uint8_t request) {
  // "-" closes nothing in a phone run.
  if (request == kSlotTu || (request == kSlotMinus && CwMode())) return true;
  return request == kRequestEnter && gKeyer.VolaStyle && CwMode() && BothFieldsFilled(EntryContentCode());
}

void BeginClosing(bool queued) {
  if (Qso().ContactClosing) {
    if (!queued) ClosingRequestActed();
    return;
  }
  if (!BothFieldsFilled(EntryContentCode())) return;
  BeginContactClose(queued);
}

void EndClosing() {
  // A close that logged the contact lasts until the contact is written: the
  // trainer's station still answers meanwhile, and the next key of the entry
  // line ends it.
  if (Shell().LoopRequest == kLogEntryContact) return;
  EndContactClose();
}

void EndStaleClosing() {
  if (Qso().ClosingQueued && !IsClosingRequest(Qso().PendingKey)) EndClosing();
}

void NoteRequestChange(std::uint8_t before) {
  const std::uint8_t now = Qso().PendingKey;
  if (now == before) return;
  if (IsClosingRequest(now)) {
    BeginClosing(true);
  } else if (Qso().ClosingQueued) {
    EndClosing();
  }
}

bool HoldKey(bool extended, std::uint8_t code) {
  if (!Qso().ContactClosing && Qso().HeldKeys.empty()) return false;
  if (!EditsEntryLine(extended, code)) return false;
  HoldEntryKey(extended, code);
  return true;
}

bool TakeHeldKey(bool& extended, std::uint8_t& code) {
  // Between keys of the entry line only a close whose request still waits
  // goes on; anything else left over is over, so that no key is held for
  // ever.
  if (Qso().ContactClosing && !(Qso().ClosingQueued && IsClosingRequest(Qso().PendingKey))) EndClosing();
  if (Qso().ContactClosing) return false;
  return TakeHeldEntryKey(extended, code);
}
