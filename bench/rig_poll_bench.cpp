// The CPU that following the rig costs: the rig's thread reading frequency
// and mode every 250 ms (POLL's default) through Hamlib, and the main loop
// taking the last reading at every 40 ms clock tick, over ten seconds, as a
// share of one core of this process. Against rigctld's dummy through the
// network model 2 (the usual set-up, when rigctld is installed), and against
// Hamlib's dummy rig in the program (model 1).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/real/hamlib_rig.h"
#include "support/rigctld.h"

namespace {

std::int64_t Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// ticks: whether the main loop's 40 ms ticks take the readings, or the
// process only sleeps while the rig's thread polls.
void Follow(benchmark::State& state, const RigSettings& settings, bool ticks) {
  HamlibRig rig;
  std::string description;
  if (!rig.Open(settings, &description)) {
    state.SkipWithError(description.c_str());
    return;
  }
  // Answering first, so the opening is not counted.
  for (int i = 0; i < 500 && !rig.Reading().answering; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!rig.Reading().answering) {
    state.SkipWithError("the rig does not answer");
    return;
  }
  double cpu = 0, wall = 0;
  std::uint64_t readings = 0;
  for (auto _ : state) {
    const std::int64_t w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    const std::uint64_t first = rig.Reading().sequence;
    auto tick = std::chrono::steady_clock::now();
    if (ticks) {
      for (int i = 0; i < 250; ++i) {  // 10 s of 40 ms ticks
        tick += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(tick);
        benchmark::DoNotOptimize(rig.Reading());
      }
    } else {
      std::this_thread::sleep_until(tick + std::chrono::seconds(10));
    }
    readings += rig.Reading().sequence - first;
    cpu += static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - c0);
    wall += static_cast<double>(Now(CLOCK_MONOTONIC) - w0);
  }
  state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
  state.counters["readings_per_s"] = static_cast<double>(readings) / (wall / 1e9);
}

void BM_FollowRigctldAt250ms(benchmark::State& state) {
  if (!Rigctld::Installed()) {
    state.SkipWithError("rigctld not installed (libhamlib-utils)");
    return;
  }
  Rigctld server;
  Follow(state, {2, server.Address(), 0, 250}, state.range(0) != 0);
}
BENCHMARK(BM_FollowRigctldAt250ms)->Arg(0)->Arg(1)->ArgName("ticks")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FollowDummyRigAt250ms(benchmark::State& state) { Follow(state, {1, "", 0, 250}, state.range(0) != 0); }
BENCHMARK(BM_FollowDummyRigAt250ms)->Arg(0)->Arg(1)->ArgName("ticks")->Iterations(1)->Unit(benchmark::kMillisecond);

// The same ticks without a rig: the part of the figures above that the
// clock tick costs anyway.
void BM_TicksWithoutARig(benchmark::State& state) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const std::int64_t w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    auto tick = std::chrono::steady_clock::now();
    for (int i = 0; i < 250; ++i) {
      tick += std::chrono::milliseconds(40);
      std::this_thread::sleep_until(tick);
    }
    cpu += static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - c0);
    wall += static_cast<double>(Now(CLOCK_MONOTONIC) - w0);
  }
  state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
}
BENCHMARK(BM_TicksWithoutARig)->Iterations(1)->Unit(benchmark::kMillisecond);

// One hand-over as the clock tick takes it: the reading copied under the lock.
void BM_TakeTheLastReading(benchmark::State& state) {
  HamlibRig rig;
  std::string description;
  rig.Open({1, "", 0, 250}, &description);
  for (auto _ : state) benchmark::DoNotOptimize(rig.Reading());
}
BENCHMARK(BM_TakeTheLastReading);

}  // namespace

BENCHMARK_MAIN();
