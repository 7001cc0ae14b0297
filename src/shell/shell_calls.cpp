/*
 * Passes the rooms' calls on to the function pointers held in one record, and falls back to a
 * fixed answer where a pointer is null.
 */
#include "shell/shell_calls.h"

#include "platform/platform.h"

namespace {
constinit ShellCalls gCalls;
}  // namespace

// The whole record is replaced, so a member left out of the new one becomes null again.
void InstallShellCalls(const ShellCalls& calls) { gCalls = calls; }

void WaitTick() {
  if (gCalls.tick != nullptr) gCalls.tick();
}

bool MainScreenActsOn(bool extended, std::uint8_t code) {
  return gCalls.actsOn != nullptr && gCalls.actsOn(extended, code);
}

void AskToQuit() {
  if (gCalls.askToQuit != nullptr) gCalls.askToQuit();
}

void QuitAtStartUp() {
  if (gCalls.quitAtStartUp != nullptr) gCalls.quitAtStartUp();
  // Also reached when the installed handler returns, which keeps the [[noreturn]] promise.
  ExitProgram(0);
}

void KeyWhileSounding() {
  if (gCalls.keyWhileSounding != nullptr) {
    gCalls.keyWhileSounding();
  } else {
    ReadKey();
  }
}

void EndTrainerStation() {
  if (gCalls.endTrainerStation != nullptr) gCalls.endTrainerStation();
}

void TrainerAnswers() {
  if (gCalls.trainerAnswers != nullptr) gCalls.trainerAnswers();
}

bool TrainerTakesKey(std::uint8_t scan) { return gCalls.trainerTakesKey != nullptr && gCalls.trainerTakesKey(scan); }
