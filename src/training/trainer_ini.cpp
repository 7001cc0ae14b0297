/*
 * Turns settings text into a TrainerSettings, and such settings back into one line of text.
 * ParseSettingLines splits the text and its notices come first; each line then either sets one
 * field or leaves it alone and adds a notice. The trainer's running state is not touched here: the
 * caller takes over the result.
 */
#include "training/trainer_ini.h"

#include <optional>
#include <utility>

#include "platform/setting_lines.h"

namespace {

// The two-character limit keeps value below 100, so it cannot overflow; a sign or a blank is
// refused. "05" gives 5, "005" nothing.
std::optional<int> Digits(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

TrainerIni ParseTrainerIni(std::string_view text) {
  TrainerIni result;
  SettingLines parsed = ParseSettingLines(kTrainerIniName, text);
  result.notices = std::move(parsed.notices);
  TrainerSettings& s = result.settings;
  for (const SettingLine& line : parsed.lines) {
    std::string why;
    // A refused value leaves the flag as it was and fills why, which the end of the loop turns
    // into a notice.
    auto onOff = [&](bool& flag, const char* name) {
      if (const auto v = Digits(line.value, 0, 1)) {
        flag = *v == 1;
        return;
      }
      why = std::string(name) + " must be 0 or 1";
    };
    if (line.name == "CALLERS") {
      if (const auto v = Digits(line.value, 1, kMaxCallers)) s.callers = *v;
      else why = "CALLERS must be 1 to " + std::to_string(kMaxCallers);
    } else if (line.name == "NOISE") {
      if (const auto v = Digits(line.value, 0, kMaxNoise)) s.noise = *v;
      else why = "NOISE must be 0 to " + std::to_string(kMaxNoise);
    } else if (line.name == "QSB") {
      onOff(s.qsb, "QSB");
    } else if (line.name == "QRM") {
      onOff(s.qrm, "QRM");
    } else if (line.name == "LIDS") {
      onOff(s.lids, "LIDS");
    } else if (line.name == "SERIALS") {
      const std::string v = Upper(line.value);
      if (v == "OWN" || v == "CONTEST") s.contestSerials = v == "CONTEST";
      else why = "SERIALS must be own or contest";
    } else {
      why = "unknown setting \"" + ShownSettingText(line.written) + "\" (CALLERS, NOISE, QSB, QRM, LIDS, SERIALS)";
    }
    // An empty why means the line was taken. CALLERS=3 followed by CALLERS=9 keeps 3 and adds one
    // notice.
    if (!why.empty()) result.notices.push_back(SettingNotice(kTrainerIniName, line.lineNumber, why));
  }
  return result;
}

std::string TrainerSettingsText(const TrainerSettings& s) {
  auto flag = [](bool b) { return b ? "1" : "0"; };
  return "CALLERS=" + std::to_string(s.callers) + " NOISE=" + std::to_string(s.noise) + " QSB=" + flag(s.qsb) +
         " QRM=" + flag(s.qrm) + " LIDS=" + flag(s.lids) + " SERIALS=" + (s.contestSerials ? "contest" : "own");
}
