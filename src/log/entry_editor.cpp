#include "log/entry_editor.h"

#include <string>

#include "keyer/help_screen.h"
#include "keyer/keyer_state.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "log/rig_control.h"
#include "logfile/logfile_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

namespace {

constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;

bool Writelog() { return TheSettings().operatingMode == kWritelog; }
bool InCallField() { return gQso.ActiveField == kCallEntryField; }
std::string& ActiveText() { return InCallField() ? gQso.CallField : gQso.ExchangeField; }
int AfterText(const std::string& text) { return static_cast<int>(text.size()) + 1; }

// Inserts at the 1-based position (at most one past the end), keeping at
// most max characters; returns the position after the inserted character.
int InsertAt(std::string& text, int pos, char c, std::size_t max) {
  const std::size_t at = std::min(static_cast<std::size_t>(pos > 1 ? pos - 1 : 0), text.size());
  text.insert(at, 1, c);
  if (text.size() > max) text.resize(max);
  return static_cast<int>(at) + 2;
}

// Deletes the character at the 1-based position, when there is one.
void DeleteAt(std::string& text, int pos) {
  if (pos >= 1 && static_cast<std::size_t>(pos) <= text.size()) text.erase(static_cast<std::size_t>(pos - 1), 1);
}

void ToCallFieldEnd() {
  ToEndOfCallField();
  ReturnToEntryField();
}

// --- the typed time of WRITELOG ---------------------------------------------

enum class TimeStep { kHour, kMinute, kDone };

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int NumberOf(const std::string& s) { return IsNumber(s) ? std::stoi(s) : 0; }

// A one-digit hour or minute gets its leading zero.
void WithTwoDigits(std::string& text) {
  if (text.size() == 1) text.insert(0, 1, '0');
}

// The hour lives in (11,21)-(12,21) and the minute in (14,21)-(15,21); the
// colons after them belong to the entry line and stay.
void DrawTimeField(int x, const std::string& text, int cursor) {
  SelectWindow(x, 21, x + 2, 21);
  Screen().TextBackground(Shell().TextColour);
  Screen().TextColor(Shell().PanelColour);
  Screen().GotoXY(1, 1);
  Screen().Write(PadRight(Cut(text, 2), 2));
  Screen().GotoXY(cursor, 1);
}

void DrawHour() { DrawTimeField(11, gQso.HourText, AfterText(gQso.HourText)); }

// The extended keys both time editors share; true when the time entry ends.
bool TimeEditorKey(std::uint8_t scan) {
  switch (scan) {
    case key::kAltE:
    case key::kUp:
      AskForLogEditor();
      return true;
    case key::kAltH:
      if (Keyer().HelpShown) {
        HideHelp();
        OpenWindow(layout::kCallHistoryArea, Shell().PanelColour, Shell().TextColour);
      } else {
        ShowHelpHint();
        ShowHelp();
      }
      return false;
    case key::kPgUp:
    case key::kPgDn:
      if (Keyer().HelpShown) PageHelp(scan);
      return false;
    case key::kAltX:
      AskToQuit();
      return false;
    case key::kAltV:
    case key::kAltF1:
      StepBand(kBandPrevious);
      return false;
    case key::kAltB:
    case key::kAltF2:
      StepBand(kBandNext);
      return false;
    default:
      return false;
  }
}

// In a paper log a minute below the previous contact's in the same hour
// means the hour went past: advance it and say so with a beep.
void HourCheck() {
  if (gQso.MinuteText < Shell().LastMinuteText && gQso.HourText == Shell().LastHourText && IsNumber(gQso.HourText)) {
    const int hour = NumberOf(gQso.HourText);
    gQso.HourText = TwoDigits(hour >= 23 ? 0 : hour + 1);
    DrawHour();
    Beep();
  }
}

TimeStep EditHour() {
  std::string& h = gQso.HourText;
  int pos = AfterText(h);
  for (;;) {
    DrawTimeField(11, h, pos);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      if (scan == key::kLeft) {
        if (pos > 1) --pos;
      } else if (scan == key::kRight) {
        if (pos >= AfterText(h)) {
          // The hour check in the minute compares two-digit hours.
          WithTwoDigits(h);
          DrawHour();
          return TimeStep::kMinute;
        }
        ++pos;
      } else if (scan == key::kDel) {
        DeleteAt(h, pos);
      } else if (TimeEditorKey(scan)) {
        return TimeStep::kDone;
      }
      continue;
    }
    if (IsDecimalDigit(c)) {
      const bool accepted =
          (pos == 1 && c <= '2') ||
          (pos == 2 && !h.empty() && (h[0] == '0' || h[0] == '1' || (h[0] == '2' && c <= '3')));
      if (!accepted) continue;
      pos = InsertAt(h, pos, static_cast<char>(c), 2);
      if (pos == 3) {
        DrawHour();
        return TimeStep::kMinute;
      }
      continue;
    }
    switch (c) {
      case key::kEnter:
      case key::kTab:
      case ' ':
        if (!h.empty()) {
          WithTwoDigits(h);
          DrawHour();
          return TimeStep::kMinute;
        }
        break;
      case key::kBackspace:
        if (pos > 1) DeleteAt(h, --pos);
        break;
      case key::kEsc:
        h.clear();
        pos = 1;
        break;
      default:
        if (c >= ':') Beep();
    }
  }
}

