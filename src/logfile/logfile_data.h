// State of the logfile room. One struct, reset in one call.
#pragma once

#include <cstdint>

struct LogFileData {
  // The band of the previous contact (0 before the first one).
  int LastBand = 0;
  // Contacts in the current clock hour whose band differs from the one
  // before; -1 while a rewrite starts a new hour.
  std::int8_t BandChangeCount = 0;
};

extern LogFileData gLogFile;
void ResetLogFileData();
