// Tamrod.ini of any bytes: the reader must take what is valid and never
// crash; the record it leaves must write back as a file of five lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_platform.h"
#include "setup/settings_file.h"
#include "setup/setup_data.h"
#include "shell/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  fake.files.Put("Tamrod.ini", std::string(reinterpret_cast<const char*>(data), size));
  try {
    LoadSettingsFile();
  } catch (const ProgramExit&) {
  } catch (const ScriptExhausted&) {
  }
  const ContestSettings& s = Settings();
  if (s.contestTitle.size() > 44 || s.ownCall.size() > 10 || s.sentExchange.size() > 8 || s.locator.size() > 4 ||
      s.band < 1 || s.band > 7 || s.emissionMode < 1 || s.emissionMode > 2 || s.operatingMode < 1 ||
      s.operatingMode > 3 || s.cwPort < 1 || s.cwPort > 7 || s.category < 1 || s.category > 16 ||
      s.powerClass < 1 || s.powerClass > 3 || s.speedIndex < 1 || s.speedIndex > 25 || s.simSpeedIndex < 11 ||
      s.simSpeedIndex > 25 || s.pttDelayMs > 999 || s.calibration < 1 || s.calibration > 250)
    std::abort();
  SaveSettingsFile();
  return 0;
}
