// Rig.ini of any bytes: the settings stay in their ranges, a device has no
// control bytes, every notice is one printable line, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rig_ini.h"
#include "platform/setting_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RigIni r = ParseRigIni(std::string_view(reinterpret_cast<const char*>(data), size));
  const RigSettings& s = r.settings;
  if (r.hasModel != (s.model > 0) || s.speed < 0 || s.pollMs < kRigPollMinMs || s.pollMs > kRigPollMaxMs) std::abort();
  if (HasControlBytes(s.device)) std::abort();
  for (const std::string& notice : r.notices)
    if (notice.rfind("Rig.ini ", 0) != 0 || notice.size() > 100 || HasControlBytes(notice)) std::abort();
  if (!r.hasModel && r.notices.empty()) std::abort();
  return 0;
}
