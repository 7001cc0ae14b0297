#include "keyer/operating_styles.h"

#include <algorithm>
#include <string>

#include "keyer/keyboard_sender.h"
#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/typing_ahead.h"
#include "keyer/voice_keyer.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {
constexpr std::size_t kSentLength = 8;
}

// --- the sending keys of the entry line ----------------------------------

namespace {

constexpr int kSlowestSimStep = 22;

int& CwState() { return gKeyer.CwState; }

// --- the contact states: each transmission moves the contact on, and the
// trainer's station answers the state it leaves ---------------------------

// A call for callers (CQ on F1 or F9, F6, and Enter on an empty line in
// VOLA): a caller gives its call.
void CqCalled() { CwState() = kCwCqCalled; }
// S&P: the own call sent to the station (F4, and Enter once a call is typed
// in VOLA), or the other call and the exchange sent to it.
void StationCalled() { CwState() = kCwStationCalled; }
// The other call and the exchange sent to a caller (Ins, Enter in VOLA).
void ReportSent() { CwState() = kCwReportSent; }
// F2: the exchange answers the caller heard; sent otherwise, it closes.
void ExchangeSent() { CwState() = CwState() == kCwCallerHeard ? kCwReportSent : kCwClosingSent; }
// F2 queued while a message is sent: before S&P it answers a caller, after
// it it closes.
void QueuedExchangeSent() { CwState() = CwState() < kCwStationCalled ? kCwReportSent : kCwClosingSent; }
// F7, a query: the report is asked for again, or the station called again.
void AskedAgain() { CwState() = CwState() < kCwStationCalled ? kCwReportSent : kCwStationCalled; }
// "\": the last transmission again, so the answer to it is awaited again.
void RepeatedLast() {
  int& s = CwState();
  if (s == kCwCqCalled || s == kCwCallerHeard) s = kCwCqCalled;
  if (s == kCwReportSent || s == kCwReportHeard) s = kCwReportSent;
  if (s == kCwStationCalled || s == kCwStationAnswered) s = kCwStationCalled;
}
// The exchange or "-" sent after the station's report: it closes.
void ClosingSent() { CwState() = kCwClosingSent; }
// Logged with "+" (or the dupe answered in a CQ): the next caller comes.
void LoggedForNextCaller() { CwState() = kCwLoggedNextCaller; }
// F8, the dupe answered in VOLA: nothing waits for an answer.
void NothingAwaited() { CwState() = kCwIdle; }
int ExchangeStep() { return Shell().Pass.ExchangeStep; }

void SlowerSimStation() {
  if (Shell().Pass.SimSpeedStep < kSlowestSimStep) SetSimSpeedStep(Shell().Pass.SimSpeedStep + 1);
}

// The other call followed by the duplicate message.
void SendDupeAnswer() {
  if (VoiceKeyerOn()) {
    PlayVoiceDupeAnswer();
    return;
  }
  SendText("@ " + std::string(MessageSlot(kSlotDupe)), true);
}

// A space and the slot: a request carried out right after the message it
// was queued behind (a recording follows at once).
void SendQueuedSlot(int slot) {
  if (VoiceKeyerOn()) {
    PlayVoiceSlot(slot);
    return;
  }
  SendText(" " + std::string(MessageSlot(slot)), true);
}

// Ins sends (CW), or speaks the call and exchange or the duplicate answer
// where the letters' recordings are there.
bool InsSends() {
  if (CwMode()) return true;
  return VoiceKeyerOn() && (Qso().DupeFlag ? VoiceDupeReady() : VoiceSlotReady(kSlotCallAndReport));
}

void LogContact() { AskToLogContact(); }

// Ins, or Enter in VOLA with the call typed in a CQ: the other call and the
// exchange to a caller that is no duplicate.
void SendCallAndReport() {
  SendSlot(kSlotCallAndReport);
  NextExchangeStep();
  ReportSent();
}

// Enter with only the call typed: on to the exchange once the call has two
// characters; from the exchange field back to the end of the call.
void MoveFromField(int field) {
  if (field == kCallEntryField) {
    if (Qso().CallField.size() > 1) ToExchangeField();
  } else {
    ToEndOfCallField();
  }
}

// Enter on a complete contact (s = kEntryBoth in S&P, with kEntryCq in a CQ).
void EnterOnCompleteContact(int s) {
  if (!ValidateCall()) return;
  bool closes = false;
  if (gKeyer.VolaStyle && CwMode()) {
    // Counted from before the message: a first message that itself holds
    // "DE" (the own call) must not count as the second step and log a
    // contact whose exchange was never sent.
    const int before = ExchangeStep();
    if (before == 0) {
      // Not the close yet, though an Enter queued during sending looked
      // like one.
      EndClosing();
      SendSlot(s == kEntryBoth ? kSlotOwnCall : kSlotCallAndReport);
      // Call and exchange sent (in a CQ) is the state Ins leaves: the other
      // station's exchange is awaited, which the trainer answers.
      if (s == kEntryBoth) {
        StationCalled();
      } else {
        ReportSent();
      }
    } else {
      BeginClosing(false);
      closes = true;
      SendSlot(s == kEntryBoth ? kSlotExchange : kSlotTu);
      if (s == kEntryBoth) ClosingSent();
    }
    SetExchangeStep(before + 1);
  } else {
    SetExchangeStep(2);
  }
  // A message cut off with Esc does not log the contact.
  if (EntryContentCode() == s && ExchangeStep() > 1 && !(closes && Qso().StopFlag)) {
    LogContact();
    if (s == (kEntryBoth | kEntryCq)) LoggedForNextCaller();
  }
  if (closes) EndClosing();
}

}  // namespace

