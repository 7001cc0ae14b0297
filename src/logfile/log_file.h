// The log file on disk: its names, the append of every contact, the
// start-up read-back that moves the existing log to the backup and writes
// it out again, and the rewrite from memory after an edit.
//
// A complete log carries the log's name at every moment: the backup is
// written in full under a temporary name, synced and renamed before anything
// else happens, and a new log is written under a temporary name and renamed
// over the log only once it is complete and synced. A crash or power cut at
// any point leaves the old log or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

// base + ".CBR", the log; base + ".LOG", an older log accepted at start-up;
// base + ".BAK", the previous version of the log.
std::string LogFileName();
std::string OlderLogFileName();
std::string BackupFileName();

// Stops the program with "Cannot <action> <name>: <error text>" and the
// note after it.
[[noreturn]] void LogFileFailed(std::string_view action, std::string_view name, int error,
                                std::string_view note = {});

// The log opened for appending one contact, the writes into the open log
// (a write with no log open appends on its own), and the close (flushed and
// synced). Any failure stops the program; a log that cannot be opened stops
// it at the first write, and a QSO line that may not have reached the log is
// named in the report. A log that has gone from the folder is written again
// from memory before anything is appended to it.
void OpenLogForAppend();
void WriteLog(std::string_view text);
void CloseLog();
bool LogIsOpen();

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
