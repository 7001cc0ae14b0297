// The keyer's one-line settings panels in the status area: the speed, the
// PTT lead time, the auto-CQ pause, the letters sent for 0, 1 and 9, and the
// WRITELOG date; the status note; the keyer's marks on the function-key bar
// (CQ or Search, the entry style) and on the sender's line (which sender,
// the sending mark). Each gives the cursor back to the entry field.
#pragma once

#include <string>

#include "keyer/keyer_state.h"

// The keyer's speed one step faster or slower, and shown on the status line.
void StepSpeed(int direction);
// The date of the contacts typed from a paper log (YYYY-MM-DD); the panel
// is left only with a complete date. Asked at start-up, it is a start-up
// prompt: Alt+X ends the program there.
void EditDate(bool atStartUp = false);
// Alt+S: the speed typed as a figure; a figure no step carries keeps the
// speed.
void EditSpeed();
// Alt+L: the PTT lead time, 0 to 500 ms.
void EditPttDelay();
// Alt+A: the pause of the automatic CQ, 1 to 9 seconds.
void EditAutoCqPause();
// Alt+0, Alt+1, Alt+9 (digit 0, 1 or 9): the letter sent for that digit in
// numbers.
void EditCutLetter(int digit);

// A note on the status line for a moment: the clock tick clears it after
// two seconds, and the half-baud notice comes back.
void ShowStatusNote(const std::string& text);
// Clears the note once its time is up; run by the clock tick.
void ExpireStatusNote();

// The marks of the function-key bar and of the sender's line.

// Sets the CQ mode and, in the VOLA style, shows it.
void SetCqMode(bool on);
// The style box at the right of the function-key bar.
void ShowEntryStyle();
// Whether the keyboard sender or the function keys send.
void ShowSenderMode(bool on);
// A message with the keys handled meanwhile goes out (on) or has ended
// (off): the mark on the CW status line.
void SetSendingMark(bool on);
// The mark in the place of the sender's label: "TX" while a message goes
// out, then the key that waits to follow it (the request queued, or else the
// first key kept for the end), "TX → F2"; the label comes back when neither
// is left.
void ShowSendingMark();
