// How true the keying is on the real monotonic clock: a long message keyed
// by the message sender onto a port that records the time of every byte,
// each element edge compared with the same message on the virtual clock
// (exact by construction). Reported per speed step, with the clock's strict
// time allowed to take realtime priority (fifo 1; "realtime" says whether
// the system granted it) and not (fifo 0): the edge error (p50, p99, max, in
// microseconds, and the edges more than 1 ms late), the error of the whole
// message's length, and the CPU used while keying. A second run measures how
// soon a key typed during sending reaches the key handler. The real binary
// on a pty, idle and under load, is measured by bench/keying_real.sh.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/clock.h"
#include "prepare_keyer.h"
#include "setup/setup_data.h"
#include "shell/program.h"

namespace {

class RecordingPort : public KeyingPort {
 public:
  explicit RecordingPort(Clock& clock) : clock_(clock) { at.reserve(1 << 16); }
  bool Select(int, std::string*) override { return true; }
  void Write(std::uint8_t) override {
    at.push_back(clock_.Now());
    realtime = (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
  }
  std::uint8_t ReadControl() override { return 0; }
  std::vector<MonoNs> at;
  bool realtime = false;  // SCHED_FIFO at the last write

 private:
  Clock& clock_;
};

class SilentSpeaker : public Speaker {
 public:
  void Sound(int) override {}
  void NoSound() override {}
};

// Keys come through a pipe; waiting for one sleeps in ppoll to the
// deadline, as the terminal keyboard does.
class PipeKeyboard : public Keyboard {
 public:
  explicit PipeKeyboard(Clock& clock) : clock_(clock) {
    if (pipe(fds_) != 0) std::abort();
  }
  ~PipeKeyboard() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  bool KeyPressed() override { return Wait(0); }
  bool WaitKeyUntil(MonoNs deadline) override {
    for (;;) {
      const MonoNs left = deadline - clock_.Now();
      if (left <= 0) return Wait(0);
      if (Wait(left)) return true;
    }
  }
  std::uint8_t ReadKey() override {
    while (!Wait(-1)) {
    }
    char c = 0;
    if (read(fds_[0], &c, 1) != 1) std::abort();
    readAt.push_back(clock_.Now());
    return static_cast<std::uint8_t>(c);
  }
  void Type(char c) {
    if (write(fds_[1], &c, 1) != 1) std::abort();
  }
  std::vector<MonoNs> readAt;

