/*
 * Holds the shell's one writable record and the small functions through which the other rooms
 * change it. A request is only noted here: the main loop acts on it once the key handler has
 * returned, and PrepareEntry clears it at the start of the next pass. The clock fields use nullopt
 * for a time not yet seen, which is not the same as hour or minute 0.
 */
#include "shell/shell_data.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/text_util.h"

namespace {

// 0..99 for two digits, none otherwise.
std::optional<int> TimeValue(std::string_view text) {
  // Only the digits are checked: "07" gives 7 and "75" gives 75, while "7" or an empty text gives
  // none.
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

ShellData gShell;
const ShellData& Shell() { return gShell; }
void ResetShellData() { gShell = ShellData{}; }

void FormDate() {
  const CalendarDate d = Sys().clock->Today();
  gShell.YearText = Cut(std::to_string(d.year), 8);
  // A clock that counts from 1900 gives 19xx for 20xx.
  if (!gShell.YearText.empty() && gShell.YearText[0] == '1' && gShell.YearText.size() >= 4)
    gShell.YearText = "20" + gShell.YearText.substr(2, 2);
  gShell.TodayDate = Cut(gShell.YearText + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day), 10);
}

void AskToLogContact() { gShell.LoopRequest = kLogEntryContact; }

void AskForLogEditor() {
  // Leaving the key loop logs nothing by itself; MainLoopPass then looks at LogRequest and opens
  // the editor if the log holds a contact.
  gShell.LogRequest = kOpenLogEditor;
  gShell.LoopRequest = kLeaveKeyLoop;
}

void SetTodayDate(const std::string& date) { gShell.TodayDate = date; }

void CountContactInRate() {
  // Slots 1 to 10 index the array of 11 directly; a slot outside that range counts nothing.
  if (gShell.MinuteSlot >= 1 && gShell.MinuteSlot <= 10) ++gShell.MinuteCounts[static_cast<std::size_t>(gShell.MinuteSlot)];
}

void SetSimSpeedStep(int step) { gShell.Pass.SimSpeedStep = step; }
void SetExchangeStep(int step) { gShell.Pass.ExchangeStep = step; }
void NextExchangeStep() { ++gShell.Pass.ExchangeStep; }

void SetLastCall(const std::string& call) { gShell.LastCall = call; }
void SetLastHour(const std::string& hour) { gShell.LastHourText = hour; }
void SetLastMinute(const std::string& minute) { gShell.LastMinuteText = minute; }
void SetLastSentExchange(const std::string& sent) { gShell.LastSentExchange = sent; }

void TakeLastContactTime(const std::string& hour, const std::string& minute) {
  gShell.LastHourText = hour;
  gShell.LastMinuteText = minute;
  gShell.ClockHourSeen = TimeValue(hour);
  gShell.ClockMinuteSeen = TimeValue(minute);
}

void ForgetLastContact() {
  gShell.LastHourText = "00";
  gShell.LastMinuteText = "00";
  gShell.ClockHourSeen = gShell.ClockMinuteSeen = gShell.ClockSecondSeen = std::nullopt;
  gShell.LastCall.clear();
  gShell.LastSentExchange = "001";
}

void SetClockHourSeen(int hour) { gShell.ClockHourSeen = hour; }
void SetClockMinuteSeen(int minute) { gShell.ClockMinuteSeen = minute; }

void RedrawFromHourZero() {
  gShell.LastHourText = "00";
  // Zero counts as an hour already seen, unlike the nullopt that ForgetLastContact sets.
  gShell.ClockHourSeen = 0;
  gShell.ScreenRefresh = true;
}
