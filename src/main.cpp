// tamrod: the contest logger. Installs the real Linux backends and runs the
// program.
#include "platform/real/real_platform.h"
#include "shell/program.h"

int main() {
  RealPlatform platform;
  if (!platform.Start()) return 2;
  ResetProgramState();
  RunProgram();
}