 private:
  bool Wait(MonoNs ns) {
    pollfd p{fds_[0], POLLIN, 0};
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    return ppoll(&p, 1, ns < 0 ? nullptr : &ts, nullptr) > 0;
  }
  Clock& clock_;
  int fds_[2];
};

// A contest's messages, repeated to the given number of characters; without
// spaces every wait of the message is one the keyboard is watched in.
std::string Message(int characters, bool spaces = true) {
  const std::string words = "CQ TEST UA3ABC UA3ABC TEST 5NN 001KO85 TU QRZ? DE RA9XYZ 73 ";
  std::string text;
  while (static_cast<int>(text.size()) < characters) {
    for (char c : words)
      if (spaces || c != ' ') text += c;
  }
  return text.substr(0, static_cast<std::size_t>(characters));
}

// The ideal times of the port writes from the start of the message.
std::vector<MonoNs> IdealWrites(const std::string& text, int step) {
  FakePlatform fake;
  PrepareKeyer(step);
  fake.port.writes.clear();
  const MonoNs start = fake.clock.Now();
  SendText(text, true);
  std::vector<MonoNs> out;
  for (const auto& w : fake.port.writes) out.push_back(w.at - start);
  return out;
}

struct RealRun {
  RealClock clock;
  PipeKeyboard keyboard{clock};
  FakeFileSystem files;
  RecordingPort port{clock};
  SilentSpeaker speaker;
  FakeRandom random;
  FakeExit exit;
  explicit RealRun(bool realtime) {
    clock.realtimeAllowed = realtime;
    UseFineTimerSlack();
    InstallPlatform(Platform{&keyboard, &clock, &files, &port, &speaker, &random, &exit});
  }
  ~RealRun() { InstallPlatform(Platform{}); }
};

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// Args: speed step, realtime allowed (0/1), message length in dot units.
void BM_KeyingEdges(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  const bool fifo = state.range(1) != 0;
  const std::string text = Message(static_cast<int>(state.range(2)));
  const std::vector<MonoNs> ideal = IdealWrites(text, step);

  RealRun run(fifo);
  PrepareKeyer(step);
  // The program has long been running when it keys: the time zone read by
  // the first clock tick and the first pages touched are not measured.
  SendText("E", true);
  std::vector<double> errorsUs;
  double lengthErrorUs = 0, lengthIdealUs = 0, cpu = 0;
  for (auto _ : state) {
    run.port.at.clear();
    const double cpu0 = CpuSeconds();
    const MonoNs start = run.clock.Now();
    SendText(text, true);
    const MonoNs end = run.clock.Now();
    cpu = (CpuSeconds() - cpu0) / (static_cast<double>(end - start) / 1e9);
    if (run.port.at.size() != ideal.size()) {
      state.SkipWithError("the real run wrote other bytes than the ideal one");
      return;
    }
    errorsUs.clear();
    for (std::size_t i = 0; i < ideal.size(); ++i)
      errorsUs.push_back(static_cast<double>(run.port.at[i] - start - ideal[i]) / 1e3);
    lengthIdealUs = static_cast<double>(ideal.back() - ideal.front()) / 1e3;
    lengthErrorUs =
        static_cast<double>((run.port.at.back() - run.port.at.front()) - (ideal.back() - ideal.front())) / 1e3;
  }
  state.counters["edges"] = static_cast<double>(errorsUs.size());
  state.counters["p50_us"] = Percentile(errorsUs, 0.50);
  state.counters["p99_us"] = Percentile(errorsUs, 0.99);
  state.counters["max_us"] = *std::max_element(errorsUs.begin(), errorsUs.end());
  state.counters["min_us"] = *std::min_element(errorsUs.begin(), errorsUs.end());
  state.counters["over_1ms"] =
      static_cast<double>(std::count_if(errorsUs.begin(), errorsUs.end(), [](double e) { return e > 1000; }));
  state.counters["msg_s"] = lengthIdealUs / 1e6;
  state.counters["len_err_us"] = lengthErrorUs;
  state.counters["len_err_pct"] = 100 * lengthErrorUs / lengthIdealUs;
  state.counters["cpu_pct"] = 100 * cpu;
  state.counters["realtime"] = run.port.realtime;
  state.counters["load1"] = LoadAverage();
}

// Keys typed at random moments while a message is keyed at step 14: the
// time from the byte entering the pipe to the key handler reading it. With
// word spaces, keys typed in a space wait for the next character (spaces and
// pause marks do not look at the keyboard).
void BM_KeyNoticedDuringSending(benchmark::State& state) {
  const bool fifo = state.range(0) != 0;
  const bool spaces = state.range(1) != 0;
  RealRun run(fifo);
  PrepareKeyer(14);
  gQso.KeyTable['!'] = &IgnoreKey;
  SendText("E", true);
  const std::string text = Message(100, spaces);
  std::vector<double> latencyUs;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::vector<MonoNs> typedAt;
    run.keyboard.readAt.clear();
    std::thread typist([&] {
      std::mt19937 rng(7);
      std::uniform_int_distribution<int> pause(30, 170);
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
        if (done) break;
        typedAt.push_back(run.clock.Now());
        run.keyboard.Type('!');
      }
    });
    SendText(text, true);
    done = true;
    typist.join();
    // Keys typed in the last units are read after the message.
    const std::size_t n = std::min(typedAt.size(), run.keyboard.readAt.size());
    latencyUs.clear();
    for (std::size_t i = 0; i < n; ++i)
      latencyUs.push_back(static_cast<double>(run.keyboard.readAt[i] - typedAt[i]) / 1e3);
    while (KeyPressed()) ReadKey();
  }
  state.counters["keys"] = static_cast<double>(latencyUs.size());
  state.counters["p50_us"] = Percentile(latencyUs, 0.50);
  state.counters["p99_us"] = Percentile(latencyUs, 0.99);
  state.counters["max_us"] = latencyUs.empty() ? 0 : *std::max_element(latencyUs.begin(), latencyUs.end());
  state.counters["over_1ms"] =
      static_cast<double>(std::count_if(latencyUs.begin(), latencyUs.end(), [](double l) { return l > 1000; }));
  state.counters["realtime"] = run.port.realtime;
  state.counters["load1"] = LoadAverage();
}

// The setup's speed check on the real clock: a delay that keeps time gives
// 300 hundredths, so the calibration is 100.
void BM_SpeedCheck(benchmark::State& state) {
  RealRun run(false);
  int lowest = 1 << 30, highest = 0;
  for (auto _ : state) {
    ResetProgramState();
    gSetup.state.calibrationKnown = false;
    CheckCwSpeed();
    lowest = std::min<int>(lowest, Settings().calibration);
    highest = std::max<int>(highest, Settings().calibration);
    state.counters["centis"] = gKeyer.MeasuredCentis;
  }
  state.counters["calibration_min"] = lowest;
  state.counters["calibration_max"] = highest;
}

// About 34 s at step 1 (255 characters), 23 s at step 14, 27 s at step 25.
BENCHMARK(BM_KeyingEdges)
    ->ArgNames({"step", "fifo", "chars"})
    ->Args({1, 0, 255})
    ->Args({14, 0, 100})
    ->Args({25, 0, 24})
    ->Args({1, 1, 255})
    ->Args({14, 1, 100})
    ->Args({25, 1, 24})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_SpeedCheck)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_KeyNoticedDuringSending)
    ->ArgNames({"fifo", "spaces"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
