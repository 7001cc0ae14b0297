// The real Linux backends: the terminal (ncursesw renderer and key decoder
// on a raw tty), the monotonic clock, files in the working directory, the
// keying port and the sidetone.
#pragma once

#include <memory>

#include "platform/real/clock.h"
#include "platform/real/files.h"
#include "platform/real/hamlib_rig.h"
#include "platform/real/keyboard.h"
#include "platform/real/keying_port.h"
#include "platform/real/random_exit.h"
#include "platform/real/speaker.h"
#include "platform/real/terminal.h"

class RealPlatform {
 public:
  RealPlatform();
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  // Checks the terminal and installs every backend; false (with a message on
  // stderr) when the program cannot run here.
  bool Start();
  // Gives the terminal back; every way out of the program comes here.
  void Restore();

 private:
  Terminal terminal_;
  RealClock clock_;
  std::unique_ptr<RealKeyboard> keyboard_;
  RealFileSystem files_;
  RealKeyingPort port_;
  RealSpeaker speaker_;
  HamlibRig rig_;
  RealRandom random_;
  RealExitHandler exit_;
};
