// Trainer.ini of any bytes: the settings stay in their ranges, every notice
// is one printable line naming the file, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "training/trainer_ini.h"

namespace {
bool Printable(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TrainerIni t = ParseTrainerIni(std::string_view(reinterpret_cast<const char*>(data), size));
  const TrainerSettings& s = t.settings;
  if (s.callers < 1 || s.callers > kMaxCallers || s.noise < 0 || s.noise > kMaxNoise) std::abort();
  for (const std::string& notice : t.notices)
    if (notice.rfind("Trainer.ini ", 0) != 0 || notice.size() > 120 || !Printable(notice)) std::abort();
  if (!Printable(TrainerSettingsText(s))) std::abort();
  return 0;
}