void FunctionKeyAction(int n) {
  switch (n) {
    case kSlotCqCall:
    case kSlotCqAgain:
      SetCqMode(true);
      SendSlot(n);
      CqCalled();
      break;
    case kSlotExchange:
      ExchangeSent();
      SendSlot(kSlotExchange);
      break;
    case kSlotOwnCall:
      SetExchangeStep(1);
      SetCqMode(false);
      StationCalled();
      SendSlot(kSlotOwnCall);
      break;
    case kSlotCallQuery:
      CqCalled();
      SlowerSimStation();
      SendSlot(kSlotCallQuery);
      break;
    case kSlotNumberQuery:
      AskedAgain();
      SlowerSimStation();
      SendSlot(kSlotNumberQuery);
      break;
    case kSlotDupe:
      NothingAwaited();
      SendSlot(kSlotDupe);
      break;
    default:
      SendSlot(n);
      break;
  }
}

void InsAction() {
  if (InsSends()) {
    if (Qso().DupeFlag) {
      SendDupeAnswer();
      LoggedForNextCaller();
    } else {
      SendCallAndReport();
    }
  }
  if (Qso().CallField.size() > 2) {
    ToExchangeField();
    DrawExchangeField();
  }
  ReturnToEntryField();
}

void EnterKey() {
  const int s = EntryContentCode();
  const int field = Qso().ActiveField;
  const bool vola = gKeyer.VolaStyle;
  switch (s) {
    case 0:
      if (vola) {
        SendSlot(kSlotOwnCall);
        SetExchangeStep(0);
      }
      break;
    case kEntryCall:
      if (vola) {
        SendSlot(kSlotOwnCall);
        NextExchangeStep();
        StationCalled();
      }
      MoveFromField(field);
      break;
    case kEntryExchange:
      if (vola) {
        SendSlot(kSlotOwnCall);
        NextExchangeStep();
      }
      ToCallField(1);
      break;
    case kEntryCq:
      if (vola) {
        SendSlot(kSlotCqCall);
        SetExchangeStep(0);
        CqCalled();
      }
      break;
    case kEntryCall | kEntryCq:
      if (vola) {
        if (Qso().DupeFlag) {
          SendDupeAnswer();
          NothingAwaited();
        } else {
          SendCallAndReport();
        }
      }
      MoveFromField(field);
      break;
    case kEntryExchange | kEntryCq:
      if (vola) {
        SendSlot(kSlotCallAndReport);
        NextExchangeStep();
        StationCalled();
      }
      ToEndOfCallField();
      break;
    case kEntryBoth:
    case kEntryBoth | kEntryCq:
      EnterOnCompleteContact(s);
      break;
    default:
      break;
  }
  EndStaleClosing();
  ReturnToEntryField();
}

void PlusKey() {
  BeginClosing(false);
  if (CwMode() || VoiceKeyerOn()) SendSlot(kSlotTu);
  if (ContactComplete()) {
    LogContact();
    LoggedForNextCaller();
  }
  EndClosing();
}

void MinusKey() {
  BeginClosing(false);
  SendSlot(kSlotMinus);
  if (ContactComplete()) {
    LogContact();
    SetCqMode(false);
  }
  ClosingSent();
  EndClosing();
}

void BackslashKey() {
  SendSlot(kSlotBackslash);
  RepeatedLast();
  SlowerSimStation();
}

void QuoteKey() { SendText("\"", true); }

