// The partial-call display after every key that changes the callsign: a
// scan of the full stations list (4,500 entries) and the drawing of up to
// 24 matches, the dupe line and the message cell into the screen buffer.
// The target is well under 50 microseconds per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "log/dupe_check.h"
#include "log/qso_data.h"
#include "platform/fake/fake_platform.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"

namespace {

// 4,500 calls of the usual shapes, many with a locator and worked marks,
// as the list stands in the middle of a contest.
void FillStations() {
  static constexpr const char* kPrefixes[] = {"UA", "RA", "RZ", "RV", "UR", "EW", "R", "UN", "RK", "RN"};
  std::vector<StationEntry>& list = gStations.StationList;
  list.clear();
  for (int i = 0; list.size() < 4500; ++i) {
    std::string call = std::string(kPrefixes[i % 10]) + std::to_string(i / 10 % 10) +
                       static_cast<char>('A' + i / 100 % 26) + static_cast<char>('A' + i / 7 % 26) +
                       static_cast<char>('A' + i % 26);
    if (i % 9 == 0) call += "/P";
    StationEntry e = call;
    e.resize(kStationEntryLength, ' ');
    if (i % 3 == 0) e.replace(10, 4, "KO85");
    if (i % 4 == 0) e[14 + 4 - 1 + 1] = '+';  // worked on 14 MHz
    e[20] = '+';
    list.push_back(e);
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end(),
                         [](const StationEntry& a, const StationEntry& b) { return a.compare(0, 10, b, 0, 10) == 0; }),
             list.end());
  gStations.StationCount = static_cast<std::uint16_t>(list.size());
}

void BM_ShowPartialMatches(benchmark::State& state, const char* typed) {
  FakePlatform fake;
  ResetProgramState();
  Settings().band = 4;
  FillStations();
  gQso.CallField = typed;
  for (auto _ : state) {
    ShowPartialMatches();
    benchmark::DoNotOptimize(gQso.DupeFlag);
  }
  state.counters["entries"] = gStations.StationCount;
}

}  // namespace

// Two letters: hundreds of matches, 24 drawn.
BENCHMARK_CAPTURE(BM_ShowPartialMatches, two_letters, "UA")->Unit(benchmark::kMicrosecond);
// A typical partial call: a handful of matches.
BENCHMARK_CAPTURE(BM_ShowPartialMatches, partial_call, "A3BA")->Unit(benchmark::kMicrosecond);
// A full call that is a dupe: the earlier-contact line is drawn too.
BENCHMARK_CAPTURE(BM_ShowPartialMatches, full_call, "UA0AAA")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
