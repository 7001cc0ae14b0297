#include "shell/shell_data.h"

#include <string>

#include "platform/platform.h"
#include "platform/text_util.h"

ShellData gShell;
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
  gShell.LogRequest = kOpenLogEditor;
  gShell.LoopRequest = kLeaveKeyLoop;
}

void SetTodayDate(const std::string& date) { gShell.TodayDate = date; }

void CountContactInRate() {
  if (gShell.MinuteSlot >= 1 && gShell.MinuteSlot <= 10) ++gShell.MinuteCounts[static_cast<std::size_t>(gShell.MinuteSlot)];
}

void SetSimSpeedStep(int step) { gShell.Pass.SimSpeedStep = step; }
