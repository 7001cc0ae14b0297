// Placeholders for operations whose rooms are still to come. Each does the
// least that keeps the start-up and the main loop running: nothing, except
// the key loop, which waits for keys with the clock running and leaves the
// program on Alt+X.
#include "shell/later_parts.h"

#include "platform/keys.h"
#include "platform/platform.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

void BuildKeyTable() {}
void BuildMorseTable() {}
void ReadMessageFile() {}
void BuildLocatorTables() {}
void RunSetup() {}
void ShowQsoList() {}
void ShowPartialMatches() {}
void EnterTime() {}
void EditLog() {}
void OpenLogForAppend() {}
void CommitQso() {}
void CloseLog() {}

void HandleKey() {
  while (!Sys().keyboard->WaitKeyUntil(Sys().clock->Now() + 40 * kNsPerMs)) {
  }
  const std::uint8_t c = ReadKey();
  if (c == 0 && ReadKey() == key::kAltX) {
    RestoreScreen();
    ExitProgram(0);
  }
}

void ClearWorkedMarks() {
  for (StationEntry& e : gStations.StationList) {
    for (int b = 1; b <= 6; ++b) {
      const std::size_t col = StationMarkColumn(b);
      if (e.size() >= col) e[col - 1] = ' ';
    }
  }
}
