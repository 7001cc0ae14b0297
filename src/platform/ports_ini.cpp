/*
 * Turns the text of Ports.ini into a PortDevices that starts from the defaults and changes only
 * where a line is accepted. ParsePortsIni takes the split lines from ParseSettingLines and sorts
 * them by name into PTT, SOUND and the ports. A port's value goes through ParseTextKeyer, and from
 * there to ParseDaemonAddress when a daemon address follows. A refused value leaves its reason in
 * a string that ends up as a notice, while the setting keeps what it had before.
 */
#include "platform/ports_ini.h"

#include <cctype>
#include <utility>

#include "platform/setting_lines.h"

namespace {

// 1..6 for a port name (already in capitals), else 0.
int PortNumber(std::string_view name) {
  // Stops at 6, so "NONE", which PortName gives for 7, yields 0 and cannot be mapped.
  for (int port = 1; port <= 6; ++port)
    if (name == PortName(port)) return port;
  return 0;
}

// Only s is lowered, so the prefix has to be passed in small letters.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// "HOST", "HOST:PORT", ":PORT" or "[IPV6]:PORT"; false when it is none of
// them. What is not given keeps its default.
bool ParseDaemonAddress(std::string_view text, TextKeyerMap* map) {
  std::string_view host = text, port;
  bool hasPort = false;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    // Refuses a bracket that is never closed and the empty "[]".
    if (close == std::string_view::npos || close == 1) return false;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      hasPort = true;
    }
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    // Cutting at the first colon refuses an IPv6 address without brackets: "::1" gives an empty
    // host and the port ":1", which fails the digit check below.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    hasPort = true;
  }
  if (host.find_first_of(" \t[]") != std::string_view::npos) return false;
  if ((text.empty() || text.front() != '[') && host.find(':') != std::string_view::npos) return false;
  if (hasPort) {
    // At most five digits keep the value below 100000, so the sum cannot overflow before the range
    // check.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    // Nothing can fail from here on, so a refused address leaves the map untouched.
    map->udpPort = value;
  }
  // ":7000" changes the port alone and keeps the default host.
  if (!host.empty()) map->host = std::string(host);
  return true;
}

// A value that names a text keyer: the map, or the reason it is refused in
// why. Returns false for a plain device.
bool ParseTextKeyer(const std::string& value, TextKeyerMap* map, std::string* why) {
  if (StartsWithNoCase(value, "winkeyer:")) {
    map->kind = TextKeyerMap::Kind::kChip;
    map->device = value.substr(9);
    while (!map->device.empty() && map->device.front() == ' ') map->device.erase(0, 1);
    if (map->device.empty()) *why = "no device after winkeyer:";
    return true;
  }
  // The character after the word is checked too, so "cwdaemon2" stays a plain device.
  if (StartsWithNoCase(value, "cwdaemon") && (value.size() == 8 || value[8] == ':')) {
    map->kind = TextKeyerMap::Kind::kDaemon;
    if (value.size() > 8 && !ParseDaemonAddress(std::string_view(value).substr(9), map))
      *why = "bad cwdaemon address \"" + ShownSettingText(value.substr(9)) + "\" (HOST:PORT)";
    // True even for a bad address: the value does name a keyer, and the caller learns of the
    // refusal from why.
    return true;
  }
  if (value.size() == 3 && StartsWithNoCase(value, "rig")) {
    map->kind = TextKeyerMap::Kind::kRig;
    return true;
  }
  return false;
}

}  // namespace

std::string DescribeKeyer(const TextKeyerMap& map) {
  switch (map.kind) {
    case TextKeyerMap::Kind::kChip: return "keyer chip on " + map.device;
    case TextKeyerMap::Kind::kDaemon: {
      // The host is stored without brackets; an IPv6 one gets them back to set it apart from the
      // port, as in "[::1]:6789".
      const bool v6 = map.host.find(':') != std::string::npos;
      return "cwdaemon at " + (v6 ? "[" + map.host + "]" : map.host) + ":" + std::to_string(map.udpPort);
    }
    case TextKeyerMap::Kind::kRig: return "the rig's keyer";
    case TextKeyerMap::Kind::kNone: break;
  }
  return {};
}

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
      // LPT1 and LPT2 are port names too (5 and 6), but are refused here.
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
      TextKeyerMap keyer;
      if (!ParseTextKeyer(line.value, &keyer, &why)) {
        result.device[port - 1] = line.value;
        // Clears a keyer that an earlier line gave this port, which would otherwise still take
        // precedence over the device.
        result.keyer[port - 1] = {};
        result.named[port - 1] = true;
        continue;
      }
      // A refused keyer falls through to the notice, and an earlier mapping of the port stays.
      if (why.empty()) {
        result.keyer[port - 1] = keyer;
        result.named[port - 1] = true;
        continue;
      }
    }
    result.notices.push_back(SettingNotice(kPortsIniName, line.lineNumber, why));
  }
  return result;
}
