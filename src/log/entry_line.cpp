/*
 * Draws the entry fields from the shared gQso, tells what they hold, and keeps the sent exchange
 * in the settings in step with the serial number. Drawing elsewhere moves the current window, so
 * the routines here that draw end with the cursor back at CursorPos in an entry field.
 * ContactComplete joins the content code, the stop flag and the callsign check.
 */
#include "log/entry_line.h"

#include <string>

#include "keyer/keyer_state.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

// --- fields and cursor ----------------------------------------------------

void DrawCallField() {
  OpenWindow(layout::kCallField, Shell().TextColour, Shell().PanelColour);
  Screen().Write(gQso.CallField);
  Screen().GotoXY(gQso.CursorPos, 1);
}

void DrawExchangeField() {
  OpenWindow(layout::kExchangeField, Shell().TextColour, Shell().PanelColour);
  Screen().Write(gQso.ExchangeField);
  Screen().GotoXY(gQso.CursorPos, 1);
}

void ReturnToEntryField() {
  // Inverse colours: the shell's text colour is the ground and its panel colour the letters, the
  // same pair the field windows are opened with.
  Screen().TextBackground(Shell().TextColour);
  Screen().TextColor(Shell().PanelColour);
  PlaceEntryCursor();
}

void PlaceEntryCursor() {
  if (gQso.ActiveField == kCallEntryField) {
    SelectWindow(layout::kCallField);
  } else {
    SelectWindow(layout::kExchangeField);
  }
  Screen().GotoXY(gQso.CursorPos, 1);
}

// --- what the fields hold -------------------------------------------------

int EntryContentCode() {
  // A call typed during a CQ with no exchange yet gives 1 + 0 + 4 = 5; the exchange makes it 7.
  return (gQso.CallField.empty() ? 0 : kEntryCall) + (gQso.ExchangeField.empty() ? 0 : kEntryExchange) +
         (Keyer().CqMode ? kEntryCq : 0);
}

bool ValidateCall() {
  bool digit = false, letter = false;
  for (char c : gQso.CallField) {
    if (IsDecimalDigit(c) || c == '?') digit = true;
    if (IsCapitalLatin(c)) letter = true;
    // "DL1ABC" is accepted at its third character; "ABC" or an empty field runs on to the mark
    // below.
    if (digit && letter) return true;
  }
  SelectWindow(layout::kCallMark);
  Screen().TextBackground(kRed);
  Screen().TextColor(kWhite);
  Screen().Write("CALL?");
  ReturnToEntryField();
  return false;
}

bool ContactComplete() {
  // ValidateCall comes last because it draws: an empty field or a requested stop ends the test
  // before "CALL?" can appear.
  return BothFieldsFilled(EntryContentCode()) && !gQso.StopFlag && ValidateCall();
}

// --- the band and the sent exchange ---------------------------------------

void ShowBand() {
  DrawSectorMap();
  if (!Keyer().HelpShown) DrawScoreValues();
  OpenWindow(layout::kBandField, Shell().TextColour, Shell().PanelColour);
  const int shown = ValidBand(TheSettings().band);
  Screen().Write(BandLabel[static_cast<std::size_t>(shown)]);
  ReturnToEntryField();
}

void StepSerial(int direction, bool show) {
  const ContestSettings& st = TheSettings();
  if (direction > 0 && st.serialNumber < kMaxSerial) SetSerialNumber(st.serialNumber + 1);
  if (direction < 0 && st.serialNumber > 1) SetSerialNumber(st.serialNumber - 1);
  // Three digits at least, as the exchange is always read back.
  std::string serial = std::to_string(st.serialNumber);
  if (serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  // Serial 7 is "007" here and leaves five of the eight places to the locator; 1234 leaves four.
  SetSentExchange(Cut(serial + st.locator, 8));
  if (show) {
    OpenWindow(layout::kSentExchange, Shell().TextColour, Shell().PanelColour);
    Screen().Write(st.sentExchange);
    PlaceEntryCursor();
  }
}
