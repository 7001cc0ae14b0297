// The log written afresh: the start-up read-back that moves the existing log
// to the backup and writes it out again, and the rewrite from memory after
// an edit. Every contact goes through the registration again
// (logfile/qso_registration), which appends it to the new log
// (logfile/log_file).
#pragma once

// Start-up, once, after the setup: the existing log (when the check found
// one) becomes the backup and is read back contact by contact into memory
// and into a fresh log with a new header; the last contact's serial number,
// time and call are restored. Progress is shown on the setup's form row.
void StartLog();

// False, after telling the operator, when the log file holds contacts that
// memory does not (beyond the 4000 records or the heap): a rewrite from
// memory would drop them. The editing paths ask before changing QsoLog.
bool LogEditAllowed();
// Writes the log afresh from QsoLog after an edit: the current log becomes
// the backup, every record is registered again in order (marks, points,
// bonuses and band statistics recomputed), and the last contact's time,
// call and serial number are restored. False, with the log untouched, when
// LogEditAllowed refuses.
bool RewriteLog();
