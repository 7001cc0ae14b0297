// The simulated station the trainer plays while a contact is worked.
#pragma once

#include <string>

struct SimStationRecord {
  std::string call;  // empty when no station is being simulated
};
