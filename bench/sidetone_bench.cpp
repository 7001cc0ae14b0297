// The sidetone's delay and cost, through ALSA's file plugin (no sound card
// needed; the plugin is paced by the program's own clock as a card would
// pace it): from Sound() to the key-down's first sample written to the
// device and to that sample being played, over many key-downs, and the CPU
// the tone thread takes while it sounds.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/real/speaker.h"

namespace {

MonoNs Now(clockid_t clock = CLOCK_MONOTONIC) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return MonoNs(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepMs(int ms) {
  const timespec ts{0, ms * 1'000'000L};
  nanosleep(&ts, nullptr);
}

// The file plugin writing into a scratch file for the whole run.
struct FileSound {
  std::string dir;
  FileSound() {
    char tmpl[] = "/tmp/tamrod-sidetone-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    std::ofstream(dir + "/asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \"" << dir
                                        << "/out.wav\"; format \"wav\" }\n";
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
  }
  ~FileSound() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

void BM_SidetoneKeyDownDelay(benchmark::State& state) {
  FileSound sound;
  RealSpeaker speaker;
  if (!speaker.Open()) {
    state.SkipWithError(speaker.Notice().c_str());
    return;
  }
  double writeSum = 0, playSum = 0, writeMax = 0, playMax = 0, playMin = 1e18;
  for (auto _ : state) {
    speaker.Sound(544);
    SleepMs(20);
    speaker.NoSound();
    const RealSpeaker::Timing t = speaker.LastTiming();
    SleepMs(20);
    writeSum += t.toWrite;
    playSum += t.toPlay;
    writeMax = std::max<double>(writeMax, t.toWrite);
    playMax = std::max<double>(playMax, t.toPlay);
    playMin = std::min<double>(playMin, t.toPlay);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["to_device_ms"] = writeSum / n / 1e6;
  state.counters["to_device_max_ms"] = writeMax / 1e6;
  state.counters["to_sound_ms"] = playSum / n / 1e6;
  state.counters["to_sound_min_ms"] = playMin / 1e6;
  state.counters["to_sound_max_ms"] = playMax / 1e6;
  state.counters["underruns"] = speaker.LastTiming().underruns;
}
BENCHMARK(BM_SidetoneKeyDownDelay)->Iterations(200)->Unit(benchmark::kMillisecond);

// CPU of the whole process while a tone sounds and the caller sleeps: what
// the tone thread costs per second of sidetone.
void BM_SidetoneThreadCpu(benchmark::State& state) {
  FileSound sound;
  RealSpeaker speaker;
  if (!speaker.Open()) {
    state.SkipWithError(speaker.Notice().c_str());
    return;
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const MonoNs c0 = Now(CLOCK_PROCESS_CPUTIME_ID), w0 = Now();
    speaker.Sound(544);
    SleepMs(500);
    speaker.NoSound();
    SleepMs(500);
    cpu += Now(CLOCK_PROCESS_CPUTIME_ID) - c0;
    wall += Now() - w0;
  }
  state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
}
BENCHMARK(BM_SidetoneThreadCpu)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