TimeStep EditMinute() {
  std::string& m = gQso.MinuteText;
  int pos = AfterText(m);
  for (;;) {
    DrawTimeField(14, m, pos);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      if (scan == key::kLeft) {
        if (pos == 1) return TimeStep::kHour;
        --pos;
      } else if (scan == key::kRight) {
        if (pos < AfterText(m)) ++pos;
      } else if (scan == key::kDel) {
        DeleteAt(m, pos);
      } else if (TimeEditorKey(scan)) {
        return TimeStep::kDone;
      }
      continue;
    }
    if (IsDecimalDigit(c)) {
      if (pos > 2) continue;
      pos = InsertAt(m, pos, static_cast<char>(c), 2);
      if (pos == 3) {
        DrawTimeField(14, m, pos);
        HourCheck();
        return TimeStep::kDone;
      }
      continue;
    }
    switch (c) {
      case key::kEnter:
      case key::kTab:
      case ' ':
        if (m.empty()) m = Shell().LastMinuteText;
        WithTwoDigits(m);
        DrawTimeField(14, m, pos);
        HourCheck();
        return TimeStep::kDone;
      case key::kBackspace:
        if (pos == 1) return TimeStep::kHour;
        DeleteAt(m, --pos);
        break;
      case key::kEsc:
        m.clear();
        pos = 1;
        break;
      default:
        if (c >= ':') Beep();
    }
  }
}

}  // namespace

// --- the key table ----------------------------------------------------------

void BuildKeyTable() {
  auto& t = gQso.KeyTable;
  t.fill(&IgnoreKey);
  t[key::kBackspace] = &DeleteBack;
  t[key::kTab] = &NextFieldWithCompletion;
  t[key::kEnter] = &RequestEnter;
  t[key::kCtrlS] = &ToggleSidetone;
  t[key::kEsc] = &StopSending;
  // Ctrl+W clears the contact as Alt+W does, also while something sounds.
  t[key::kCtrlW] = &ClearEntryWhileSending;
  t[' '] = &NextField;
  t['"'] = t[','] = &RequestComma;
  t['+'] = t['='] = &RequestPlus;
  t['-'] = t['_'] = &RequestMinus;
  t['/'] = &TypeSlash;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = &TypeChar;
  t['?'] = &TypeChar;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = &TypeChar;
  t['\\'] = t['|'] = &RequestBackslash;
}

void IgnoreKey() {}

void ClearEntryWhileSending() {
  gQso.CallField.clear();
  gQso.ExchangeField.clear();
  OpenWindow(layout::kExchangeField, Shell().TextColour, Shell().PanelColour);
  OpenWindow(layout::kCallMark, Shell().TextColour, Shell().PanelColour);
  OpenWindow(layout::kCallField, Shell().TextColour, Shell().PanelColour);
  ToCallField(1);
  gQso.CallChanged = true;
  // The contact is gone, and with it the station it was worked with.
  if (TheSettings().operatingMode == kTraining) EndTrainerStation();
}

