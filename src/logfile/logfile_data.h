// State of the logfile room. One struct, reset in one call.
#pragma once

struct LogFileData {};

extern LogFileData gLogFile;
void ResetLogFileData();
