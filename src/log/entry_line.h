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

// What the entry line holds, as the sending keys go by it: the sum of a
// call typed (1), an exchange typed (2) and calling CQ (4), so 0..7; 3 is a
// complete contact in S&P and 7 one in a CQ. The tests name the numbers.
inline constexpr int kEntryCall = 1, kEntryExchange = 2, kEntryCq = 4;
inline constexpr int kEntryBoth = kEntryCall | kEntryExchange;
int EntryContentCode();
// Both fields filled (3 or 7), whether or not calling CQ.
inline bool BothFieldsFilled(int code) { return code == kEntryBoth || code == (kEntryBoth | kEntryCq); }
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
