// State of the program shell: the main-loop requests, the screen colours,
// the dates and last-contact values, the pass context, and the clock and
// rate-graph state of the main screen, with its reset. The other rooms read
// it through Shell() and change it through the functions below; the
// writable record is in shell/shell_data.h, which only the shell's own
// modules and the tests include.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The context one pass of the main loop works on; it lives for the whole run.
struct PassContext {
  int ExchangeStep = 0;
  int SimSpeedStep = 0;
};

// What a key handler asks of the main loop (ShellData::LoopRequest); the
// tests name the numbers.
enum LoopRequestCode : std::uint8_t {
  kKeepReadingKeys = 0,
  kLeaveKeyLoop = 1,    // leave the key loop without logging
  kClearEntry = 2,      // clear the entry line
  kLogEntryContact = 3  // log the contact in the entry line
};
// What the key loop asks of the log (ShellData::LogRequest).
enum LogRequestCode : std::uint8_t {
  kLogAsItWas = 0,
  kLogResized = 1,    // the log was shortened or lengthened
  kOpenLogEditor = 2
};

struct ShellData {
  // A LoopRequestCode.
  std::uint8_t LoopRequest = kKeepReadingKeys;
  // A LogRequestCode.
  std::uint8_t LogRequest = kLogAsItWas;
  bool ScreenRefresh = true;

  std::string TodayDate;            // up to 10: YYYY-MM-DD
  std::string YearText = "2002";    // up to 8
  std::string LastCall;             // up to 10
  std::string LastSentExchange = "001";  // up to 8
  std::string LastHourText = "00";
  std::string LastMinuteText = "00";

  // Screen colours.
  std::uint8_t BarColour = 1;
  std::uint8_t PanelColour = 1;
  std::uint8_t TextColour = 7;

  // Main screen clock and rate graph. The hour, minute and second last
  // seen: none until a time is seen, so the first tick draws the clock.
  std::optional<int> ClockHourSeen, ClockMinuteSeen, ClockSecondSeen;
  int MinuteSlot = 1, TenMinuteSlot = 1;
  std::optional<int> PreviousTenMinuteSlot;  // none drawn yet
  std::array<std::uint16_t, 11> MinuteCounts{};  // indexed 1..10

  PassContext Pass;
};

// The shell's record as the other rooms read it.
const ShellData& Shell();
void ResetShellData();
// Sets YearText and TodayDate from the clock.
void FormDate();

// What the other rooms ask of the shell and change of its state.
// The main loop logs the contact in the entry line.
void AskToLogContact();
// The main loop leaves the key loop and opens the log editor.
void AskForLogEditor();
// Today's date as the operator typed it (YYYY-MM-DD).
void SetTodayDate(const std::string& date);
// A contact logged live counts in the rate graph's current minute.
void CountContactInRate();
// The speed step the simulated station sends at.
void SetSimSpeedStep(int step);
// The step of the exchange the keyer has reached in a contact (VOLA).
void SetExchangeStep(int step);
void NextExchangeStep();
// The last contact's call, hour, minute and sent exchange, which the next
// contact goes on from (the log's read-back, the time editor, the
// registration).
void SetLastCall(const std::string& call);
void SetLastHour(const std::string& hour);
void SetLastMinute(const std::string& minute);
void SetLastSentExchange(const std::string& sent);
// The last contact read back from the log: its hour and minute, which the
// clock also counts as seen (none for a text that is not two digits).
void TakeLastContactTime(const std::string& hour, const std::string& minute);
// A log without contacts: no last contact (time 00:00, exchange 001), and
// the clock has seen no time, so its first tick draws it.
void ForgetLastContact();
// The hour and the minute the clock counts as seen, set by the time editor.
void SetClockHourSeen(int hour);
void SetClockMinuteSeen(int minute);
// The whole log is scored again: the last hour is 00, the clock's hour
// seen 0, and the whole screen is drawn again at the next tick.
void RedrawFromHourZero();
