/*
 * Runs small modal editors in the status area and paints the keyer's marks. An editor opens a
 * window, then loops: it redraws a working copy, reads a key and edits the copy. The result is
 * stored after the loop, except for the cut letters, which are stored as they are typed. ReadKey
 * gives 0 for an extended key and the scan code on the next call, so both must be read. The note
 * and the marks do not wait for keys: they keep their state in gKeyer, and later calls use it to
 * decide what to redraw or clear.
 */
#include "keyer/keyer_panels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "keyer/status_line.h"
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
constexpr std::size_t kDateLength = 10;
constexpr MonoNs kStatusNoteNs = 2000 * kNsPerMs;

// The step whose label is the figure, or 0 when no step carries it.
int StepOfLabel(const std::string& figure) {
  // Starts at step 1, so the empty label at index 0 is not searched and 0 is free to mean "no such
  // step".
  for (int k = kFastestSpeedStep; k <= kSlowestSpeedStep; ++k) {
    if (SpeedLabels[static_cast<std::size_t>(k)] == figure) return k;
  }
  return 0;
}
}  // namespace

void ShowStatusNote(const std::string& text) {
  ClearStatusLine(57);
  OpenWindow(layout::kStatusNote, Shell().BarColour, kWhite);
  Screen().Write(Cut(text, 20));
  // A second note overwrites the deadline of the first, so it gets its full time.
  gKeyer.StatusNoteUntil = Sys().clock->Now() + kStatusNoteNs;
  PlaceEntryCursor();
}

void ExpireStatusNote() {
  // Without a note, or before its time, nothing is drawn and the cursor is not moved, so this can
  // run on every tick.
  if (!gKeyer.StatusNoteUntil || Sys().clock->Now() < *gKeyer.StatusNoteUntil) return;
  gKeyer.StatusNoteUntil = std::nullopt;
  ClearStatusLine(57);
  PlaceEntryCursor();
}

// A lower step is a faster speed: from step 14 (28 WpM) kSpeedFaster goes to step 13 (30 WpM). At
// either end of the table the step stays, and kSpeedShow matches neither test, so it only redraws.
void StepSpeed(int direction) {
  const int before = TheSettings().speedIndex;
  if (direction == kSpeedFaster && before > kFastestSpeedStep) SetSpeedStep(before - 1);
  if (direction == kSpeedSlower && before < kSlowestSpeedStep) SetSpeedStep(before + 1);
  const int step = TheSettings().speedIndex;
  // A stored step outside the table is shown as the nearest one.
  const int shown = step < kFastestSpeedStep ? kFastestSpeedStep : step > kSlowestSpeedStep ? kSlowestSpeedStep : step;
  OpenWindow(74, 22, 80, 22, Shell().BarColour, Shell().TextColour);
  Screen().Write(std::string(SpeedLabels[static_cast<std::size_t>(shown)]) + " WpM");
}

