// The Cabrillo header at the top of every log file: written afresh whenever
// the log is created, so it always shows the settings in force.
#pragma once

#include <string>

#include "platform/platform.h"

// 4 for the categories of a four-hour entry (SOHB, the single-band ones,
// Y-MOST and 2-MOST), 8 for every other.
int TimeEntryHours(int category);
// Lines 3 to 21 of the header (CONTEST: to SOAPBOX:), each with CR LF.
std::string HeaderFieldsText();
// The whole header: START-OF-LOG, CREATED-BY, the fields and the caption of
// the QSO columns.
std::string LogHeaderText();
// Writes them into an open log file.
IoStatus WriteHeaderFields(OutputFile& file);
IoStatus WriteLogHeader(OutputFile& file);
