// The keyer's one-line settings panels in the status area: the speed steps
// and the WRITELOG date.
#pragma once

// 1 one step faster, 2 one step slower, 0 only show the speed.
void StepSpeed(int direction);
// The date of the contacts typed from a paper log (YYYY-MM-DD); the panel
// is left only with a complete date.
void EditDate();
