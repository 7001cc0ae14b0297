#include "shell/shell_calls.h"

namespace {
constinit ShellCalls gCalls;
}  // namespace

void InstallShellCalls(const ShellCalls& calls) { gCalls = calls; }

void WaitTick() {
  if (gCalls.tick != nullptr) gCalls.tick();
}

bool MainScreenActsOn(bool extended, std::uint8_t code) {
  return gCalls.actsOn != nullptr && gCalls.actsOn(extended, code);
}