void EditDate(bool atStartUp) {
  TextScreen& s = Screen();
  std::string text = Cut(Shell().TodayDate, kDateLength);
  OpenWindow(59, 21, 67, 21, kRed, kWhite);
  s.Write(" Date :");
  SelectWindow(67, 21, 77, 21);
  // The cursor counts from 1, so the character under it is text[cursor - 1] and the one Backspace
  // removes is text[cursor - 2].
  std::size_t cursor = text.size() + 1;  // after the text: 11 for a whole date

  for (;;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    bool enter = false;
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      switch (scan) {
        case key::kAltN: enter = true; break;
        case key::kAltX:
          if (atStartUp) QuitAtStartUp();
          break;
        default: LineCursorKey(scan, text, cursor); break;
      }
    } else if (IsDecimalDigit(c)) {
      // Digits go only where the year, the month and the day stand.
      if ((cursor >= 1 && cursor <= 4) || cursor == 6 || cursor == 7 || cursor == 9 || cursor == 10) {
        // Digits are inserted, not written over: the tail moves right and what passes ten
        // characters is dropped. In 2024-05-17, Backspace at 11 leaves 2024-05-1 with the cursor
        // at 10, and an 8 then gives 2024-05-18.
        text.insert(cursor - 1, 1, static_cast<char>(c));
        if (text.size() > kDateLength) text.resize(kDateLength);
        ++cursor;
      }
    } else if (c == '-') {
      if (cursor == 5 || cursor == 8) {
        text.insert(cursor - 1, 1, '-');
        if (text.size() > kDateLength) text.resize(kDateLength);
        ++cursor;
      }
    } else if (c == key::kBackspace) {
      if (cursor > 1) {
        text.erase(cursor - 2, 1);
        --cursor;
      }
    } else if (c == key::kEnter || c == key::kEsc) {
      enter = true;
    }
    if (enter) {
      // Enter, Esc and Alt+N all come here, so Esc does not restore the old date; it accepts the
      // text like the others.
      if (text.size() == kDateLength) break;
      Beep();  // an incomplete date is refused
    }
  }

  SetTodayDate(text);
  // Paints over the panel in the colour the status line has in this mode: the bar's for CW, the
  // panel's for phone.
  OpenWindow(layout::kStatusLine, CwMode() ? Shell().BarColour : Shell().PanelColour, Shell().TextColour);
  PlaceEntryCursor();
}

void EditSpeed() {
  TextScreen& s = Screen();
  const int step = std::clamp<int>(TheSettings().speedIndex, kFastestSpeedStep, kSlowestSpeedStep);
  const std::string label(SpeedLabels[static_cast<std::size_t>(step)]);
  std::string text = label;
  // The cursor starts before the old figure, so typing pushes that figure out of the two-character
  // field. With 28 shown, a 3 gives 32 and a following 0 gives 30; Enter after the 3 alone would
  // select 32.
  std::size_t cursor = 1;
  OpenWindow(74, 22, 76, 22, Shell().BarColour, kWhite);

  for (bool done = false; !done;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const std::uint8_t c = ReadKey();
    if (c == 0) {
      switch (ReadKey()) {
        case key::kHome:
        case key::kLeft: cursor = 1; break;
        case key::kRight:
        case key::kEnd: cursor = 2; break;
        case key::kDel:
          if (cursor <= text.size()) text.erase(cursor - 1, 1);
          break;
        case key::kAltS: done = true; break;
        default: break;
      }
    } else if (IsDecimalDigit(c)) {
      if (cursor <= 2) {
        // End puts the cursor at 2 even in an empty field, so the insert position is held to the
        // text's length; a position past it would make insert throw.
        text.insert(std::min(cursor - 1, text.size()), 1, static_cast<char>(c));
        if (text.size() > 2) text.resize(2);
        ++cursor;
      }
    } else if (c == key::kBackspace) {
      // Backspace acts only behind the second place; elsewhere Del removes a digit.
      if (cursor == 3) {
        cursor = 2;
        if (text.size() >= 2) text.erase(1, 1);
      }
    } else if (c == key::kEsc) {
      // Esc brings the old figure back only when the field is empty; otherwise the edited figure
      // is taken as with Enter.
      if (text.empty()) text = label;
      done = true;
    } else if (c == key::kEnter) {
      done = true;
    }
  }

  // An even figure within 6..54 selects the step labelled so; an empty field
  // or a figure no step carries keeps the speed.
  if (!text.empty()) {
    // The text is one or two digits here, so stoi cannot fail. 27 becomes 26 and selects step 15;
    // 3 becomes 2, then 6, and selects step 25; 50 has no step, and 60 is clamped to 54, which has
    // none either, so both keep the speed.
    int v = std::stoi(text);
    if (v % 2 == 1) --v;
    v = std::clamp(v, 6, 54);
    if (const int k = StepOfLabel(std::to_string(v))) SetSpeedStep(k);
  }
  StepSpeed(kSpeedShow);
  ReturnToEntryField();
}

