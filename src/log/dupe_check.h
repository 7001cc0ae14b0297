// The partial-call panel and the dupe check against the stations list, the
// QSO list window, the call history, and the reset of the worked data.
#pragma once

#include <string>

// Lists the stations-list entries that contain the typed callsign (three
// columns of eight), flags a dupe on the current band with the earlier
// contact, and sets CompletionCall and PrefillExchange.
void ShowPartialMatches();
// The latest contacts in the QSO list window, newest on the bottom row.
void ShowQsoList();
// The QSO list line of a record (50 characters).
std::string QsoListLine(const std::string& record);
// Every earlier contact with the typed callsign (Alt+D).
void ShowCallHistory();
// Zeroes the scores and the field grid, forgets the stations added while
// logging and the locators and marks of the others, before the whole log is
// scored again.
void ResetWorkedData();
