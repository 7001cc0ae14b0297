// The real Linux backends: the terminal (ncursesw renderer and key decoder
// on a raw tty), the monotonic clock, files in the working directory, the
// keying ports and the sidetone.
#pragma once

class RealPlatform {
 public:
  RealPlatform();
  ~RealPlatform();
  // Checks the terminal and installs every backend; false (with a message on
  // stderr) when the program cannot run here.
  bool Start();
};
