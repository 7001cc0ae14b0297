#include "platform/ports_ini.h"

#include <utility>

#include "platform/setting_lines.h"

namespace {

// 1..6 for a port name (already in capitals), else 0.
int PortNumber(std::string_view name) {
  for (int port = 1; port <= 6; ++port)
    if (name == PortName(port)) return port;
  return 0;
}

}  // namespace

std::string PortName(int port) {
  static const char* const kNames[] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "NONE"};
  if (port >= 1 && port <= 7) return kNames[port - 1];
  return "port " + std::to_string(port);
}

PortDevices ParsePortsIni(std::string_view text) {
  PortDevices result;
  SettingLines parsed = ParseSettingLines(kPortsIniName, text, "DEVICE");
  result.notices = std::move(parsed.notices);
  for (const SettingLine& line : parsed.lines) {
    const int port = PortNumber(line.name);
    std::string why;
    if (line.name == "PTT") {
      std::string value = line.value;
      for (char& c : value) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      const int com = PortNumber(value);
      if (com >= 1 && com <= 4) {
        result.ptt = com;
      } else if (value == "RIG") {
        result.ptt = kPttRig;
      } else if (value == "VOX") {
        result.ptt = kPttVox;
      } else {
        result.notices.push_back(SettingNotice(
            kPortsIniName, line.lineNumber, "PTT=" + ShownSettingText(line.value) + " (COM1-COM4, RIG or VOX)"));
      }
      continue;
    }
    if (line.name == "SOUND") {
      if (!line.value.empty() && !HasControlBytes(line.value)) {
        result.sound = line.value;
        continue;
      }
      why = line.value.empty() ? "no device after SOUND=" : "control character in the sound device name";
    } else if (port == 0) {
      why = "unknown port \"" + ShownSettingText(line.written) + "\" (COM1-COM4, LPT1, LPT2)";
    } else if (line.value.empty()) {
      why = "no device after " + PortName(port) + "=";
    } else if (HasControlBytes(line.value)) {
      why = "control character in the device name";
    } else {
      result.device[port - 1] = line.value;
      continue;
    }
    result.notices.push_back(SettingNotice(kPortsIniName, line.lineNumber, why));
  }
  return result;
}
