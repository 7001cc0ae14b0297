// Ports.ini of any bytes: every device is a non-empty path without control
// bytes, PTT is VOX, a serial port or the rig, a keyer chip has such a
// device and a keying daemon a printable host and a port number, every
// notice is one printable line, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ports_ini.h"

namespace {
bool Printable(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const PortDevices d = ParsePortsIni(std::string_view(reinterpret_cast<const char*>(data), size));
  if (d.ptt != kPttVox && d.ptt != kPttRig && (d.ptt < 1 || d.ptt > 4)) std::abort();
  for (const std::string& device : d.device)
    if (device.empty() || !Printable(device)) std::abort();
  for (const TextKeyerMap& k : d.keyer) {
    if (k.kind == TextKeyerMap::Kind::kChip && (k.device.empty() || !Printable(k.device))) std::abort();
    if (k.host.empty() || !Printable(k.host) || k.udpPort < 1 || k.udpPort > 65535) std::abort();
  }
  for (const std::string& notice : d.notices)
    if (notice.rfind("Ports.ini line ", 0) != 0 || notice.size() > 100 || !Printable(notice)) std::abort();
  return 0;
}
