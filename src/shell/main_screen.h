// The main screen: its fixed layout, the rate graph and the clock tick that
// keeps the time fields and the rate current. The panels of the rooms on it
// are drawn by their rooms: the band-change counter, the locator-sector map
// and the band summary by the scoring (scoring/scoring_panels), the help's
// title-line hint by the keyer's help (keyer/help_screen), the entry line by
// the log's entry editor.
#pragma once

// Draws the whole screen once, after the setup.
void DrawMainScreen();
// Follows the PC clock: time fields, the hour's band-change counter, the day
// change and, every minute, the rate graph. Live modes only.
void ClockTick();
void DrawRateGraph();