void TypeChar() {
  const char c = static_cast<char>(gQso.LastKey);
  if (InCallField()) {
    if (gQso.CursorPos > static_cast<int>(kCallLength)) return;
    // A full field loses its last character.
    gQso.CursorPos = InsertAt(gQso.CallField, gQso.CursorPos, c, kCallLength);
    DrawCallField();
    gQso.CallChanged = true;
    gQso.CallEdited = true;
  } else {
    if (gQso.CursorPos >= static_cast<int>(kExchangeLength) + 1) return;
    gQso.CursorPos = InsertAt(gQso.ExchangeField, gQso.CursorPos, c, kExchangeLength);
    DrawExchangeField();
  }
}

void TypeSlash() {
  if (InCallField()) TypeChar();
}

void DeleteBack() {
  if (InCallField()) {
    if (gQso.CursorPos > 1) {
      DeleteAt(gQso.CallField, --gQso.CursorPos);
      DrawCallField();
      gQso.CallChanged = true;
      gQso.CallEdited = true;
    } else if (Writelog()) {
      EnterTime();
    }
  } else if (gQso.CursorPos <= 1) {
    ToCallFieldEnd();
  } else {
    DeleteAt(gQso.ExchangeField, --gQso.CursorPos);
    DrawExchangeField();
  }
}

void NextField() {
  if (!InCallField()) {
    ToCallFieldEnd();
    if (Writelog()) EnterTime();
    return;
  }
  // The station's last locator is offered once after each change of call.
  if (gQso.CallEdited && gQso.PrefillExchange > " ") gQso.ExchangeField = gQso.PrefillExchange;
  gQso.ActiveField = kExchangeEntryField;
  if (gQso.CallEdited) {
    gQso.CursorPos = 1;
    gQso.CallEdited = false;
  } else {
    gQso.CursorPos = AfterText(gQso.ExchangeField);
  }
  DrawExchangeField();
}

void NextFieldWithCompletion() {
  if (InCallField() && !gQso.CompletionCall.empty()) {
    gQso.CallField = gQso.CompletionCall;
    DrawCallField();
    ShowPartialMatches();
  }
  NextField();
}

void RequestEnter() { gQso.PendingKey = kRequestEnter; }
void RequestPlus() { gQso.PendingKey = kSlotTu; }
void RequestMinus() { gQso.PendingKey = kSlotMinus; }
void RequestComma() { gQso.PendingKey = kSlotComma; }
void RequestBackslash() { gQso.PendingKey = 13; }
void RequestSlot(std::uint8_t slot) { gQso.PendingKey = slot; }

void ToggleSidetone() {
  if (CwMode()) SwitchSidetone(!Keyer().SidetoneOn);
}

// Esc is the STOP key: it ends the message being keyed and drops a request
// queued behind it, so nothing more goes on the air after it, and the keys
// waiting for the end of the sending (Alt+X, Alt+S...), which are not done.
void StopSending() {
  gQso.StopFlag = true;
  gQso.PendingKey = 0;
  DropWaitingKeys();
}

void FieldKeyWhileSending(std::uint8_t scan) {
  std::string& text = ActiveText();
  if (scan == key::kHome) {
    gQso.CursorPos = 1;
  } else if (scan == key::kLeft) {
    if (gQso.CursorPos > 1) --gQso.CursorPos;
  } else if (scan == key::kRight) {
    if (gQso.CursorPos < AfterText(text)) ++gQso.CursorPos;
  } else if (scan == key::kEnd) {
    gQso.CursorPos = AfterText(text);
  } else if (scan == key::kDel) {
    DeleteAt(text, gQso.CursorPos);
    if (InCallField()) {
      DrawCallField();
      gQso.CallChanged = true;
      gQso.CallEdited = true;
    } else {
      DrawExchangeField();
    }
  }
}

void ToCallField(int cursor) {
  gQso.ActiveField = kCallEntryField;
  gQso.CursorPos = cursor;
}

void ToEndOfCallField() { ToCallField(AfterText(gQso.CallField)); }

void ToExchangeField() {
  gQso.ActiveField = kExchangeEntryField;
  gQso.CursorPos = AfterText(gQso.ExchangeField);
}

