// The setup room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it
// through setup_state.h.
#pragma once

#include "setup/setup_state.h"

extern SetupData gSetup;

// Shorthand for the settings record, read and written by the setup room.
inline ContestSettings& Settings() { return gSetup.settings; }
