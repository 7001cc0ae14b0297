// State of the QSO room: the in-memory log, the undelete buffer, the entry
// line of the contact being worked and the rig the run follows, with its
// reset. The other rooms read it through Qso() and change it through the
// functions below (and those of log/entry_editor.h, log/entry_line.h,
// log/qso_log.h); the writable record is in log/qso_data.h, which only the
// room's own modules and the tests include.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The field of the entry line the cursor is in (QsoData::ActiveField); the
// tests name the numbers.
enum EntryField : int { kCallEntryField = 1, kExchangeEntryField = 2 };

// The rig the run follows (Rig.ini), as the rig control last read it.
struct RigFollow {
  bool inUse = false;             // a rig was opened for this run
  std::uint64_t seenSequence = 0; // the last reading taken in
  std::uint64_t tuneRequest = 0;  // the band step's tuning, until a reading counts it
  bool answering = false;
  std::int64_t hz = 0;            // the rig's frequency as last read
  RigMode mode = RigMode::kUnknown;
  std::string modeName;
  // The last frequency read on each band (index 1..6; 0: none yet), where a
  // band step tunes the rig back to.
  std::array<std::int64_t, 7> lastHz{};
  // What the status line shows, redrawn only when it changes.
  std::string shownFrequency, shownNotice;
};

struct QsoData {
  // Record texts of 49 characters in fixed columns, oldest first. QsoLog[0]
  // is contact number 1; QsoCount equals its size.
  std::vector<std::string> QsoLog;
  int QsoCount = 0;
  std::uint16_t QsoCapacity = 0;
  std::string UndeleteBuffer;
  // Where the contact in the undelete buffer stood in the log (1-based):
  // the log editor removes contacts from anywhere, and Alt+U puts them back
  // in their place.
  int UndeletePosition = 0;

  // The entry line.
  std::string CallField;        // up to 10
  std::string ExchangeField;    // up to 8
  std::string CompletionCall;   // up to 10
  std::string PrefillExchange;  // up to 8
  int ActiveField = kCallEntryField;  // an EntryField
  int CursorPos = 1;            // 1-based
  std::string HourText = "00", MinuteText = "00", SecondText = "00";
  int HourValue = 0, MinuteValue = 0, SecondValue = 0;
  std::string PointsText = "  ", NewFieldText = "  ";
  // The callsign was changed since the exchange field was last entered.
  bool CallEdited = true;

  // The handler of every character code typed in the entry line, also while
  // a message is being sent; empty until the table is built at start-up.
  std::array<void (*)(), 256> KeyTable{};
  // The key being handled, upper-cased.
  std::uint8_t LastKey = 0;
  // A request left by a key pressed during sending (13, 21, 22, 24, 30 from
  // the key table; 0 = none).
  std::uint8_t PendingKey = 0;
  // A key closed the contact in the entry line ("+", "-", "=", the closing
  // Enter): until it is logged, the keys that edit the entry line wait in
  // HeldKeys (an extended key as 0 and its scan code) for the next contact.
  // ClosingQueued: the key only queued its request so far.
  bool ContactClosing = false;
  bool ClosingQueued = false;
  std::string HeldKeys;
  // Esc was pressed: sending stops.
  bool StopFlag = false;
  // The last key changed the callsign; whoever dispatched it refreshes the
  // partial-call display.
  bool CallChanged = false;
  // The typed callsign was worked on the current band.
  bool DupeFlag = false;

  // The rig the run follows, worked by the rig control.
  RigFollow Rig;
};

void ResetQsoData();
// The QSO data as the other rooms read it.
const QsoData& Qso();

// What the other rooms change of the QSO data.
// The points and the new field of the contact being logged, as the log
// line and the record give them (PointsText, NewFieldText).
void SetContactPoints(const std::string& points);
void SetContactNewField(const std::string& field);
// A request left by a key during the sending is dropped (the station's
// answer starts).
void DropPendingKey();
// The partial-call display has followed the changed callsign.
void CallChangeSeen();
// The key being handled (upper-cased; 0 for an extended key).
void SetKeyBeingHandled(std::uint8_t code);
// Sending stops (Esc, a key that ends the automatic CQ, a keyer that was
// interrupted), and a new key read lets it go on again.
void RequestStop();
void ClearStopRequest();
// The clock's time in the entry line: the numbers at every tick, the texts
// as each changes.
void TakeClockTime(int hour, int minute, int second);
void SetEntryHour(const std::string& hour);
void SetEntryMinute(const std::string& minute);
void SetEntrySecond(const std::string& second);
// The call and the exchange in the entry line, as the log's read-back and
// the registration set them.
void SetEntryCall(const std::string& call);
void SetEntryExchange(const std::string& exchange);
// How many contacts the in-memory log holds (from the free memory).
void SetQsoCapacity(std::uint16_t contacts);
// The entry line after a contact was logged or cleared: empty fields, the
// cursor at the start of the call, the minute emptied too where asked
// (WRITELOG, where each contact's time is typed).
void ClearEntryLine(bool clearMinute);
// The contact is being closed in the entry line (ContactClosing), its key
// having only queued its request so far or not (ClosingQueued); the closing
// key's request acted; the close is over.
void BeginContactClose(bool queued);
void ClosingRequestActed();
void EndContactClose();
// A key typed while the contact closes, kept for the next contact (an
// extended key as 0 and its scan code), and the first one taken back (false
// when none is kept).
void HoldEntryKey(bool extended, std::uint8_t code);
bool TakeHeldEntryKey(bool& extended, std::uint8_t& code);
