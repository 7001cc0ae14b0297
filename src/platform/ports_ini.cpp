/*
 * Walks the text once, cutting, trimming and splitting a line at a time. A good line overwrites
 * one device slot; a bad one adds a notice and leaves the slot alone, so a port without a good
 * line keeps its default. PortNumber searches the names PortName gives, which keeps parsing and
 * messages in agreement.
 */
#include "platform/ports_ini.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// 1..6 for a port name in any letter case, else 0.
int PortNumber(std::string_view name) {
  if (name.size() != 4) return 0;
  std::string up;
  for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // Stops at 6 so that NONE, name 7, is refused and port - 1 stays inside the six device slots.
  for (int port = 1; port <= 6; ++port)
    if (up == PortName(port)) return port;
  return 0;
}

// A piece of the file fit to be shown in a one-line notice.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 12)) {
    const auto b = static_cast<unsigned char>(c);
    out += (b < 32 || b == 127) ? '?' : c;
  }
  if (s.size() > 12) out += "...";
  return out;
}

bool HasControlBytes(std::string_view s) {
  for (char c : s) {
    // Where char is signed, UTF-8 bytes from 128 up would be negative and count as control bytes
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) return true;
  }
  return false;
}

}  // namespace

std::string PortName(int port) {
  // The order must match the device array, which is indexed by port - 1.
  static const char* const kNames[] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "NONE"};
  if (port >= 1 && port <= 7) return kNames[port - 1];
  return "port " + std::to_string(port);
}

PortDevices ParsePortsIni(std::string_view text) {
  PortDevices result;
  // A byte order mark left by an editor is not part of the first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end;
    // CR LF, CR or LF ends the line.
    if (pos < text.size() && text[pos++] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    // Blank and comment lines are counted too, so notices give the line's real position in the
    // file.
    ++lineNumber;

    if (line.empty() || line.front() == '#') continue;
    const std::string prefix = std::string(kPortsIniName) + " line " + std::to_string(lineNumber) + " ignored: ";
    // Only the first '=' splits, so a device name may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      result.notices.push_back(prefix + "NAME=DEVICE expected");
      continue;
    }
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view device = Trim(line.substr(eq + 1));
    const int port = PortNumber(name);
    if (port == 0) {
      result.notices.push_back(prefix + "unknown port \"" + Shown(name) + "\" (COM1-COM4, LPT1, LPT2)");
    } else if (device.empty()) {
      result.notices.push_back(prefix + "no device after " + PortName(port) + "=");
    } else if (HasControlBytes(device)) {
      result.notices.push_back(prefix + "control character in the device name");
    } else {
      result.device[port - 1] = std::string(device);
    }
  }
  return result;
}
