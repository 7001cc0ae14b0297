/*
 * Defines the single log-file state record, its read-only accessor and resets.
 */
#include "logfile/logfile_data.h"

LogFileData gLogFile;
const LogFileData& LogFile() { return gLogFile; }
void ResetLogFileData() { gLogFile = LogFileData{}; }
void StartBandChangeHour() { gLogFile.BandChangeCount = 0; }
