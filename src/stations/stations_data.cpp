/*
 * Defines the shared stations list; a reset leaves it empty.
 */
#include "stations/stations_data.h"

StationsData gStations;
void ResetStationsData() { gStations = StationsData{}; }
