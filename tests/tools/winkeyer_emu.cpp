// The test's emulated keyer chip as a program of its own, for end-to-end
// runs of the real binary. Usage: winkeyer_emu DEVICE_LINK LINES_LOG COMMANDS
// It makes DEVICE_LINK a symbolic link to its pty, keeps LINES_LOG (its key
// and PTT as the modem-line shim logs lines) and COMMANDS (what it was sent,
// one a line) up to date, and runs until SIGTERM or SIGINT, which is a chip
// pulled out.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "support/keying_log.h"
#include "support/winkeyer_emulator.h"

namespace {
volatile sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }

void WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  std::ofstream(temporary, std::ios::binary) << text;
  std::rename(temporary.c_str(), path.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: winkeyer_emu DEVICE_LINK LINES_LOG COMMANDS\n", stderr);
    return 2;
  }
  signal(SIGTERM, OnStop);
  signal(SIGINT, OnStop);
  WinkeyerEmulator chip;
  if (chip.Device().empty()) return 1;
  unlink(argv[1]);
  if (symlink(chip.Device().c_str(), argv[1]) != 0) return 1;
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteFile(argv[2], keying::Lines(chip.Keying(), chip.Ptt()));
    std::string commands;
    for (const std::string& c : chip.Commands()) commands += c + "\n";
    WriteFile(argv[3], commands);
  }
  chip.Unplug();
  unlink(argv[1]);
}