void ToggleHalfBaud() {
  gKeyer.HalfBaudOn = !gKeyer.HalfBaudOn;
  OpenWindow(layout::kStatusNote, Shell().BarColour, Shell().TextColour);
  if (gKeyer.HalfBaudOn) Screen().Write("Half-baud sending");
  ReturnToEntryField();
}

// --- keys during sending and the queued requests --------------------------

void HandleSendingKey() {
  // The keyboard sender's messages take keys of their own.
  if (gKeyer.SenderMessage) {
    SenderMessageKey();
    return;
  }
  const std::uint8_t c = ReadKey();
  if (c != 0) {
    // "*" switches half-baud sending during the automatic CQ whenever it is
    // pressed, in a call as in the pause, and the calls go on.
    if (c == '*' && gKeyer.AutoCqRunning) {
      ToggleHalfBaud();
      return;
    }
    if (!TakeCharacterWhileSounding(c)) return;
    // Any character ends the automatic CQ.
    if (gKeyer.AutoCqRunning) RequestStop();
    ReturnToEntryField();
    return;
  }
  SendingExtendedKey(ReadKey());
}

void SendingCharacterKey(std::uint8_t up) {
  void (*handler)() = Qso().KeyTable[up];
  // A character the entry line does not take while sending (Ctrl+Enter,
  // Ctrl+Y, "*", the backquote) is one of the key map's: it waits.
  if (handler == nullptr || handler == &IgnoreKey) {
    KeepKeyForAfterSending(false, up);
  } else {
    handler();
  }
}

void NoteSendingKey(bool extended, std::uint8_t code, std::uint8_t before) {
  NoteRequestChange(before);
  if (Qso().PendingKey != 0 && Qso().PendingKey != before) gKeyer.RequestKeyName = KeyName(extended, code);
  ShowSendingMark();
}

std::optional<std::uint8_t> TakeCharacterWhileSounding(std::uint8_t c) {
  const auto up = static_cast<std::uint8_t>(UpCase(static_cast<char>(c)));
  // Typed ahead while a contact is closed: for the next one.
  if (HoldKey(false, up)) return std::nullopt;
  SetKeyBeingHandled(up);
  const std::uint8_t request = Qso().PendingKey;
  SendingCharacterKey(up);
  NoteSendingKey(false, up, request);
  return up;
}

bool KeepKeyForAfterSending(bool extended, std::uint8_t code) {
  if (!MainScreenActsOn(extended, code)) return false;
  gKeyer.WaitingKeys.push_back({extended, code});
  ShowSendingMark();
  return true;
}

bool TakeWaitingKey(bool& extended, std::uint8_t& code) {
  auto& waiting = gKeyer.WaitingKeys;
  if (waiting.empty()) return false;
  extended = waiting.front().extended;
  code = waiting.front().code;
  waiting.pop_front();
  ShowSendingMark();
  return true;
}

void SendingExtendedKey(std::uint8_t scan) {
  if (HoldKey(true, scan)) return;
  const std::uint8_t request = Qso().PendingKey;
  if (scan == key::kAltW) {
    ClearEntryWhileSending();
  } else if (scan >= key::F(1) && scan <= key::F(10)) {
    RequestSlot(static_cast<std::uint8_t>(scan - key::F(1) + 1));
  } else if (scan >= key::ShiftF(1) && scan <= key::ShiftF(10)) {
    RequestSlot(static_cast<std::uint8_t>(scan - key::ShiftF(1) + 11));
  } else if (scan == key::kDown || scan == key::kIns) {
    RequestSlot(kSlotCallAndReport);
  } else if (scan == key::kHome || scan == key::kLeft || scan == key::kRight || scan == key::kEnd ||
             scan == key::kDel) {
    FieldKeyWhileSending(scan);
  } else if (scan == key::kAltF9 || scan == key::kAltF10) {
    StepSpeed(scan == key::kAltF9 ? kSpeedSlower : kSpeedFaster);
    // From the next dot unit on, and for the rest of the message.
    FollowSpeedChange();
  } else if (!TrainerTakesKey(scan) && !(scan == key::kUp && gKeyer.AutoCqRunning)) {
    // Any other key of the key map waits for the end of the sending (Up is
    // a speed key of the automatic CQ, in its pause).
    KeepKeyForAfterSending(true, scan);
  }
  NoteSendingKey(true, scan, request);
  ReturnToEntryField();
}

