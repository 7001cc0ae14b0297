#include "logfile/log_file.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/cabrillo_header.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_line.h"
#include "logfile/qso_registration.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_panels.h"
#include "setup/settings_file.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Said after every failure while a replacement is being prepared: the log
// under its own name has not been touched.
std::string UnchangedNote(std::string_view logName) {
  if (gLogFile.RewritingMissingLog) return ". The log " + std::string(logName) + " had gone from the folder.";
  FileSystem& files = *Sys().files;
  std::string name(logName);
  // At start-up the log may still be an older ".LOG" one.
  if (!files.Exists(name) && files.Exists(OlderLogFileName())) name = files.ResolveName(OlderLogFileName());
  if (!files.Exists(name)) return ". No log has been written.";
  return ". The log " + name + " is left as it was.";
}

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

bool WritingReplacement() { return !SameName(gLogFile.OpenLogName, gLogFile.OpenLogFor); }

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
    if (create && !SameName(name, logName)) LogFileFailed("create log", logName, error, UnchangedNote(logName));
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

// Opens a new log under a temporary name and writes the header.
void OpenNewLog(const std::string& logName) {
  OpenLogFile(TemporaryName(logName), FileSystem::Mode::kCreate, logName);
  const IoStatus status = WriteLogHeader(*gLogFile.OpenLog);
  if (!status.ok()) OpenLogFailed("write to log", status.error);
}

// Closes the new log (flushed and synced) and puts it in place of the log.
void PutNewLogInPlace() {
  const std::string logName = gLogFile.OpenLogFor;
  CloseLog();
  const IoStatus status = PutInPlace(*Sys().files, logName);
  if (!status.ok()) ReplacementFailed("log", logName, status, logName);
}

// The backup written afresh with the content, so that it is always either
// the old backup or the complete new one.
void WriteBackup(const std::string& backup, std::string_view content, const std::string& logName) {
  const IoStatus status = ReplaceFile(*Sys().files, backup, content);
  if (!status.ok()) ReplacementFailed("backup", backup, status, logName);
}

// The lines of a log as they were written: CR LF, LF or CR end a line. A
// Ctrl+Z is kept as a character: lines appended after one are contacts too.
std::vector<std::string_view> LogLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// The serial digits of a sent exchange: the text before its first letter,
// given three digits when the letter stood at position 1 to 3 (noDigits is
// the text used when it stood first). Of that text only the leading digits
// count, so an exchange without a letter gives its serial number too.
std::string SerialDigits(std::string_view exchange, std::string_view noDigits) {
  std::size_t letter = 0;
  while (letter < exchange.size() && !IsCapitalLatin(exchange[letter])) ++letter;
  std::string digits(exchange.substr(0, letter));
  if (letter < exchange.size()) {
    if (letter == 0) digits = noDigits;
    if (letter == 1 || letter == 2) digits.insert(0, 3 - letter, '0');
  }
  std::size_t n = 0;
  while (n < digits.size() && IsDecimalDigit(digits[n])) ++n;
  return digits.substr(0, n);
}

std::uint16_t SerialValue(std::string_view digits) {
  long value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > 9999) return 9999;
  }
  return static_cast<std::uint16_t>(value);
}

void ReleaseQsoLog() {
  for (std::size_t i = 0; i < gQso.QsoLog.size(); ++i) Heap().Release(kQsoRecordBytes);
  gQso.QsoLog.clear();
  gQso.QsoCount = 0;
}

// The QSO values of a record, by its columns.
QsoLineValues RecordValues(const std::string& record) {
  const std::string r = PadRight(record, kQsoRecordLength);
  QsoLineValues q;
  q.date = std::string(RecordColumn(r, kDate));
  q.band = RecordBand(r);
  q.frequency = RecordFrequencyText(r);
  q.mode = r[kMode.first - 1] == 'C' ? 1 : 2;
  q.hour = std::string(RecordColumn(r, kHour));
  q.minute = std::string(RecordColumn(r, kMinute));
  q.call = std::string(RecordColumn(r, kCall));
  q.sent = std::string(RecordColumn(r, kSentExchange));
  q.rcvd = std::string(RecordColumn(r, kRcvdExchange));
  return q;
}

