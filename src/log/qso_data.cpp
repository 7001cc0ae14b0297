/*
 * Owns the one QSO state object, which the setters change without checking values and Qso() hands
 * out read-only. It also empties the entry line, marks a contact as closing between
 * BeginContactClose and EndContactClose, and queues keys in HeldKeys, first in, first out.
 */
#include "log/qso_data.h"

QsoData gQso;
void ResetQsoData() { gQso = QsoData{}; }
const QsoData& Qso() { return gQso; }

void SetContactPoints(const std::string& points) { gQso.PointsText = points; }
void SetContactNewField(const std::string& field) { gQso.NewFieldText = field; }
void DropPendingKey() { gQso.PendingKey = 0; }
void CallChangeSeen() { gQso.CallChanged = false; }
void SetKeyBeingHandled(std::uint8_t code) { gQso.LastKey = code; }
void RequestStop() { gQso.StopFlag = true; }
void ClearStopRequest() { gQso.StopFlag = false; }

void TakeClockTime(int hour, int minute, int second) {
  gQso.HourValue = hour;
  gQso.MinuteValue = minute;
  gQso.SecondValue = second;
}

void SetEntryHour(const std::string& hour) { gQso.HourText = hour; }
void SetEntryMinute(const std::string& minute) { gQso.MinuteText = minute; }
void SetEntrySecond(const std::string& second) { gQso.SecondText = second; }
void SetQsoCapacity(std::uint16_t contacts) { gQso.QsoCapacity = contacts; }

// The hour and second texts stay. The cursor goes back to 1 because its old position could lie
// beyond the emptied field.
void ClearEntryLine(bool clearMinute) {
  gQso.CallField.clear();
  gQso.ExchangeField.clear();
  if (clearMinute) gQso.MinuteText.clear();
  gQso.ActiveField = kCallEntryField;
  gQso.CursorPos = 1;
  gQso.CallEdited = true;
}
void SetEntryCall(const std::string& call) { gQso.CallField = call; }
void SetEntryExchange(const std::string& exchange) { gQso.ExchangeField = exchange; }

void BeginContactClose(bool queued) {
  gQso.ContactClosing = true;
  gQso.ClosingQueued = queued;
}

// Drops the queued mark alone; ContactClosing stays set until the close ends.
void ClosingRequestActed() { gQso.ClosingQueued = false; }

void EndContactClose() {
  gQso.ContactClosing = false;
  gQso.ClosingQueued = false;
}

void HoldEntryKey(bool extended, std::uint8_t code) {
  if (extended) gQso.HeldKeys.push_back('\0');
  gQso.HeldKeys.push_back(static_cast<char>(code));
}

bool TakeHeldEntryKey(bool& extended, std::uint8_t& code) {
  std::string& held = gQso.HeldKeys;
  if (held.empty()) return false;
  // A zero byte marks an extended key whose code follows: 0, 71 comes back as extended 71. A lone
  // zero is taken as plain code 0, so nothing is read past the end.
  extended = held[0] == '\0' && held.size() > 1;
  const std::size_t n = extended ? 2 : 1;
  code = static_cast<std::uint8_t>(held[n - 1]);
  held.erase(0, n);
  return true;
}
