// Texts.lst of any bytes: every slot holds at most 18 characters, the fixed
// slots keep their texts, and every slot can be sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "platform/fake/fake_platform.h"
#include "setup/setup_data.h"
#include "shell/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  fake.files.Put("Texts.lst", std::string(reinterpret_cast<const char*>(data), size));
  ReadMessageFile();
  for (const std::string& slot : gKeyer.MessageSlots)
    if (slot.size() > kMessageLength) std::abort();
  if (MessageSlot(21) != "TU $" || MessageSlot(22) != "TU #" || MessageSlot(24) != "?") std::abort();

  Settings().emissionMode = kCw;
  Settings().operatingMode = kOperating;
  Settings().ownCall = "UA3AAA";
  BuildMorseTable();
  FillDotTable();
  ScaleTimings();
  SetKeyingPort(1, nullptr);
  for (int n = 1; n <= kMessageSlotCount; ++n) SendText(MessageSlot(n), false);
  if (gKeyer.PttOn) std::abort();
  return 0;
}
