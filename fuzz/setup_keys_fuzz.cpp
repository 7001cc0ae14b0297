// The setup wizard fed any keys, with or without a previous setup: every
// text stays within its length, the form stays on the screen, and a setup
// that ends leaves a locator and a sent exchange the log can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "setup/setup_data.h"
#include "setup/setup_wizard.h"
#include "shell/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  fake.keyboard.SetIdleLimitMs(10);
  // The first byte picks the files present at the start.
  if (size > 0 && (data[0] & 1))
    fake.files.Put("Tamrod.ini", "TEST\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\n");
  if (size > 0 && (data[0] & 2))
    fake.files.Put("RA3ABC.CBR",
                   "QTH: Moscow\r\nOPERATORS: Ivan\r\nADDRESS: Lenina 1\r\n"
                   "QSO:  7000 CW 2026-12-22 1200 RA3ABC        001KO85    UA3XYZ        001KO86   1       42\r\n");
  if (size > 1) fake.keyboard.Push(std::vector<std::uint8_t>(data + 1, data + size));
  try {
    RunSetup();
  } catch (const ProgramExit&) {
  } catch (const ScriptExhausted&) {
  }
  const ContestSettings& s = Settings();
  bool bad = s.contestTitle.size() > 44 || s.ownCall.size() > 10 || s.qth.size() > 62 || s.locator.size() > 4 ||
             s.email.size() > 62 || s.club.size() > 62 || s.sentExchange.size() > 8 || gSetup.state.formRow > 25;
  for (int i = 0; i < 3; ++i) bad = bad || s.operatorNames[i].size() > 62 || s.addressLines[i].size() > 62;
  if (gSetup.state.step == 15)
    bad = bad || !WellFormedLocator(s.locator) || s.sentExchange.size() < 7 || s.serialNumber > 9999 ||
          s.ownCall.size() < 3;
  if (bad) std::abort();
  return 0;
}