// The log has gone from the folder (deleted or moved while the program ran):
// appending would start a log of one contact without a header. It is written
// again from memory first, with the points and fields the records carry.
void WriteMissingLogFromMemory(const std::string& logName) {
  gLogFile.RewritingMissingLog = true;
  OpenNewLog(logName);
  const std::string points = gQso.PointsText, field = gQso.NewFieldText;
  for (int i = 1; i <= gQso.QsoCount; ++i) {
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

// The distance beside the QSO list belongs to the last contact, as after
// logging it; it goes with the last contact.
void ShowLastContactDistance() {
  std::string locator;
  if (gQso.QsoCount > 0) {
    std::string rcvd(RecordColumn(PadRight(QsoRecordAt(gQso.QsoCount), kQsoRecordLength), kRcvdExchange));
    locator = NormaliseExchange(rcvd);
  }
  if (IsValidLocator(locator)) {
    ShowDistance(DistanceKm(locator));
  } else {
    OpenWindow(layout::kDistance, gShell.PanelColour, gShell.TextColour);
  }
}

void DiscardPendingKeys() {
  while (KeyPressed()) ReadKey();
}

}  // namespace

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

void StartLog() {
  ContestSettings& st = Settings();
  const SetupState& setup = gSetup.state;
  // The count window takes the row below as well.
  const int row = std::clamp<int>(setup.formRow, 1, kScreenRows - 1);
  OpenWindow(17, row, 45, row, gShell.BarColour, kWhite);
  const std::string rememberedSent = st.sentExchange;
  const std::string logName = LogFileName();

  // The existing log is copied to the backup, complete and synced, before
  // anything else is written.
  std::string oldName;
  std::string oldText;
  if (setup.logExists) {
    oldName = setup.foundLogName.empty() ? Sys().files->ResolveName(logName) : setup.foundLogName;
    int error = 0;
    std::optional<std::string> content = Sys().files->ReadFile(oldName, &error);
    if (!content) LogFileFailed("read log", oldName, error != 0 ? error : ENOENT);
    oldText = std::move(*content);
    WriteBackup(BackupFileName(), oldText, oldName);
  }

  OpenNewLog(logName);
  ResetWorkedData();
  ReleaseQsoLog();
  gLogFile.QsosNotInMemory = 0;

  if (setup.logExists) {
    TextScreen& s = Screen();
    s.Write(" Reading log:      QSOs");
    SelectWindow(31, row, 35, row + 1);
    SetLastSentExchange(st.sentExchange);
    gQso.CallField.clear();
    gQso.ExchangeField.clear();
    for (std::string_view line : LogLines(oldText)) {
      line = line.substr(0, kQsoLineMaxRead);
      if (line.find("QSO:") != std::string_view::npos) {
        ParseQsoLine(line);
        s.WriteLn(IntText(gQso.QsoCount, 4));
      }
      DiscardPendingKeys();
    }

    if (!gQso.CallField.empty()) {
      // The last contact read: its call, time and serial number go on.
      SetLastCall(gQso.CallField.substr(0, gQso.CallField.find(' ')));
      TakeLastContactTime(gQso.HourText, gQso.MinuteText);
      if (!st.sentExchange.empty()) {
        // A number typed in the setup wins over the log.
        if (setup.sentEdited) st.sentExchange = rememberedSent;
        const std::string digits = SerialDigits(st.sentExchange, "001");
        st.serialNumber = SerialValue(digits);
        Assign(st.sentExchange, digits + st.locator, 8);
        SetLastSentExchange(st.sentExchange);
        SetLastCall(gQso.CallField);
        if (!setup.sentEdited) StepSerial(+1, false);
      } else {
        st.sentExchange = gShell.LastSentExchange;
      }
    }
  }

  PutNewLogInPlace();
  // An older ".LOG" log goes only now that the new log stands in its place.
  if (!oldName.empty() && !SameName(oldName, logName)) Sys().files->Remove(oldName);
  gLogFile.LogStarted = true;
  Screen().ClrScr();
}

bool LogEditAllowed() {
  if (gLogFile.QsosNotInMemory <= 0) return true;
  OpenWindow(layout::kQsoListArea, kRed, kWhite);
  TextScreen& s = Screen();
  s.Write(" ");
  s.Write(std::to_string(gLogFile.QsosNotInMemory));
  s.WriteLn(" QSO(s) of the log file are not in memory");
  s.WriteLn(" (memory full). Writing the log from memory");
  s.WriteLn(" would lose them, so the log cannot be edited,");
  s.WriteLn(" deleted from or undeleted in this run.");
  s.WriteLn();
  s.Write(" Any key to continue...");
  Beep();
  if (ReadKey() == 0) ReadKey();
  return false;
}

bool RewriteLog() {
  if (!LogEditAllowed()) return false;
  ContestSettings& st = Settings();
  OpenWindow(layout::kQsoListArea, gShell.PanelColour, kWhite);
  WriteAt(14 - 2, 17 - 13, "Rewriting Log:      QSOs");
  SelectWindow(27, 17, 31, 18);

  // The current log becomes the backup, complete and synced, first.
  const std::string logName = LogFileName();
  int error = 0;
  std::optional<std::string> current = Sys().files->ReadFile(logName, &error);
  if (current) {
    WriteBackup(BackupFileName(), *current, logName);
  } else if (error != 0) {
    LogFileFailed("read log", logName, error, UnchangedNote(logName));
  }
  // A log that has gone from the disk is simply written again from memory.
  current.reset();

  OpenNewLog(logName);
  ResetWorkedData();
  std::string previousHour = "12";
  RewritePosition position;
  position.previousBand = 7;
  for (int i = 1; i <= gQso.QsoCount; ++i) {
    QsoLineValues q = RecordValues(QsoRecordAt(i));
    if (q.hour != previousHour) {
      if (q.hour < "12" && previousHour > "12") ClearWorkedMarks();
      gLogFile.BandChangeCount = 0;
      previousHour = q.hour;
    }
    position.record = i;
    RegisterQso(RegisterForm::kRewrite, q, &position);
    Screen().WriteLn(IntText(i, 4));
  }
  PutNewLogInPlace();

  if (gQso.QsoCount > 0) {
    const std::string last = PadRight(QsoRecordAt(gQso.QsoCount), kQsoRecordLength);
    TakeLastContactTime(std::string(RecordColumn(last, kHour)), std::string(RecordColumn(last, kMinute)));
    SetLastSentExchange(std::string(RecordColumn(last, kSentExchange)));
    const std::string_view call = RecordColumn(last, kCall);
    const std::size_t blank = call.find(' ');
    SetLastCall(std::string(blank == std::string_view::npos ? call : call.substr(0, blank + 1)));
    const int band = RecordBand(last);
    if (st.band != band) {
      st.band = static_cast<std::int8_t>(band);
      ShowBand();
    }
    const std::string digits = SerialDigits(gShell.LastSentExchange, "000");
    st.sentExchange = digits;
    st.serialNumber = SerialValue(digits);
    StepSerial(+1, true);
  } else {
    ForgetLastContact();
    st.serialNumber = 1;
    StepSerial(0, true);
  }
  ShowBandChanges();
  ShowLastContactDistance();
  return true;
}
