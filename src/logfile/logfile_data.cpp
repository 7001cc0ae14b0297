/*
 * Defines the shared logfile state; a reset assigns a default-constructed struct.
 */
#include "logfile/logfile_data.h"

LogFileData gLogFile;
void ResetLogFileData() { gLogFile = LogFileData{}; }
