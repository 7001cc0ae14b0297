// Rig.ini: the optional description of the rig whose frequency the program
// follows, NAME=VALUE lines: MODEL (a Hamlib model number), DEVICE (a serial
// device, or host:port for the network model 2), SPEED (baud) and POLL (how
// often the rig is read, in milliseconds).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

inline constexpr const char* kRigIniName = "Rig.ini";
inline constexpr int kRigPollMinMs = 50, kRigPollMaxMs = 10000;

struct RigIni {
  RigSettings settings;
  // A MODEL line was read: there is a rig to drive.
  bool hasModel = false;
  // One line for each line of the file that was ignored, and one for a file
  // without a model.
  std::vector<std::string> notices;
};

// The settings with the lines of the file applied over the defaults. Blank
// lines and lines starting with '#' are skipped; a later line for the same
// name wins. Any bytes are survived.
RigIni ParseRigIni(std::string_view text);
