// The keyer's one-line settings panels in the status area: the speed, the
// PTT lead time, the auto-CQ pause, the letters sent for 0, 1 and 9, and the
// WRITELOG date. Each gives the cursor back to the entry field.
#pragma once

#include <string>

#include "keyer/keyer_data.h"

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
