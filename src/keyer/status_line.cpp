/*
 * Blanks the status row from a given column, then redraws the half-baud note that the clearing may
 * have erased.
 */
#include "keyer/status_line.h"

#include "keyer/keyer_data.h"
#include "platform/platform.h"
#include "shell/screen_layout.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

void ClearStatusLine(int fromColumn) {
  // Passing y1 twice keeps the window one row high.
  OpenWindow(fromColumn, layout::kStatusLine.y1, layout::kStatusLine.x2, layout::kStatusLine.y1, Shell().BarColour,
             Shell().TextColour);
  ShowHalfBaudNote();
}

void ShowHalfBaudNote() {
  if (!gKeyer.HalfBaudOn) return;
  OpenWindow(layout::kStatusNote, Shell().BarColour, Shell().TextColour);
  Screen().Write("Half-baud sending");
}
