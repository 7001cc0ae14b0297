/*
 * Holds the one stations record; outsiders read it const.
 */
#include "stations/stations_data.h"

StationsData gStations;
const StationsData& Stations() { return gStations; }
// List and count clear together, so they stay equal.
void ResetStationsData() { gStations = StationsData{}; }
