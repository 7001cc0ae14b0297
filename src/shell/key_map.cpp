#include "shell/key_map.h"

#include <array>
#include <string>

#include "keyer/auto_cq.h"
#include "keyer/help_screen.h"
#include "keyer/keyboard_sender.h"
#include "keyer/keyer_panels.h"
#include "keyer/keyer_state.h"
#include "keyer/messages.h"
#include "keyer/operating_styles.h"
#include "keyer/typing_ahead.h"
#include "keyer/voice_keyer.h"
#include "log/dupe_check.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "log/log_editor.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/score_table.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "training/sim_reply.h"
#include "training/simulator.h"
#include "training/trainer_settings.h"

namespace {

// ClockTick repaints a time field when its value differs from the one last seen, so this period
// bounds how late a new second shows while waiting: about 40 ms.
constexpr MonoNs kTickNs = 40 * kNsPerMs;

// --- actions ------------------------------------------------------------

void RunKeyTable(std::uint8_t code) {
  if (void (*handler)() = Qso().KeyTable[code]) handler();
  if (Qso().CallChanged) {
    ShowPartialMatches();
    CallChangeSeen();
  }
}

// The table stores plain function pointers that take the key code; wrappers like this one pass it
// on, drop it or turn it into the argument the operation expects.
void DoFieldKey(std::uint8_t code) { FieldKey(code); }
void DoLogWithoutSending(std::uint8_t) { LogWithoutSending(); }

void DoStepBand(std::uint8_t code) {
  StepBand(code == key::kAltV || code == key::kAltF1 ? kBandPrevious : kBandNext);
  gShell.LoopRequest = kLeaveKeyLoop;
}

void DoEnterTime(std::uint8_t) { EnterTime(); }

void DoEditMessages(std::uint8_t) {
  HelpCovered();
  EditMessages();
  DrawScoreFrame();
  DrawScoreValues();
  ShowPartialMatches();
}

void ClearQso(std::uint8_t) { gShell.LoopRequest = kClearEntry; }

void OpenLogEditor(std::uint8_t) {
  gShell.LogRequest = kOpenLogEditor;
  gShell.LoopRequest = kLeaveKeyLoop;
}

void DoDeleteLastQso(std::uint8_t) {
  DeleteLastQso();
  gShell.LogRequest = kLogResized;
  gShell.LoopRequest = kLeaveKeyLoop;
}

void DoUndeleteQso(std::uint8_t) {
  UndeleteQso();
  gShell.LogRequest = kLogResized;
  gShell.LoopRequest = kLeaveKeyLoop;
}

void DoShowCallHistory(std::uint8_t) { ShowCallHistory(); }
void DoConfirmQuit(std::uint8_t) { ConfirmQuit(); }
// Alt+H: shows the help from its first page, or hides it and gives the
// right-hand panels back.
void DoToggleHelp(std::uint8_t) {
  if (Keyer().HelpShown) {
    HideHelp();
    // The help covered the top rows of the partial-call panel.
    ShowPartialMatches();
  } else {
    ShowHelpHint();
    HelpFromFirstPage();
    ShowHelp();
  }
}
void DoPageHelp(std::uint8_t code) { PageHelp(code); }
void SerialUp(std::uint8_t) { StepSerial(+1, true); }
void SerialDown(std::uint8_t) { StepSerial(-1, true); }
void DoEditSerial(std::uint8_t) { EditSerial(); }

void ToggleEntryStyle(std::uint8_t) {
  ToggleVolaStyle();
  ShowEntryStyle();
}

void ToggleCqMode(std::uint8_t) { SetCqMode(!Keyer().CqMode); }
void DoRunKeyboardSender(std::uint8_t) { RunKeyboardSender(); }
void DoFunctionKey(std::uint8_t code) { FunctionKeyAction(code - key::kF1 + 1); }
void DoRunAutoCq(std::uint8_t) { RunAutoCq(); }
void SendShiftSlot(std::uint8_t code) { SendSlot(code - key::kShiftF1 + 11); }
void DoInsAction(std::uint8_t) { InsAction(); }
void DoEnterKey(std::uint8_t) { EnterKey(); }
void DoPlusKey(std::uint8_t) { PlusKey(); }
void DoMinusKey(std::uint8_t) { MinusKey(); }
void DoBackslashKey(std::uint8_t) { BackslashKey(); }
void SendSlot24(std::uint8_t) { SendSlot(kSlotComma); }
void SendQuote(std::uint8_t) { QuoteKey(); }
void DoToggleHalfBaud(std::uint8_t) { ToggleHalfBaud(); }

void SpeedSlower(std::uint8_t) { StepSpeed(kSpeedSlower); }
void SpeedFaster(std::uint8_t) { StepSpeed(kSpeedFaster); }
void DoEditSpeed(std::uint8_t) { EditSpeed(); }
void DoEditPttDelay(std::uint8_t) { EditPttDelay(); }
void DoEditAutoCqPause(std::uint8_t) { EditAutoCqPause(); }
void DoEditCutLetter(std::uint8_t code) {
  EditCutLetter(code == key::kAlt0 ? kCutZero : code == key::kAlt1 ? kCutOne : kCutNine);
}
void DoEditDate(std::uint8_t) { EditDate(); }

void SimSlower(std::uint8_t) { StepSimSpeed(kSpeedSlower); }
void SimFaster(std::uint8_t) { StepSimSpeed(kSpeedFaster); }
void TrainerSetting(std::uint8_t code) { TrainerSettingKey(code); }

using C = KeyCondition;
// A control character has the value of its letter's place in the alphabet: D is the 4th letter, T
// the 20th, W the 23rd and Y the 25th.
constexpr std::uint8_t kCtrlD = 4, kCtrlT = 20, kCtrlW = 23, kCtrlY = 25;

// P builds rows for plain characters and X rows for extended keys. The split matters because the
// same number can occur as a character and as a second code.
constexpr KeyBinding P(std::uint8_t first, std::uint8_t last, C when, std::string_view op, void (*a)(std::uint8_t)) {
  return {false, first, last, when, op, a};
}
// A single key is stored as a range whose ends are equal, so the search needs just one comparison
// for both kinds of row.
constexpr KeyBinding P(std::uint8_t code, C when, std::string_view op, void (*a)(std::uint8_t)) {
  return {false, code, code, when, op, a};
}
constexpr KeyBinding X(std::uint8_t first, std::uint8_t last, C when, std::string_view op, void (*a)(std::uint8_t)) {
  return {true, first, last, when, op, a};
}
constexpr KeyBinding X(std::uint8_t code, C when, std::string_view op, void (*a)(std::uint8_t)) {
  return {true, code, code, when, op, a};
}

// The first row whose key matches and whose condition holds is the one a
// key reaches.
constexpr auto kKeyMap = std::to_array<KeyBinding>({
    // Plain characters (upper-cased).
    P(key::kCtrlC, C::kAlways, "KeyTable", RunKeyTable),
    P(key::kBackspace, key::kTab, C::kAlways, "KeyTable", RunKeyTable),
    P(key::kCtrlS, C::kAlways, "KeyTable", RunKeyTable),
    P(' ', C::kAlways, "KeyTable", RunKeyTable),
    P('/', 'Z', C::kAlways, "KeyTable", RunKeyTable),
    P(key::kEsc, C::kAlways, "FieldKey", DoFieldKey),
    P(key::kCtrlEnter, C::kAlways, "LogWithoutSending", DoLogWithoutSending),
    P(kCtrlT, C::kWritelog, "EnterTime", DoEnterTime),
    P(kCtrlW, C::kAlways, "ClearQso", ClearQso),
    P(kCtrlY, C::kLogNotEmpty, "DeleteLastQso", DoDeleteLastQso),
    P(key::kEnter, C::kAlways, "EnterKey", DoEnterKey),
    P('+', C::kAlways, "PlusKey", DoPlusKey),
    P('-', C::kLiveCw, "MinusKey", DoMinusKey),
    P('_', C::kLiveCw, "MinusKey", DoMinusKey),
    P('\\', C::kLiveCw, "BackslashKey", DoBackslashKey),
    P('|', C::kLiveCw, "BackslashKey", DoBackslashKey),
    P('`', C::kLiveCw, "SendSlot24", SendSlot24),
    P('~', C::kLiveCw, "SendSlot24", SendSlot24),
    P('"', C::kAlways, "SendQuote", SendQuote),
    P('\'', C::kAlways, "SendQuote", SendQuote),
    P('*', C::kLiveCw, "ToggleHalfBaud", DoToggleHalfBaud),
    P(kCtrlD, C::kWritelog, "EditDate", DoEditDate),

    // Extended keys (second codes).
    X(key::kHome, C::kAlways, "FieldKey", DoFieldKey),
    X(key::kLeft, C::kAlways, "FieldKey", DoFieldKey),
    X(key::kRight, C::kAlways, "FieldKey", DoFieldKey),
    X(key::kEnd, C::kAlways, "FieldKey", DoFieldKey),
    X(key::kDel, C::kAlways, "FieldKey", DoFieldKey),
    X(key::kAltV, C::kAlways, "StepBand", DoStepBand),
    X(key::kAltF1, C::kAlways, "StepBand", DoStepBand),
    X(key::kAltB, C::kAlways, "StepBand", DoStepBand),
    X(key::kAltF2, C::kAlways, "StepBand", DoStepBand),
    X(key::kAltT, C::kWritelog, "EnterTime", DoEnterTime),
    X(key::kAltT, C::kCwNotWritelog, "EditMessages", DoEditMessages),
    X(key::kAltW, C::kAlways, "ClearQso", ClearQso),
    X(key::kAltE, C::kAlways, "EditLog", OpenLogEditor),
    X(key::kUp, C::kAlways, "EditLog", OpenLogEditor),
    X(key::kAltY, C::kLogNotEmpty, "DeleteLastQso", DoDeleteLastQso),
    X(key::kAltU, C::kAlways, "UndeleteQso", DoUndeleteQso),
    X(key::kAltD, C::kLogNotEmpty, "ShowCallHistory", DoShowCallHistory),
    X(key::kAltX, C::kAlways, "ConfirmQuit", DoConfirmQuit),
    X(key::kAltH, C::kAlways, "ToggleHelp", DoToggleHelp),
    X(key::kPgUp, C::kHelpShown, "PageHelp", DoPageHelp),
    X(key::kPgDn, C::kHelpShown, "PageHelp", DoPageHelp),
    X(key::kAltJ, C::kAlways, "StepSerial", SerialUp),
    X(key::kCtrlPgUp, C::kAlways, "StepSerial", SerialUp),
    X(key::kCtrlPgDn, C::kAlways, "StepSerial", SerialDown),
    X(key::kAltN, C::kAlways, "EditSerial", DoEditSerial),
    X(key::kShiftTab, C::kLiveCw, "ToggleEntryStyle", ToggleEntryStyle),
    X(key::kAltC, C::kCwVola, "SetCqMode", ToggleCqMode),
    X(key::kF11, C::kCwVola, "SetCqMode", ToggleCqMode),
    X(key::kAltK, C::kLiveCw, "RunKeyboardSender", DoRunKeyboardSender),
    X(key::F(1), key::F(9), C::kCw, "FunctionKeyAction", DoFunctionKey),
    X(key::kF10, C::kLiveCwSlot10, "RunAutoCq", DoRunAutoCq),
    X(key::ShiftF(1), key::ShiftF(10), C::kCw, "SendSlot", SendShiftSlot),
    X(key::kDown, C::kAlways, "InsAction", DoInsAction),
    X(key::kIns, C::kAlways, "InsAction", DoInsAction),
    // A phone run: the keys whose recordings are there play them.
    X(key::F(1), key::F(9), C::kVoiceSlot, "FunctionKeyAction", DoFunctionKey),
    X(key::kF10, C::kVoiceSlot, "RunAutoCq", DoRunAutoCq),
    X(key::ShiftF(1), key::ShiftF(10), C::kVoiceSlot, "SendSlot", SendShiftSlot),
    X(key::kAltF9, C::kCwNotWritelog, "StepSpeed", SpeedSlower),
    X(key::kAltF10, C::kCwNotWritelog, "StepSpeed", SpeedFaster),
    X(key::kAltS, C::kCw, "EditSpeed", DoEditSpeed),
    X(key::kAltL, C::kCwOrVoice, "EditPttDelay", DoEditPttDelay),
    X(key::kAltA, C::kCwOrVoice, "EditAutoCqPause", DoEditAutoCqPause),
    X(key::kAlt0, C::kCw, "EditCutLetter", DoEditCutLetter),
    X(key::kAlt1, C::kCw, "EditCutLetter", DoEditCutLetter),
    X(key::kAlt9, C::kCw, "EditCutLetter", DoEditCutLetter),
    X(key::kCtrlF9, C::kTraining, "SimSpeedSlower", SimSlower),
    X(key::kCtrlF10, C::kTraining, "SimSpeedFaster", SimFaster),
    // The trainer's band: callers, noise, fading, interference, lids, serials.
    X(key::kAltP, C::kTraining, "TrainerCallers", TrainerSetting),
    X(key::kAltZ, C::kTraining, "TrainerNoise", TrainerSetting),
    X(key::kAltF, C::kTraining, "TrainerQsb", TrainerSetting),
    X(key::kAltI, C::kTraining, "TrainerQrm", TrainerSetting),
    X(key::kAltO, C::kTraining, "TrainerLids", TrainerSetting),
    X(key::kAltR, C::kTraining, "TrainerSerials", TrainerSetting),
});

// Ticks the clock every 40 ms until a key is waiting; the deadlines are
// absolute, so the work of a tick does not stretch the period.
void WaitForKeyWithClock() {
  // ClockTick runs once before the first wait, so the clock moves on even when keys are already
  // queued and the loop body is not entered.
  Clock& clock = *Sys().clock;
  MonoNs deadline = clock.Now() + kTickNs;
  ClockTick();
  while (!Sys().keyboard->WaitKeyUntil(deadline)) {
    ClockTick();
    deadline += kTickNs;
    // Ticks missed while the machine was busy are not made up for.
    const MonoNs now = clock.Now();
    // Example in ms: with a deadline of 80 and the time at 45, the wait lasts 35. If the tick ran
    // until 140, the deadline moves to 180 rather than firing several ticks in a row.
    if (deadline <= now) deadline = now + kTickNs;
  }
}

}  // namespace

