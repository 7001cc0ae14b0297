/*
 * Builds the rig settings from text in three steps. ParseSettingLines splits it into names and
 * values, each value is checked before it replaces what the settings hold, and the notices of both
 * stages are merged. A refused value changes nothing, so the default or an earlier good line stays
 * in force.
 */
#include "platform/rig_ini.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/setting_lines.h"

namespace {

// A decimal number from 1 to max, else nothing.
std::optional<int> Number(std::string_view text, int max) {
  // Nine digits at most keep value inside a 32-bit int, as 999999999 fits; leading zeros count
  // towards the nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > max) return std::nullopt;
  return value;
}

}  // namespace

RigIni ParseRigIni(std::string_view text) {
  RigIni result;
  SettingLines parsed = ParseSettingLines(kRigIniName, text);
  // The notices in the order of the file's lines, whichever fault they
  // name: the setup shows the first.
  std::vector<std::pair<int, std::string>> notices;
  for (std::size_t i = 0; i < parsed.notices.size(); ++i)
    notices.emplace_back(parsed.noticeLines[i], std::move(parsed.notices[i]));
  for (const SettingLine& line : parsed.lines) {
    std::string why;
    if (line.name == "MODEL") {
      if (const auto model = Number(line.value, 99'999'999)) {
        result.settings.model = *model;
        result.hasModel = true;
        continue;
      }
      why = "MODEL must be a Hamlib model number";
    } else if (line.name == "DEVICE") {
      if (!line.value.empty() && !HasControlBytes(line.value)) {
        result.settings.device = line.value;
        continue;
      }
      why = line.value.empty() ? "no device after DEVICE=" : "control character in the device name";
    } else if (line.name == "SPEED") {
      if (const auto speed = Number(line.value, 10'000'000)) {
        result.settings.speed = *speed;
        continue;
      }
      why = "SPEED must be a baud rate";
    } else if (line.name == "POLL") {
      // Number accepts from 1 up, so the lower limit is tested here: 49 is read and then refused.
      if (const auto ms = Number(line.value, kRigPollMaxMs); ms && *ms >= kRigPollMinMs) {
        result.settings.pollMs = *ms;
        continue;
      }
      why = "POLL must be " + std::to_string(kRigPollMinMs) + " to " + std::to_string(kRigPollMaxMs) +
            " milliseconds";
    } else {
      why = "unknown setting \"" + ShownSettingText(line.written) + "\"";
    }
    notices.emplace_back(line.lineNumber, SettingNotice(kRigIniName, line.lineNumber, why));
  }
  std::stable_sort(notices.begin(), notices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [lineNumber, notice] : notices) result.notices.push_back(std::move(notice));
  // Added after the sort because it belongs to no line; a refused MODEL line leads here too, after
  // its own notice.
  if (!result.hasModel) result.notices.push_back(std::string(kRigIniName) + " has no MODEL= line: no rig used");
  return result;
}
