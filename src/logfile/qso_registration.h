// The registration of a logged contact: it is counted, the station is
// marked worked on the band, the contact is scored, kept in the in-memory
// log and its line written to the open log file.
#pragma once

#include "logfile/qso_line.h"

// Where a rewrite stands: the record being registered again and the band of
// the record before it (7 before the first).
struct RewritePosition {
  int record = 0;
  int previousBand = 7;
};

// The registration step, with the log file open for writing. The live and
// read-back forms work on CallField, ExchangeField and sentExchange (the
// call is padded, the sent exchange given one or two blanks, the received
// exchange normalised, in place) and take band, mode, date and time from q;
// the rewrite works on the copies in q taken from record rewrite->record.
// The forms differ in the training mistakes (live, TRAINING), the minute
// count (live), the band-change bookkeeping, the score display (live) and
// what happens to the in-memory record (appended, or its points and field
// replaced).
void RegisterQso(RegisterForm form, QsoLineValues& q, RewritePosition* rewrite = nullptr);

// Registers the contact in the entry line (the live registration): pads the
// call and the sent exchange, normalises the received exchange, counts the
// contact per band, per minute and in the band changes, marks and scores
// it, appends its record and writes its line to the log.
void CommitQso();

// Reads one line of an existing log into the globals the registration works
// on (band, HourText, MinuteText, sentExchange, CallField, ExchangeField)
// and the mode and date into q; applies the change of hour. False when the
// line ends before the callsign (nothing is to be registered).
bool ReadQsoLine(std::string_view line, QsoLineValues& q);
// Reads the line and registers it (read-back form). False when dropped.
bool ParseQsoLine(std::string_view line);