std::span<const KeyBinding> KeyMap() { return kKeyMap; }

namespace {

// The message slot a function key sends (1..20), 0 for another key.
int SlotOfKey(std::uint8_t scan) {
  if (scan >= key::F(1) && scan <= key::F(9)) return scan - key::F(1) + 1;
  if (scan == key::kF10) return 10;
  if (scan >= key::ShiftF(1) && scan <= key::ShiftF(10)) return scan - key::ShiftF(1) + 11;
  return 0;
}

}  // namespace

bool KeyConditionHolds(KeyCondition condition, std::uint8_t code) {
  switch (condition) {
    case C::kAlways: return true;
    case C::kWritelog: return TheSettings().operatingMode == kWritelog;
    case C::kCw: return CwMode();
    case C::kCwNotWritelog: return CwMode() && TheSettings().operatingMode != kWritelog;
    case C::kLiveCw: return CwMode() && LiveMode();
    case C::kCwVola: return CwMode() && Keyer().VolaStyle;
    case C::kLiveCwSlot10: return CwMode() && LiveMode() && !MessageSlot(kSlotAutoCq).empty();
    case C::kLogNotEmpty: return Qso().QsoCount > 0;
    case C::kHelpShown: return Keyer().HelpShown;
    case C::kTraining: return TheSettings().operatingMode == kTraining;
    case C::kVoiceSlot: return VoiceKeyerOn() && VoiceSlotReady(SlotOfKey(code));
    case C::kCwOrVoice: return CwMode() || VoiceKeyerOn();
  }
  return false;
}

