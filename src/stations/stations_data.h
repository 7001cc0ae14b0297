// The stations room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// stations_state.h.
#pragma once

#include "stations/stations_state.h"

extern StationsData gStations;
