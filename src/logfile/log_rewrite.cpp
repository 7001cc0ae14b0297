#include "logfile/log_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_log.h"
#include "log/qso_state.h"
#include "logfile/log_file.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_line.h"
#include "logfile/qso_registration.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

namespace {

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

// The distance beside the QSO list belongs to the last contact, as after
// logging it; it goes with the last contact.
void ShowLastContactDistance() {
  std::string locator;
  if (Qso().QsoCount > 0) {
    std::string rcvd(RecordColumn(PadRight(QsoRecordAt(Qso().QsoCount), kQsoRecordLength), kRcvdExchange));
    locator = NormaliseExchange(rcvd);
  }
  if (IsValidLocator(locator)) {
    ShowDistance(DistanceKm(locator));
  } else {
    OpenWindow(layout::kDistance, Shell().PanelColour, Shell().TextColour);
  }
}

void DiscardPendingKeys() {
  while (KeyPressed()) ReadKey();
}

}  // namespace

void StartLog() {
  const ContestSettings& st = TheSettings();
  const SetupState& setup = Setup().state;
  // The count window takes the row below as well.
  const int row = std::clamp<int>(setup.formRow, 1, kScreenRows - 1);
  OpenWindow(17, row, 45, row, Shell().BarColour, kWhite);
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
    SetEntryCall("");
    SetEntryExchange("");
    for (std::string_view line : LogLines(oldText)) {
      line = line.substr(0, kQsoLineMaxRead);
      if (line.find("QSO:") != std::string_view::npos) {
        ParseQsoLine(line);
        s.WriteLn(IntText(Qso().QsoCount, 4));
      }
      DiscardPendingKeys();
    }

    if (!Qso().CallField.empty()) {
      // The last contact read: its call, time and serial number go on.
      SetLastCall(Qso().CallField.substr(0, Qso().CallField.find(' ')));
      TakeLastContactTime(Qso().HourText, Qso().MinuteText);
      if (!st.sentExchange.empty()) {
        // A number typed in the setup wins over the log.
        if (setup.sentEdited) SetSentExchange(rememberedSent);
        const std::string digits = SerialDigits(st.sentExchange, "001");
        SetSerialNumber(SerialValue(digits));
        SetSentExchange(Cut(digits + st.locator, 8));
        SetLastSentExchange(st.sentExchange);
        SetLastCall(Qso().CallField);
        if (!setup.sentEdited) StepSerial(+1, false);
      } else {
        SetSentExchange(Shell().LastSentExchange);
      }
    }
  }

  PutNewLogInPlace();
  // An older ".LOG" log goes only now that the new log stands in its place.
  if (!oldName.empty() && !SameFileName(oldName, logName)) Sys().files->Remove(oldName);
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
  const ContestSettings& st = TheSettings();
  OpenWindow(layout::kQsoListArea, Shell().PanelColour, kWhite);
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
  for (int i = 1; i <= Qso().QsoCount; ++i) {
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

  if (Qso().QsoCount > 0) {
    const std::string last = PadRight(QsoRecordAt(Qso().QsoCount), kQsoRecordLength);
    TakeLastContactTime(std::string(RecordColumn(last, kHour)), std::string(RecordColumn(last, kMinute)));
    SetLastSentExchange(std::string(RecordColumn(last, kSentExchange)));
    const std::string_view call = RecordColumn(last, kCall);
    const std::size_t blank = call.find(' ');
    SetLastCall(std::string(blank == std::string_view::npos ? call : call.substr(0, blank + 1)));
    const int band = RecordBand(last);
    if (st.band != band) {
      SetBand(band);
      ShowBand();
    }
    const std::string digits = SerialDigits(Shell().LastSentExchange, "000");
    SetSentExchange(digits);
    SetSerialNumber(SerialValue(digits));
    StepSerial(+1, true);
  } else {
    ForgetLastContact();
    SetSerialNumber(1);
    StepSerial(0, true);
  }
  ShowBandChanges();
  ShowLastContactDistance();
  return true;
}
