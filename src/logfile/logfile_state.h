// State of the logfile room. One struct, reset in one call.
// The other rooms read it through LogFile() and change it through the
// logfile room's functions; the writable record is logfile_data.h's,
// which only the room's own modules and the tests include.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

struct LogFileData {
  // The band of the previous contact (none before the first one).
  std::optional<int> LastBand;
  // Contacts in the current clock hour whose band differs from the one
  // before; -1 while a rewrite starts a new hour.
  std::int8_t BandChangeCount = 0;

  // The log file while one operation writes it (start-up, a contact, a
  // rewrite, the closing lines); empty otherwise.
  std::unique_ptr<OutputFile> OpenLog;
  // The name it was opened under, and the log it stands for (they differ
  // while a new log is written under a temporary name).
  std::string OpenLogName;
  std::string OpenLogFor;
  // The log could not be opened for appending: the error, reported at the
  // first write, which names what was to be written.
  int AppendOpenError = 0;
  // The QSO line being appended, named when the append fails.
  std::string ContactBeingWritten;
  // Set while a log that had gone from the folder is written again.
  bool RewritingMissingLog = false;
  // Contacts written to the log file but not kept in QsoLog (the in-memory
  // log was full or the heap short). A rewrite from memory would drop them,
  // so while any exist the log is not edited.
  int QsosNotInMemory = 0;
  // The setup has put the run's log in place (read back or begun): from
  // here on every way out leaves the log's ADIF file and the quit lines.
  bool LogStarted = false;
};

const LogFileData& LogFile();
// A new clock hour: the band changes are counted again from none.
void StartBandChangeHour();
void ResetLogFileData();
