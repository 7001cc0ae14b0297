// The keyer room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// keyer_state.h.
#pragma once

#include "keyer/keyer_state.h"

extern KeyerData gKeyer;
