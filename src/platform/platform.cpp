/*
 * Keeps the single set of services and forwards the free functions to it; the pointers start null
 * and are only copied, so InstallPlatform must come before any call that uses a service.
 */
#include "platform/platform.h"

namespace {
Platform gPlatform;
TextScreen gScreen;
HeapBudget gHeap;
}  // namespace

Platform& Sys() { return gPlatform; }
void InstallPlatform(const Platform& platform) { gPlatform = platform; }
TextScreen& Screen() { return gScreen; }
HeapBudget& Heap() { return gHeap; }

void ExitProgram(int code) {
  gPlatform.exit->Exit(code);
  __builtin_unreachable();
}
void FatalError(const std::string& message) {
  gPlatform.exit->Fatal(message);
  __builtin_unreachable();
}
std::uint8_t ReadKey() { return gPlatform.keyboard->ReadKey(); }
bool KeyPressed() { return gPlatform.keyboard->KeyPressed(); }

void DelayMs(int ms) {
  // Zero and negative delays return without touching the clock.
  if (ms <= 0) return;
  gPlatform.clock->SleepUntil(gPlatform.clock->Now() + static_cast<MonoNs>(ms) * kNsPerMs);
}
