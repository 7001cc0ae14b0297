// State of the stations room: the sorted stations list. One struct, reset in
// one call. The other rooms read it through Stations() and change it through
// the functions of the stations list (station_list.h); the writable record
// is stations_data.h's, which only the room's own modules and the tests
// include.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 21 characters: callsign padded to 10, the locator last received (11-14),
// one worked mark per band 1..6 (15-20, "+" = worked), and "+" at 21 for an
// entry read from the stations list file.
using StationEntry = std::string;

struct StationsData {
  // Ascending by the whole text, compared by character code. StationList[0]
  // is entry 1; StationCount equals its size.
  std::vector<StationEntry> StationList;
  std::uint16_t StationCount = 0;
};

const StationsData& Stations();
void ResetStationsData();
