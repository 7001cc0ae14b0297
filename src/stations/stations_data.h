// State of the stations room. One struct, reset in one call.
#pragma once

struct StationsData {};

extern StationsData gStations;
void ResetStationsData();
