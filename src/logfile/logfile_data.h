// The log file's room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// logfile_state.h.
#pragma once

#include "logfile/logfile_state.h"

extern LogFileData gLogFile;
