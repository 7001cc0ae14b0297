// The entry line as it is drawn and read: the call and exchange fields with
// the cursor in the active one, what they hold (the content code the sending
// keys go by, the callsign check), the band field and the sent exchange
// beside them. The keyer, the dupe check, the rig's following and the log
// file's read-back draw it through these; its editing keys and the key table
// are log/entry_editor.
#pragma once

// Redraw one field with the cursor in it.
void DrawCallField();
void DrawExchangeField();
// Entry-line colours and the cursor in the active field.
void ReturnToEntryField();
// Puts the cursor back into the active entry field.
void PlaceEntryCursor();

// 1 call typed + 2 exchange typed + 4 calling CQ.
int EntryContentCode();
// True when the callsign holds both a digit (or "?") and a letter; shows
// "CALL?" otherwise.
bool ValidateCall();
// Both fields filled, sending not stopped and the callsign accepted.
bool ContactComplete();

// The band shown again: the map, the band summary (unless the help covers
// it) and the band field, then the cursor back in the entry field.
void ShowBand();

inline constexpr int kMaxSerial = 9999;
// Raises (+1) or lowers (-1) the serial number within 1..9999, or leaves it
// (0); rebuilds the sent exchange from it and the own locator, and shows it
// in the entry line when asked.
void StepSerial(int direction, bool show);
