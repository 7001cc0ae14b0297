// The stations list at its full size: reading and sorting 4,500 lines at
// start-up, and the lookup and marking of every logged QSO.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fake/fake_platform.h"
#include "scoring/qso_score.h"
#include "shell/program.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"

namespace {

// 4,500 distinct calls in a scrambled order.
std::string StationFile() {
  std::string file;
  for (int i = 0; i < 4500; ++i) {
    const int k = (i * 2459) % 4500;
    file += "U" + std::to_string(k % 10) + "A" + std::string(1, static_cast<char>('A' + k % 26)) +
            std::to_string(10000 + k) + "\r\n";
  }
  return file;
}

void BM_LoadStationList4500(benchmark::State& state) {
  FakePlatform fake;
  const std::string file = StationFile();
  fake.files.Put("Stns.lst", file);
  for (auto _ : state) {
    ResetProgramState();
    Heap().Reset();
    LoadStationList();
    benchmark::DoNotOptimize(gStations.StationCount);
  }
  if (gStations.StationCount != 4500) state.SkipWithError("list not full");
}
BENCHMARK(BM_LoadStationList4500)->Unit(benchmark::kMicrosecond);

void BM_MarkWorkedStationFullList(benchmark::State& state) {
  FakePlatform fake;
  fake.files.Put("Stns.lst", StationFile());
  ResetProgramState();
  LoadStationList();
  std::vector<std::string> calls;
  for (int i = 1; i <= gStations.StationCount; i += 7) calls.push_back(StationAt(i).substr(0, 10));
  calls.push_back("ZZ9ZZZ    ");  // not in the list, which is full
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MarkWorkedStation(calls[n], 1 + static_cast<int>(n % 6), "KO85"));
    if (++n == calls.size()) n = 0;
  }
}
BENCHMARK(BM_MarkWorkedStationFullList);

// Growing the list by insertion at the sorted place, up to the full size.
void BM_MarkWorkedStationInsertToFull(benchmark::State& state) {
  FakePlatform fake;
  std::vector<std::string> calls;
  for (int i = 0; i < 4500; ++i) calls.push_back("R" + std::to_string(100000 + (i * 2459) % 4500));
  for (auto _ : state) {
    ResetProgramState();
    Heap().Reset();
    for (const std::string& c : calls) MarkWorkedStation(c, 3, "KO85");
    benchmark::DoNotOptimize(gStations.StationCount);
  }
  state.SetItemsProcessed(state.iterations() * 4500);
}
BENCHMARK(BM_MarkWorkedStationInsertToFull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
