// The stations list reader on any bytes: the list must come out sorted,
// with entries of 21 characters, and the lookup must find every entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_platform.h"
#include "shell/program.h"
#include "scoring/qso_score.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  // A small budget now and then, so that the heap limit is reached too.
  if (size > 0 && data[0] == 0xA5) Heap().Reset(size * 4);
  fake.files.Put("Stns.lst", std::string(reinterpret_cast<const char*>(data), size));
  LoadStationList();

  const auto& list = gStations.StationList;
  if (gStations.StationCount != list.size() || list.size() > static_cast<std::size_t>(kMaxStations) ||
      !std::is_sorted(list.begin(), list.end()))
    std::abort();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].size() != kStationEntryLength || list[i][kStationOriginColumn - 1] != '+') std::abort();
    if (i + 1 < list.size() && list[i].compare(0, 8, list[i + 1], 0, 8) == 0) std::abort();
    if (FindStation(list[i].substr(0, kStationCallLength)) != static_cast<int>(i + 1)) std::abort();
  }
  // Logging the first line's call keeps the order.
  const std::string call(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 10));
  MarkWorkedStation(call, 1, "KO85");
  if (!std::is_sorted(list.begin(), list.end())) std::abort();
  RandomStationCall();
  return 0;
}
