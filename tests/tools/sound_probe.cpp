// Opens the sidetone's ALSA device as tamrod does and says whether it
// sounds, so that a test which records the sidetone can tell a machine
// where no sound can be recorded (a build without ALSA, a missing plugin)
// from a fault of the program. Exit code 0 when the device opened; else 1
// with the reason on standard output.
//
// Usage: sound_probe [ALSA device]   (default: "default")
#include <cstdio>

#include "platform/real/speaker.h"

int main(int argc, char** argv) {
  RealSpeaker speaker;
  if (speaker.Open(argc > 1 ? argv[1] : "default")) return 0;
  std::printf("%s\n", speaker.Notice().c_str());
  return 1;
}
