// The log file at full size on the real file backend, syncs included: the
// start-up read-back of a 4,000-contact log and a rewrite of 4,000 contacts
// from memory; and the peak resident memory of a process that holds a
// 4,000-contact log and a 4,500-entry stations list.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "log/qso_data.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "logfile/log_test_support.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/files.h"
#include "shell/program.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"

namespace {

constexpr int kContacts = 4000;
constexpr int kStations = 4500;

std::string StationCall(int k) {
  return "U" + std::to_string(k % 10) + "A" + std::string(1, static_cast<char>('A' + k % 26)) +
         std::to_string(10000 + k);
}

std::string StationFile() {
  std::string file;
  for (int i = 0; i < kStations; ++i) file += StationCall((i * 2459) % kStations) + "\r\n";
  return file;
}

// A log of 4,000 contacts with stations of the list, over six bands and a
// few hours, made by the program itself on the fake disk.
std::string MakeLog() {
  FakePlatform fake;
  ResetProgramState();
  logtest::SetUpStation();
  logtest::StartWith(fake.files, nullptr);
  const char* locators[] = {"KO86", "LO02", "KO59", "KN97", "MO06", "JO62", "NO14", "PN78"};
  for (int i = 0; i < kContacts; ++i) {
    const int hour = 6 + i / 400;
    logtest::LogContact(StationCall((i * 7) % kStations), std::to_string(i % 500 + 1) + locators[i % 8],
                        1 + i % 6, TwoDigits(hour), TwoDigits(i % 60));
  }
  return fake.files.Get("RK3AWL.CBR").value_or("");
}

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/tamrod-logbench-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (path.empty()) return;
    nftw(path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return std::remove(p); }, 8,
         FTW_DEPTH | FTW_PHYS);
  }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(path + "/" + name, std::ios::binary) << content;
  }
};

// The fakes for everything but the files, which are real.
void InstallRealFiles(FakePlatform& fake, RealFileSystem& files) {
  InstallPlatform(Platform{&fake.keyboard, &fake.clock, &files, &fake.port, &fake.speaker, &fake.random, &fake.exit});
}

void StartOnExistingLog() {
  ResetProgramState();
  Heap().Reset();
  logtest::SetUpStation();
  gSetup.state.logExists = true;
  gSetup.state.foundLogName = "RK3AWL.CBR";
  StartLog();
}

void BM_StartLogReadBack4000(benchmark::State& state) {
  const std::string log = MakeLog();
  TempDir dir;
  dir.Write("RK3AWL.CBR", log);
  FakePlatform fake;
  RealFileSystem files(dir.path);
  InstallRealFiles(fake, files);
  for (auto _ : state) {
    state.PauseTiming();
    ResetProgramState();
    state.ResumeTiming();
    StartOnExistingLog();
  }
  if (gQso.QsoCount != kContacts || files.ReadFile("RK3AWL.CBR") != log) state.SkipWithError("log not read back");
  state.counters["contacts"] = gQso.QsoCount;
}
BENCHMARK(BM_StartLogReadBack4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RewriteLog4000(benchmark::State& state) {
  const std::string log = MakeLog();
  TempDir dir;
  dir.Write("RK3AWL.CBR", log);
  FakePlatform fake;
  RealFileSystem files(dir.path);
  InstallRealFiles(fake, files);
  StartOnExistingLog();
  for (auto _ : state) benchmark::DoNotOptimize(RewriteLog());
  if (gQso.QsoCount != kContacts || files.ReadFile("RK3AWL.CBR") != log) state.SkipWithError("log not rewritten");
  state.counters["contacts"] = gQso.QsoCount;
}
BENCHMARK(BM_RewriteLog4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Run in a process of its own (the benchmark starts it): loads the stations
// list and reads the log back, then reports its peak resident memory.
int PeakMemoryChild(const std::string& dir) {
  FakePlatform fake;
  RealFileSystem files(dir);
  InstallRealFiles(fake, files);
  ResetProgramState();
  LoadStationList();
  logtest::SetUpStation();
  gSetup.state.logExists = true;
  gSetup.state.foundLogName = "RK3AWL.CBR";
  StartLog();
  const bool full = gQso.QsoCount == kContacts && gStations.StationCount == kStations;
  return full ? 0 : 3;
}

void BM_PeakMemory4000Contacts4500Stations(benchmark::State& state) {
  TempDir dir;
  dir.Write("RK3AWL.CBR", MakeLog());
  dir.Write("Stns.lst", StationFile());
  long peakKb = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", "logfile_bench", "--peak-memory-child", dir.path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child did not load both");
    peakKb = usage.ru_maxrss;
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_PeakMemory4000Contacts4500Stations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-memory-child") == 0) return PeakMemoryChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
