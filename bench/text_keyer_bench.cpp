// How soon a key press reaches a keyer that takes text: F1 typed into the
// keyboard pipe while the program sleeps in its wait for a key, handled by
// the main screen's key dispatch as in a contest, and the time until the
// first byte of the message arrives at the keyer (target under 5 ms). The
// keyer chip is the test's emulated chip on a pty (the real serial backend
// writing to it); the keying daemon is a UDP listener standing in for
// cwdaemon (the real UDP backend sending to it), which answers its probe
// and says at once that each character is sent; the rig's keyer is measured
// to the hand-over to the rig service, on a rig that answers at once, and
// through the real service and Hamlib's network rig to rigctld's dummy rig,
// to the moment rigctld names the request it read in its most verbose log
// (so the rig's thread, Hamlib and rigctld's parsing are counted too).
// Reported per keyer: p50, p99 and max in microseconds.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "platform/keys.h"
#include "platform/real/cwdaemon_keyer.h"
#include "platform/real/hamlib_rig.h"
#include "platform/real/rig_keyer.h"
#include "platform/real/winkeyer.h"
#include "shell/key_map.h"
#include "support/loopback_udp.h"
#include "support/real_keyer_run.h"
#include "support/rigctld.h"
#include "support/winkeyer_emulator.h"

namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// A stand-in for cwdaemon on 127.0.0.1: records when each request arrives,
// answers the probe with "break" and a character request with its text.
class DaemonListener {
 public:
  DaemonListener() {
    fd_ = BindLoopbackUdp(&port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~DaemonListener() {
    running_ = false;
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  std::vector<MonoNs> Arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  void Run() {
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[300];
      sockaddr_in from{};
      socklen_t n = sizeof from;
      const ssize_t got = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
      const MonoNs at = TextKeyerNow();
      if (got <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        arrivals_.push_back(at);
      }
      std::string reply;
      if (got == 2 && buf[0] == 27 && buf[1] == '4') reply = "break";
      if (got >= 2 && buf[got - 1] == '^') reply = std::string(buf, static_cast<std::size_t>(got - 1));
      if (!reply.empty() || (got == 2 && buf[0] == 27 && buf[1] == '4')) {
        reply += "\r\n";
        sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
      }
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> running_{true};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<MonoNs> arrivals_;
};

// F1 ("E") pressed again and again while the program waits for a key; the
// latency of each press to the first arrival after it.
template <typename Arrivals>
void MeasurePresses(benchmark::State& state, TextKeyer& keyer, Arrivals arrivals) {
  realrun::Run run(keyer, 14);
  gKeyer.MessageSlots[1] = "E";
  std::vector<double> latencyUs;
  for (auto _ : state) {
    const std::size_t before = arrivals().size();
    MonoNs typedAt = 0;
    std::thread typist([&] {
      // Long enough for the program to be asleep in its wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      typedAt = run.clock.Now();
      run.keyboard.Type(std::string{0, static_cast<char>(key::F(1))});
    });
    HandleKey();
    typist.join();
    const std::vector<MonoNs> at = arrivals();
    if (at.size() <= before) {
      state.SkipWithError("nothing reached the keyer");
      return;
    }
    latencyUs.push_back(static_cast<double>(at[before] - typedAt) / 1e3);
  }
  state.counters["presses"] = static_cast<double>(latencyUs.size());
  state.counters["p50_us"] = Percentile(latencyUs, 0.50);
  state.counters["p99_us"] = Percentile(latencyUs, 0.99);
  state.counters["max_us"] = latencyUs.empty() ? 0 : *std::max_element(latencyUs.begin(), latencyUs.end());
}

void BM_KeyToChip(benchmark::State& state) {
  WinkeyerEmulator chip;
  RealWinkeyer keyer(chip.Device());
  if (!keyer.Connect(1500)) {
    state.SkipWithError("the emulated chip did not answer");
    return;
  }
  MeasurePresses(state, keyer, [&chip] { return chip.CommandTimes(); });
}

void BM_KeyToDaemon(benchmark::State& state) {
  DaemonListener daemon;
  RealCwdaemon keyer("127.0.0.1", daemon.Port());
  if (!keyer.Connect(1500)) {
    state.SkipWithError("the listener did not answer");
    return;
  }
  MeasurePresses(state, keyer, [&daemon] { return daemon.Arrivals(); });
}

// A rig that answers and records when each request is handed to it.
class HandOverRig : public Rig {
 public:
  bool Open(const RigSettings&, std::string*) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  RigReading Reading() override {
    RigReading r;
    r.answering = true;
    r.hz = 14'025'000;
    r.requestsDone = ticket_;
    return r;
  }
  std::uint64_t SetFrequency(std::int64_t) override { return Take(); }
  std::uint64_t SetPtt(bool) override { return Take(); }
  std::uint64_t SendMorse(std::string_view) override { return Take(); }
  std::uint64_t StopMorse() override { return Take(); }
  std::uint64_t SetKeyerSpeed(int) override { return Take(); }
  std::vector<MonoNs> at;

 private:
  std::uint64_t Take() {
    at.push_back(TextKeyerNow());
    return ++ticket_;
  }
  std::uint64_t ticket_ = 0;
};

void BM_KeyToRig(benchmark::State& state) {
  HandOverRig rig;
  RigTextKeyer keyer(&rig);
  MeasurePresses(state, keyer, [&rig] { return rig.at; });
}

// rigctld with its verbose log in a pipe: when it names each keyer speed or
// send_morse request it has read.
class RigctldWatch {
 public:
  RigctldWatch() {
    if (pipe(fds_) != 0) return;
    server_ = std::make_unique<Rigctld>("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fds_[1]));
    close(fds_[1]);
    thread_ = std::thread([this] { Run(); });
  }
  ~RigctldWatch() {
    server_.reset();  // its end of the pipe closes: the reader ends
    if (thread_.joinable()) thread_.join();
    close(fds_[0]);
  }
  std::string Address() const { return server_ ? server_->Address() : ""; }
  std::vector<MonoNs> Arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  void Run() {
    std::string line;
    char buf[4096];
    for (;;) {
      const ssize_t n = read(fds_[0], buf, sizeof buf);
      if (n <= 0) return;
      const MonoNs at = TextKeyerNow();
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\n') {
          line += buf[i];
          continue;
        }
        if (line.rfind("rigctl(d): b '", 0) == 0 || line.rfind("rigctl(d): L 'currVFO' 'KEYSPD'", 0) == 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          arrivals_.push_back(at);
        }
        line.clear();
      }
    }
  }
  int fds_[2] = {-1, -1};
  std::unique_ptr<Rigctld> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<MonoNs> arrivals_;
};

void BM_KeyToRigctld(benchmark::State& state) {
  if (!Rigctld::Installed()) {
    state.SkipWithError("rigctld not installed (libhamlib-utils)");
    return;
  }
  RigctldWatch watch;
  HamlibRig rig;
  std::string description;
  if (!rig.Open({2, watch.Address(), 0, 250}, &description)) {
    state.SkipWithError(description.c_str());
    return;
  }
  for (int i = 0; i < 200 && !rig.Reading().answering; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  RigTextKeyer keyer(&rig);
  if (!keyer.Connect(1500)) {
    state.SkipWithError("rigctld's dummy rig did not answer");
    return;
  }
  MeasurePresses(state, keyer, [&watch] { return watch.Arrivals(); });
  rig.Close();
}

}  // namespace

BENCHMARK(BM_KeyToChip)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyToDaemon)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyToRig)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyToRigctld)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
