#include "logfile/log_file.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "log/qso_log.h"
#include "log/qso_state.h"
#include "logfile/cabrillo_header.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_line.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/qso_score.h"
#include "setup/settings_file.h"
#include "setup/setup_state.h"

namespace {

void ForgetOpenLog() {
  gLogFile.OpenLog.reset();
  gLogFile.OpenLogName.clear();
  gLogFile.OpenLogFor.clear();
  gLogFile.AppendOpenError = 0;
  gLogFile.ContactBeingWritten.clear();
}

// Said when appending to the log failed; a contact that may not have reached
// it is named, so that the operator can write it down.
std::string AppendFailedNote() {
  std::string note = ". The contacts logged before are in the log";
  std::string contact = gLogFile.ContactBeingWritten;
  while (!contact.empty() && (contact.back() == '\n' || contact.back() == '\r')) contact.pop_back();
  if (!contact.empty()) return note + "; write down this one, which may not be: " + contact;
  return note + ".";
}

bool WritingReplacement() { return !SameFileName(gLogFile.OpenLogName, gLogFile.OpenLogFor); }

// Stops on a failed operation of the open log. A half-written replacement
// is removed (it is only a temporary file); the log itself stays. Either
// way the report names the log, not the temporary file.
[[noreturn]] void OpenLogFailed(std::string_view action, int error) {
  const std::string name = gLogFile.OpenLogName;
  const std::string logName = gLogFile.OpenLogFor;
  const bool replacement = WritingReplacement();
  const std::string note = AppendFailedNote();
  ForgetOpenLog();
  if (replacement) {
    Sys().files->Remove(name);
    LogFileFailed(action, logName, error, UnchangedNote(logName));
  }
  LogFileFailed(action, logName, error, note);
}

void OpenLogFile(const std::string& name, FileSystem::Mode mode, const std::string& logName) {
  if (gLogFile.OpenLog) CloseLog();
  IoStatus status;
  std::unique_ptr<OutputFile> file = Sys().files->Open(name, mode, &status);
  const bool create = mode == FileSystem::Mode::kCreate;
  if (!file) {
    const int error = status.error != 0 ? status.error : EIO;
    if (create && !SameFileName(name, logName)) LogFileFailed("create log", logName, error, UnchangedNote(logName));
    LogFileFailed(create ? "create log" : "append to log", logName, error);
  }
  gLogFile.OpenLog = std::move(file);
  gLogFile.OpenLogName = name;
  gLogFile.OpenLogFor = logName;
}

// Stops after a failed replacement of target (what, "log" or "backup"):
// before the rename the log is as it was; after it only the sync of the
// folder failed.
[[noreturn]] void ReplacementFailed(const std::string& what, const std::string& target, const IoStatus& status,
                                    const std::string& logName) {
  const std::string_view op = status.operation;
  if (op == kSyncFolderOperation) LogFileFailed("sync the folder after writing " + what, target, status.error);
  std::string action;
  if (op == "create") {
    action = "create " + what;
  } else if (op == "write") {
    action = "write to " + what;
  } else if (op == "rename") {
    action = "replace " + what;
  } else {
    action = std::string(op.empty() ? "close" : op) + " " + what;
  }
  LogFileFailed(action, target, status.error != 0 ? status.error : EIO, UnchangedNote(logName));
}

// The log has gone from the folder (deleted or moved while the program ran):
// appending would start a log of one contact without a header. It is written
// again from memory first, with the points and fields the records carry.
void WriteMissingLogFromMemory(const std::string& logName) {
  gLogFile.RewritingMissingLog = true;
  OpenNewLog(logName);
  const std::string points = Qso().PointsText, field = Qso().NewFieldText;
  for (int i = 1; i <= Qso().QsoCount; ++i) {
    const std::string r = PadRight(QsoRecordAt(i), kQsoRecordLength);
    QsoLineValues q = RecordValues(r);
    q.call = PadRight(Cut(q.call, 10), 10);
    const std::string locator = NormaliseExchange(q.rcvd);
    SetContactPoints(std::string(RecordColumn(r, kPoints)));
    SetContactNewField(std::string(RecordColumn(r, kNewField)));
    WriteLog(QsoLineText(q) + DistanceText(locator));
  }
  SetContactPoints(points);
  SetContactNewField(field);
  PutNewLogInPlace();
  gLogFile.RewritingMissingLog = false;
}

}  // namespace

// --- for the read-back and the rewrite (logfile/log_rewrite) ---------------

bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string UnchangedNote(std::string_view logName) {
  if (gLogFile.RewritingMissingLog) return ". The log " + std::string(logName) + " had gone from the folder.";
  FileSystem& files = *Sys().files;
  std::string name(logName);
  // At start-up the log may still be an older ".LOG" one.
  if (!files.Exists(name) && files.Exists(OlderLogFileName())) name = files.ResolveName(OlderLogFileName());
  if (!files.Exists(name)) return ". No log has been written.";
  return ". The log " + name + " is left as it was.";
}

void OpenNewLog(const std::string& logName) {
  OpenLogFile(TemporaryName(logName), FileSystem::Mode::kCreate, logName);
  const IoStatus status = WriteLogHeader(*gLogFile.OpenLog);
  if (!status.ok()) OpenLogFailed("write to log", status.error);
}

void PutNewLogInPlace() {
  const std::string logName = gLogFile.OpenLogFor;
  CloseLog();
  const IoStatus status = PutInPlace(*Sys().files, logName);
  if (!status.ok()) ReplacementFailed("log", logName, status, logName);
}

void WriteBackup(const std::string& backup, std::string_view content, const std::string& logName) {
  const IoStatus status = ReplaceFile(*Sys().files, backup, content);
  if (!status.ok()) ReplacementFailed("backup", backup, status, logName);
}

QsoLineValues RecordValues(const std::string& record) {
  const std::string r = PadRight(record, kQsoRecordLength);
  QsoLineValues q;
  q.date = std::string(RecordColumn(r, kDate));
  q.band = RecordBand(r);
  q.frequency = RecordFrequencyText(r);
  q.mode = r[kMode.first - 1] == 'C' ? kCw : kPhone;
  q.hour = std::string(RecordColumn(r, kHour));
  q.minute = std::string(RecordColumn(r, kMinute));
  q.call = std::string(RecordColumn(r, kCall));
  q.sent = std::string(RecordColumn(r, kSentExchange));
  q.rcvd = std::string(RecordColumn(r, kRcvdExchange));
  return q;
}

// --- the log's names and the open log ---------------------------------------

std::string LogFileName() { return LogBaseName() + ".CBR"; }
std::string OlderLogFileName() { return LogBaseName() + ".LOG"; }
std::string BackupFileName() { return LogBaseName() + ".BAK"; }

void LogFileFailed(std::string_view action, std::string_view name, int error, std::string_view note) {
  FatalError("Cannot " + std::string(action) + " " + std::string(name) + ": " + IoErrorText(error) +
             std::string(note));
}

void OpenLogForAppend() {
  if (gLogFile.OpenLog) CloseLog();
  const std::string name = LogFileName();
  // Not while the file holds contacts that memory does not: a log that only
  // seems to be missing must not be replaced by a shorter one.
  if (gLogFile.QsosNotInMemory <= 0 && !Sys().files->Exists(name)) WriteMissingLogFromMemory(name);
  IoStatus status;
  std::unique_ptr<OutputFile> file = Sys().files->Open(name, FileSystem::Mode::kAppend, &status);
  gLogFile.OpenLogName = name;
  gLogFile.OpenLogFor = name;
  if (!file) {
    // Reported by the first write, which knows whether a contact is lost.
    gLogFile.AppendOpenError = status.error != 0 ? status.error : EIO;
    return;
  }
  gLogFile.OpenLog = std::move(file);
}

void WriteLog(std::string_view text) {
  if (!WritingReplacement() && text.starts_with("QSO:")) gLogFile.ContactBeingWritten = std::string(text);
  if (gLogFile.AppendOpenError != 0) OpenLogFailed("append to log", gLogFile.AppendOpenError);
  if (!gLogFile.OpenLog) {
    // A line never goes nowhere: without an open log it is appended on its
    // own.
    OpenLogForAppend();
    WriteLog(text);
    CloseLog();
    return;
  }
  const IoStatus status = gLogFile.OpenLog->Write(text);
  if (!status.ok()) OpenLogFailed(WritingReplacement() ? "write to log" : "append to log", status.error);
}

void CloseLog() {
  if (gLogFile.AppendOpenError != 0) OpenLogFailed("append to log", gLogFile.AppendOpenError);
  if (!gLogFile.OpenLog) return;
  const IoStatus status = gLogFile.OpenLog->Close();
  if (!status.ok()) {
    const std::string operation = status.operation[0] != '\0' ? status.operation : "close";
    OpenLogFailed((operation == "write" ? "write to" : operation) + " log", status.error);
  }
  ForgetOpenLog();
}

bool LogIsOpen() { return gLogFile.OpenLog != nullptr || gLogFile.AppendOpenError != 0; }
