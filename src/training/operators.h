// The operators behind the simulated stations. With LIDS on, some of them
// are lids: they send their call twice, repeat their exchange unasked, or
// key with an uneven hand. With SERIALS=contest a station's serial number is
// the count of its own contacts so far: it follows the time since the run
// began at the station's own rate, whatever the operator's serial.
#pragma once

#include <string>

#include "training/sim_station.h"

// Gives a new station its operator's habits (none unless LIDS is on).
void DrawOperator(SimStationRecord& station);
// The serial a station sends now with SERIALS=contest: 1 + its rate
// (contacts per hour, drawn once per call for the run) times the hours since
// the run began.
int ContestSerial(const std::string& call);
