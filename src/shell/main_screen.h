// The main screen: its fixed layout, and the status panels that live on it
// (title line, rate graph, band-change counter, locator-sector map, band
// summary) with the clock tick that keeps the time fields and the rate
// current.
#pragma once

// Draws the whole screen once, after the setup.
void DrawMainScreen();
// Follows the PC clock: time fields, the hour's band-change counter, the day
// change and, every minute, the rate graph. Live modes only.
void ClockTick();
void DrawRateGraph();
void ShowBandChanges();
// The ninety locator fields of the map, lit where the current band has
// opened them.
void DrawSectorMap();
void DrawScoreFrame();
void DrawScoreValues();
// The title-line side of the help panel.
void ShowHelpHint();
void HideHelp();
// Puts the cursor back into the active entry field.
void PlaceEntryCursor();
