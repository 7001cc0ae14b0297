// State of the keyer room: the Morse engine, the messages and the
// operating styles. One struct, reset in one call.
#pragma once

struct KeyerData {
  // Where the contact being worked stands in the operating styles (0..8).
  int CwState = 0;
};

extern KeyerData gKeyer;
void ResetKeyerData();