const KeyBinding* FindKeyBinding(bool extended, std::uint8_t code) {
  for (const KeyBinding& b : kKeyMap) {
    if (b.extended == extended && code >= b.first && code <= b.last && KeyConditionHolds(b.when, code)) return &b;
  }
  return nullptr;
}

bool KeyMapActsOn(bool extended, std::uint8_t code) {
  const KeyBinding* b = FindKeyBinding(extended, code);
  return b != nullptr && b->action != &RunKeyTable;
}

namespace {

// One key of the entry line through the key map; in training the station
// answers a closing at once.
void Dispatch(bool extended, std::uint8_t code) {
  SetKeyBeingHandled(extended ? 0 : code);
  if (const KeyBinding* b = FindKeyBinding(extended, code)) b->action(code);
  // Not while a key pressed during that waits: it comes first.
  if (TheSettings().operatingMode == kTraining && Keyer().CwState == kCwClosingSent && Keyer().WaitingKeys.empty()) {
    SimReply();
  }
  ReturnToEntryField();
}

// Keys typed ahead while a contact was closed come first, in order, once
// the close (its request may still be queued) is over: one of them is
// handled, true, when one waits.
bool ReplayHeldKey() {
  bool extended = false;
  std::uint8_t held = 0;
  if (!TakeHeldKey(extended, held)) return false;
  CallChangeSeen();
  SetKeyBeingHandled(extended ? 0 : held);
  if (const KeyBinding* b = FindKeyBinding(extended, held)) b->action(held);
  ReturnToEntryField();
  return true;
}

// The keys pressed while something sounded that waited for its end (Alt+X,
// Alt+S, Shift+Tab...) are carried out as if pressed now, one a call: true
// when one was.
bool CarryOutWaitingKey() {
  bool extended = false;
  std::uint8_t code = 0;
  if (!TakeWaitingKey(extended, code)) return false;
  EndAutoCq();
  ClearStopRequest();
  Dispatch(extended, code);
  return true;
}

}  // namespace

void HandleKey() {
  if (ReplayHeldKey()) return;
  if (LiveMode()) {
    CallChangeSeen();
    ProcessPendingSends();
    if (gShell.LoopRequest != kKeepReadingKeys) return;
    // A queued close that logged nothing (cut off with Esc, or replaced)
    // leaves its held keys: they go before the next key read.
    if (ReplayHeldKey()) return;
    if (CarryOutWaitingKey()) return;
  }
  // Requests are carried out only where messages are sent (CW, live); a
  // request left elsewhere (by "=" in phone or WRITELOG) is dropped, so
  // that it can neither block the key read nor fire later.
  if (!(CwMode() && LiveMode())) DropPendingKey();
  if (LiveMode()) {
    WaitForKeyWithClock();
    EndAutoCq();
    ClearStopRequest();
  } else {
    ReturnToEntryField();
  }

  const std::uint8_t first = ReadKey();
  const bool extended = first == 0;
  const std::uint8_t code = extended ? ReadKey() : static_cast<std::uint8_t>(UpCase(static_cast<char>(first)));
  Dispatch(extended, code);
}
