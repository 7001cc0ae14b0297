// The header of an existing log of any bytes: the scan must never crash and
// must keep every restored value within its field's length.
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
  Settings().ownCall = "RA3ABC";
  fake.files.Put("RA3ABC.CBR", std::string(reinterpret_cast<const char*>(data), size));
  fake.keyboard.Push({13});  // answers the prompt should the log not be taken
  try {
    CheckExistingLog();
  } catch (const ProgramExit&) {
  } catch (const ScriptExhausted&) {
  }
  const ContestSettings& s = Settings();
  bool ok = s.contestTitle.size() <= 44 && s.ownCall.size() <= 10 && s.ownCallPadded.size() == 12 &&
            s.locator.size() <= 4 && s.qth.size() <= 62 && s.club.size() <= 62 && s.email.size() <= 62 &&
            gSetup.state.logExists;
  for (int i = 0; i < 3; ++i) ok = ok && s.operatorNames[i].size() <= 62 && s.addressLines[i].size() <= 62;
  if (!ok) std::abort();
  return 0;
}
