// The log file on disk: its names and the append of every contact (the
// start-up read-back that moves the existing log to the backup and writes
// it out again, and the rewrite from memory after an edit, are
// logfile/log_rewrite).
//
// A complete log carries the log's name at every moment: the backup is
// written in full under a temporary name, synced and renamed before anything
// else happens, and a new log is written under a temporary name and renamed
// over the log only once it is complete and synced. A crash or power cut at
// any point leaves the old log or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

struct QsoLineValues;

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

// For the read-back and the rewrite (logfile/log_rewrite), which write a
// new log beside the old one and put it in its place.

// Whether two names are those of one file (the folder's names are not told
// apart by case).
bool SameFileName(std::string_view a, std::string_view b);
// Said after every failure while a replacement is being prepared: the log
// under its own name has not been touched.
std::string UnchangedNote(std::string_view logName);
// Opens a new log for logName under a temporary name and writes the header.
void OpenNewLog(const std::string& logName);
// Closes the new log (flushed and synced) and puts it in place of the log.
void PutNewLogInPlace();
// The backup written afresh with the content, so that it is always either
// the old backup or the complete new one.
void WriteBackup(const std::string& backup, std::string_view content, const std::string& logName);
// The QSO values of a record, by its columns.
QsoLineValues RecordValues(const std::string& record);
