// The entry line: the call and exchange fields with their editing keys, the
// key table through which typed characters reach them (also while a message
// is sent), the callsign check, band stepping and the typed time of
// WRITELOG mode.
#pragma once

#include <cstdint>

// Fills KeyTable.
void BuildKeyTable();

// The handlers of the key table; each works on LastKey and the entry line.
void IgnoreKey();
void DeleteBack();
void NextFieldWithCompletion();  // Tab
void NextField();                // Space
void TypeChar();
void TypeSlash();
void RequestEnter();
void RequestPlus();
void RequestMinus();
void RequestComma();
void RequestBackslash();
// A message slot to send (F1..F10, Shift+F1..F10, Down and Ins while a
// message is sent).
void RequestSlot(std::uint8_t slot);
void ToggleSidetone();
void StopSending();
// Alt+W or Ctrl+W while something is sounding: both fields emptied (the
// sending goes on), and in training the simulated station ended.
void ClearEntryWhileSending();

// Home, Left, Right, End and Del (scan codes), and Esc (27).
void FieldKey(std::uint8_t scan);
// The same keys but Esc while a message is sent: Left stops at the start
// of the field, and a changed call is marked for whoever dispatched the key
// to follow (CallChanged).
void FieldKeyWhileSending(std::uint8_t scan);
// The cursor to the call field at a position (1-based) or after its last
// character, or to the end of the exchange field.
void ToCallField(int cursor);
void ToEndOfCallField();
void ToExchangeField();
// Ctrl+Enter: moves to the empty field, or logs a complete contact.
void LogWithoutSending();
// The directions of a band step (the numbers are those the tests and the
// key map have always passed).
enum BandStep : int { kBandRedisplay = 0, kBandPrevious = 1, kBandNext = 2 };
// Steps the band (kBandNext, kBandPrevious) or only shows it again
// (kBandRedisplay, as ShowBand does), with the map and the band summary; a
// step tunes the rig to the band.
void StepBand(int direction);
// WRITELOG: the time of the contact typed from the paper log.
void EnterTime();
