/*
 * Runs the one installed tick function, or nothing while there is none.
 */
#include "shell/wait_tick.h"

namespace {
constinit TickFunction gTick = nullptr;
}  // namespace

void InstallWaitTick(TickFunction tick) { gTick = tick; }

void WaitTick() {
  if (gTick != nullptr) gTick();
}