void FieldKey(std::uint8_t scan) {
  std::string& text = ActiveText();
  switch (scan) {
    case key::kHome:
      gQso.CursorPos = 1;
      break;
    case key::kLeft:
      if (gQso.CursorPos > 1) {
        --gQso.CursorPos;
      } else if (InCallField() && Writelog()) {
        EnterTime();
      }
      break;
    case key::kRight:
      if (gQso.CursorPos < AfterText(text)) ++gQso.CursorPos;
      break;
    case key::kEnd:
      gQso.CursorPos = AfterText(text);
      break;
    case key::kDel:
      DeleteAt(text, gQso.CursorPos);
      if (InCallField()) {
        DrawCallField();
        gQso.CallEdited = true;
        ShowPartialMatches();
      } else {
        DrawExchangeField();
      }
      break;
    case key::kEsc:
      text.clear();
      gQso.CursorPos = 1;
      if (InCallField()) {
        // Nothing of the erased call may come back through Tab, Space or a
        // dupe answer.
        gQso.DupeFlag = false;
        gQso.CompletionCall.clear();
        gQso.PrefillExchange.clear();
        // Under the help only its last rows, where a dupe's earlier contact
        // may stand, belong to the panel.
        OpenWindow(56, Keyer().HelpShown ? 18 : 13, 80, 20, Shell().PanelColour, Shell().TextColour);
        OpenWindow(layout::kCallMark, Shell().TextColour, Shell().PanelColour);
        OpenWindow(layout::kCallField, Shell().TextColour, Shell().PanelColour);
      } else {
        OpenWindow(layout::kExchangeField, Shell().TextColour, Shell().PanelColour);
      }
      break;
    default:
      break;
  }
  ReturnToEntryField();
}

// --- logging ---------------------------------------------------------------

void LogWithoutSending() {
  switch (EntryContentCode()) {
    case kEntryCall:
    case kEntryCall | kEntryCq:
      ToExchangeField();
      break;
    case kEntryExchange:
    case kEntryExchange | kEntryCq:
      ToEndOfCallField();
      break;
    case kEntryBoth:
    case kEntryBoth | kEntryCq:
      if (ValidateCall()) {
        if (BothFieldsFilled(EntryContentCode())) AskToLogContact();
      }
      break;
    default:
      break;
  }
  ReturnToEntryField();
}

void StepBand(int direction) {
  const int before = TheSettings().band;
  // A band read back from an unknown frequency (kNoBand) steps into the six.
  if (direction == kBandNext) SetBand(before >= kContestBands || before < 1 ? 1 : before + 1);
  if (direction == kBandPrevious) SetBand(before <= 1 || before > kContestBands ? kContestBands : before - 1);
  const int band = TheSettings().band;
  ShowBand();
  // The operator's step moves the rig along.
  if (direction != kBandRedisplay) TuneRigToBand(band);
}

void EnterTime() {
  if (!Writelog()) return;
  gQso.HourText = Shell().LastHourText;
  DrawHour();

  TimeStep step = TimeStep::kMinute;
  while (step != TimeStep::kDone && Shell().LoopRequest == kKeepReadingKeys)
    step = step == TimeStep::kMinute ? EditMinute() : EditHour();

  // An hour left unfinished for the log editor still gets two digits, so
  // that no record is written with a short time.
  if (gQso.HourText.empty()) gQso.HourText = IsNumber(Shell().LastHourText) ? Shell().LastHourText : "00";
  WithTwoDigits(gQso.HourText);
  DrawHour();

  gQso.HourValue = NumberOf(gQso.HourText);
  gQso.MinuteValue = NumberOf(gQso.MinuteText);
  if (gQso.HourText != Shell().LastHourText) {
    // The hour falling from the afternoon to the morning: a new day, on
    // which every station may be worked again.
    if (Shell().LastHourText > "12" && gQso.HourText < "12") ClearWorkedMarks();
    SetClockHourSeen(gQso.HourValue);
    StartBandChangeHour();
    ShowBandChanges();
  }
  SetLastHour(gQso.HourText);
  SetClockMinuteSeen(gQso.MinuteValue);
  if (Shell().LogRequest != kOpenLogEditor) SetLastMinute(gQso.MinuteText);
  // A call typed before the time was changed: a new day or a band stepped
  // in the time entry may have ended its dupe.
  if (!gQso.CallField.empty()) ShowPartialMatches();
  ReturnToEntryField();
}