void EditCutLetter(int digit) {
  TextScreen& s = Screen();
  // Held by reference, so that each pass of the loop can show the letter SetCutLetter has just
  // stored.
  const char& letter = CutLetterOf(digit);
  const std::string_view allowed = CutLettersOf(digit);
  OpenWindow(layout::kStatusPanel, Shell().BarColour, kWhite);
  s.Write(std::string(" Send \"") + allowed[0] + "\" as \" \" (+Esc)");

  for (;;) {
    SelectWindow(71, 21, 72, 21);
    s.GotoXY(1, 1);
    s.Write(letter);
    const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
    if (c == key::kEnter || c == key::kEsc) break;
    if (c == 0) {
      // The scan code must be taken here, or the next pass would read it as a typed character.
      ReadKey();  // an extended key is no letter
    } else if (allowed.find(static_cast<char>(c)) != std::string_view::npos) {
      // Stored at once: Enter and Esc both just leave the panel, and neither undoes a letter.
      SetCutLetter(digit, static_cast<char>(c));
    }
  }

  ClearStatusLine(57);
  ReturnToEntryField();
}

void EditPttDelay() {
  constexpr int kMaxPttDelayMs = 500;
  TextScreen& s = Screen();
  OpenWindow(layout::kStatusNote, Shell().BarColour, kWhite);
  s.Write("PTT delay =     Ms");
  std::string text = Cut(std::to_string(TheSettings().pttDelayMs), 3);
  std::size_t cursor = 1;
  SelectWindow(72, 21, 75, 21);
  int accepted = TheSettings().pttDelayMs;

  for (bool done = false; !done;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const std::uint8_t c = ReadKey();
    // At most three digits, so stoi stays within 999; an empty field counts as 0, which is a valid
    // delay.
    const int typed = text.empty() ? 0 : std::stoi(text);
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      switch (scan) {
        case key::kAltL:
          // Leaves at once; a delay above the limit keeps the old one.
          if (typed <= kMaxPttDelayMs) accepted = typed;
          done = true;
          break;
        default: LineCursorKey(scan, text, cursor); break;
      }
    } else if (IsDecimalDigit(c)) {
      if (cursor < 5) {
        // A digit typed behind three others is cut off again. With 30 shown and the cursor at 1, a
        // 5 gives 530: Enter then keeps the panel open, while Alt+L leaves with the old delay.
        text.insert(std::min(cursor - 1, text.size()), 1, static_cast<char>(c));
        if (text.size() > 3) text.resize(3);
        // The cursor stays within the field.
        cursor = std::min(cursor + 1, text.size() + 1);
      }
    } else if (c == key::kBackspace) {
      if (cursor > 1) {
        --cursor;
        if (cursor <= text.size()) text.erase(cursor - 1, 1);
      }
    } else if (c == key::kEnter) {
      if (typed <= kMaxPttDelayMs) {
        accepted = typed;
        done = true;
      }
    }
  }

  // Stored before ScaleTimings, which takes no argument and so can only work from stored values.
  SetPttDelay(accepted);
  ScaleTimings();
  ClearStatusLine(60);
  ReturnToEntryField();
}

void EditAutoCqPause() {
  TextScreen& s = Screen();
  OpenWindow(layout::kStatusPanel, Shell().BarColour, kWhite);
  s.Write("AUTO-CQ pause =   Sec");
  // The clamp keeps the value to a single digit character, which the one-place field and the
  // conversion back after the loop rely on.
  char digit = static_cast<char>('0' + std::clamp(gKeyer.AutoCqPauseSec, 1, 9));
  SelectWindow(73, 21, 74, 21);

  for (bool done = false; !done;) {
    s.ClrScr();
    s.Write(digit);
    const std::uint8_t c = ReadKey();
    if (c == 0) {
      const std::uint8_t scan = ReadKey();
      // No key cancels: Alt+A, Alt+X, Enter and Esc all leave with the digit shown.
      done = scan == key::kAltA || scan == key::kAltX;
    } else if (c >= '1' && c <= '9') {
      digit = static_cast<char>(c);
    } else {
      done = c == key::kEnter || c == key::kEsc;
    }
  }

  gKeyer.AutoCqPauseSec = digit - '0';
  ScaleTimings();
  ClearStatusLine(57);
  ReturnToEntryField();
}

