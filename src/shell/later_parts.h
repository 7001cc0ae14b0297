// Operations of rooms that the start-up and the main loop call. Each is
// declared here until its room provides it in a header of its own.
#pragma once

void BuildKeyTable();          // entry editor
void BuildMorseTable();        // keyer
void ReadMessageFile();        // keyer messages
void BuildLocatorTables();     // call-area tables
void RunSetup();               // setup wizard
void ShowQsoList();
void ShowPartialMatches();
void EnterTime();
void HandleKey();
void EditLog();
// Logs the contact in the entry line with the log file open for appending.
void OpenLogForAppend();
void CommitQso();
void CloseLog();
// Blanks the worked-on-band marks of every stations-list entry (a new
// contest day).
void ClearWorkedMarks();
