// A station set up for logging on the fake platform, and helpers that log
// contacts as the main loop does and read QSO lines out of a log text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyer/operating_styles.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "logfile/qso_registration.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace logtest {

inline void SetUpStation() {
  ContestSettings& s = Settings();
  s.ownCall = "RK3AWL";
  s.ownCallPadded = PadRight(s.ownCall, 12);
  s.locator = "KO85";
  s.qth = "Moscow";
  s.operatorNames = {"Ivan", "", ""};
  s.addressLines = {"Lenina 1", "", ""};
  s.emissionMode = kCw;
  s.operatingMode = kOperating;
  s.band = 4;
  s.serialNumber = 1;
  StepSerial(0, false);
  LocatorToRadians(s.locator, gScoring.OwnLatitude, gScoring.OwnLongitude);
  gShell.TodayDate = "2026-12-22";
}

// One contact as the main loop logs it, then the serial step of the next
// pass.
inline void LogContact(std::string_view call, std::string_view exchange, int band, std::string_view hour = "12",
                       std::string_view minute = "00") {
  Settings().band = static_cast<std::int8_t>(band);
  gQso.HourText = std::string(hour);
  gQso.MinuteText = std::string(minute);
  gQso.CallField = std::string(call);
  gQso.ExchangeField = std::string(exchange);
  gShell.LastCall = gQso.CallField;
  gShell.LastSentExchange = Settings().sentExchange;
  OpenLogForAppend();
  CommitQso();
  CloseLog();
  StepSerial(+1, false);
}

// The lines of a text (CR LF ends) that carry "QSO:".
inline std::vector<std::string> QsoLines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    if (line.find("QSO:") != std::string::npos) out.push_back(line);
    start = end + 2;
  }
  return out;
}

// Starts the log as the setup does: with or without an existing one.
inline void StartWith(FakeFileSystem& files, const std::string* existing, const char* name = "RK3AWL.CBR") {
  gSetup.state.logExists = existing != nullptr;
  gSetup.state.foundLogName = existing ? name : "";
  if (existing) files.Put(name, *existing);
  StartLog();
}

}  // namespace logtest
