// The keyer's status line beside the entry line (row 21): cleared under a
// closed panel or a notice gone, with the half-baud notice drawn again
// where the "*" key has it on.
#pragma once

// The status line from the column on, cleared; the half-baud notice, if on.
void ClearStatusLine(int fromColumn);
// The half-baud notice at its place on the status line, if the mode is on.
void ShowHalfBaudNote();