void ProcessPendingSends() {
  for (;;) {
    const bool voice = VoiceKeyerOn();
    if (CwMode() || voice) {
      while (Qso().PendingKey != 0) {
        // In a phone run only what was asked while a message played is
        // carried out ("=" typed on its own does nothing, as before).
        if (voice && Qso().PendingKey != gKeyer.VoiceQueued) break;
        gKeyer.VoiceQueued = 0;
        WaitTick();
        const int r = Qso().PendingKey;
        DropPendingKey();
        if (voice && r != kSlotTu && r != kSlotCallAndReport && r != kRequestEnter && !VoiceSlotReady(r)) {
          // A key without its recording does nothing.
        } else if (r >= 1 && r <= kLastKeySlot) {
          if (r == kSlotCqCall || r == kSlotCqAgain) SetCqMode(true);
          if (r == kSlotExchange) QueuedExchangeSent();
          if (r == kSlotOwnCall) SetCqMode(false);
          SendQueuedSlot(r);
        } else if (r == kSlotTu || r == kSlotMinus) {
          BeginClosing(false);
          SendQueuedSlot(r);
          if (ContactComplete()) {
            LogContact();
            // Logged as "+" logs: in training the next caller comes.
            if (r == kSlotTu) LoggedForNextCaller();
          }
          EndClosing();
        } else if (r == kSlotCallAndReport) {
          InsAction();
        } else if (r == kRequestEnter) {
          EnterKey();
        }
        // kSlotComma (the double quote or "," during sending) has no action.
      }
      // A request that sent nothing (kSlotComma, or Enter on a call the check
      // refused) must not leave the transmitter on.
      ReleasePtt();
      SetSendingMark(false);
      if (Shell().LoopRequest != kKeepReadingKeys) return;
    }
    // A key pressed during the sending that waited for its end is carried
    // out by the entry line now, before the trainer's station answers.
    if (!gKeyer.WaitingKeys.empty()) return;
    if (TheSettings().operatingMode == kTraining && CwState() != kCwIdle) {
      TrainerAnswers();
      if (CwMode() && Qso().PendingKey != 0) continue;
    }
    return;
  }
}

// --- the serial-number editor --------------------------------------------

namespace {

// The serial number a typed work text stands for: its digits before the
// first letter (all of them when there is no letter), at most 9999.
int SerialOfWorkText(const std::string& w) {
  std::size_t end = 0;
  while (end < w.size() && !IsCapitalLatin(w[end])) ++end;
  int value = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (IsDecimalDigit(w[i])) value = std::min(value * 10 + (w[i] - '0'), kMaxSerial);
  }
  return value;
}

}  // namespace

void EditSerial() {
  TextScreen& s = Screen();
  std::string w = Cut(TheSettings().sentExchange + std::string(kSentLength, ' '), kSentLength);
  std::size_t cursor = 1;
  for (;;) {
    OpenWindow(layout::kSentExchange, Shell().TextColour, kRed);
    s.Write(w);
    s.GotoXY(static_cast<int>(cursor), 1);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    std::uint8_t scan = 0;
    if (c == 0) scan = ReadKey();
    bool finish = false;
    if (IsDecimalDigit(static_cast<char>(c)) && cursor <= 3) {
      if (cursor <= w.size()) {
        w[cursor - 1] = static_cast<char>(c);
      } else if (w.size() < kSentLength) {
        // An emptied text takes the digits as they come.
        w.insert(cursor - 1, 1, static_cast<char>(c));
      }
      ++cursor;
    } else if (IsDecimalDigit(static_cast<char>(c)) && cursor == 4) {
      if (w.find(' ') != std::string::npos) {
        w.insert(3, 1, static_cast<char>(c));
        // The space made room: the text keeps its eight characters.
        const std::size_t space = w.find(' ', 4);
        w.erase(space == std::string::npos ? w.size() - 1 : space, 1);
      } else if (w.size() >= 4) {
        w[3] = static_cast<char>(c);
      }
    } else if (c == key::kBackspace) {
      if (cursor > 1) w.erase(--cursor - 1, 1);
    } else if (c == key::kEsc) {
      w.clear();
      cursor = 1;
    } else if (c == key::kEnter) {
      finish = true;
    } else if (c == 0) {
      switch (scan) {
        case key::kHome: cursor = 1; break;
        case key::kEnd: cursor = w.size() + 1; break;
        case key::kLeft:
          if (cursor > 1) --cursor;
          break;
        case key::kRight:
          if (cursor <= w.size()) ++cursor;
          break;
        case key::kDel:
          if (cursor <= w.size() && IsDecimalDigit(w[cursor - 1])) w.erase(cursor - 1, 1);
          break;
        case key::kAltX:
        case key::kIns:
        case key::kAltIns: finish = true; break;
        default: break;
      }
    }
    if (finish && !w.empty()) break;
  }
  SetSerialNumber(SerialOfWorkText(w));
  StepSerial(0, true);
}