// --- the marks of the function-key bar and the sender's line ---------------

namespace {
// "FuncKeys sender:", and the sending mark in its place.
constexpr std::size_t kSenderLabelWidth = 16;
}  // namespace

// The mode is set in either style, but drawn only in VOLA. SendText calls this too, when a message
// contains one of the words it looks for.
void SetCqMode(bool on) {
  gKeyer.CqMode = on;
  if (gKeyer.VolaStyle) {
    OpenWindow(layout::kCqMark, Shell().BarColour, kWhite);
    // Both texts are six characters, so one fully covers the other.
    Screen().Write(on ? "  CQ  " : "Search");
    PlaceEntryCursor();
  }
}

void ShowEntryStyle() {
  OpenWindow(layout::kEntryStyle, Shell().BarColour, Shell().TextColour);
  DrawKeyCap(10);
  if (gKeyer.VolaStyle) {
    WriteAt(2, 1, "ENTER");
    WriteAt(7, 3, "VOLA");
    // Passes the mode back unchanged just to draw its mark. It comes after the style texts because
    // it selects a window of its own.
    SetCqMode(gKeyer.CqMode);
  } else {
    WriteAt(7, 3, "MIRO");
  }
  PlaceEntryCursor();
}

void ShowSenderMode(bool on) {
  // Written over, not cleared: the speed shares the line.
  SelectWindow(layout::kSenderLine);
  Screen().TextBackground(Shell().BarColour);
  Screen().TextColor(on ? 15 : Shell().TextColour);
  // Both labels fill kSenderLabelWidth, so either one covers the other or a sending mark.
  Screen().Write(on ? "KeyBoard sender:" : "FuncKeys sender:");
}

// Switching off does not by itself remove the mark: a request or a waiting key still keeps it on
// the line.
void SetSendingMark(bool on) {
  gKeyer.SendingMarkOn = on;
  ShowSendingMark();
}

void ShowSendingMark() {
  KeyerData& k = gKeyer;
  std::string next;
  // A queued request goes ahead of the waiting keys, so its name is the one shown when both are
  // present.
  if (Qso().PendingKey != 0) {
    next = k.RequestKeyName;
  } else if (!k.WaitingKeys.empty()) {
    next = KeyName(k.WaitingKeys.front().extended, k.WaitingKeys.front().code);
  }
  const bool cw = CwMode();
  if (!k.SendingMarkOn && next.empty()) {
    // Restores the label only if a mark replaced it; otherwise a call with nothing to show leaves
    // the line and the cursor alone.
    if (!k.MarkShown) return;
    k.MarkShown = false;
    if (cw) {
      ShowSenderMode(false);
    } else {
      // A phone run has no status line there: the panel comes back.
      SelectWindow(layout::kSenderLine);
      Screen().TextBackground(Shell().PanelColour);
      Screen().TextColor(Shell().BarColour);
      Screen().Write(std::string(kSenderLabelWidth, ' '));
    }
    ReturnToEntryField();
    return;
  }
  // "\x1A" is the right arrow of the screen's character set.
  std::string text = std::string(k.SendingMarkOn ? "TX" : "  ") + (next.empty() ? "" : " \x1A " + next);
  // Padded, then cut to exactly the label's width, so no rest of the label or of a longer mark
  // stays: "TX", the arrow and "F2" take 7 characters with their spaces, and 9 blanks follow.
  text = Cut(text + std::string(kSenderLabelWidth, ' '), kSenderLabelWidth);
  // Written over the label as the label is, in a window wider than the text.
  SelectWindow(layout::kSenderLine);
  Screen().TextBackground(cw ? Shell().BarColour : Shell().PanelColour);
  Screen().TextColor(kWhite);
  Screen().Write(text);
  // Remembered so that the call that finds nothing left knows it must put the label back.
  k.MarkShown = true;
  ReturnToEntryField();
}
