// The QSO room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// log/qso_state.h.
#pragma once

#include "log/qso_state.h"

extern QsoData gQso;
