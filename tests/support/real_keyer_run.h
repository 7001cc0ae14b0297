// The program's keyer on the real monotonic clock, sending to a real
// keyer that takes text: keys come through a pipe (waited for in ppoll, as
// on the terminal), files and the rest are fakes. For tests and benchmarks
// of the real keyer backends.
#pragma once

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/clock.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "support/morse_decode.h"

namespace realrun {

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
  // Safe from another thread.
  void Type(std::string_view keys) {
    if (write(fds_[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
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

// A keying port that stands for the given keyer.
class TextPort : public KeyingPort {
 public:
  explicit TextPort(TextKeyer& keyer) : keyer_(keyer) {}
  bool Select(int, std::string*) override { return true; }
  void Write(std::uint8_t) override {}
  std::uint8_t ReadControl() override { return 0; }
  TextKeyer* Text() override { return &keyer_; }

 private:
  TextKeyer& keyer_;
};

class SilentSpeaker : public Speaker {
 public:
  void Sound(int) override {}
  void NoSound() override {}
};

// Installs the platform for its lifetime and prepares the keyer: CW,
// OPERATING, UA3AAA, the speed step, a 40 ms PTT lead, exact dot units,
// COM2 standing for the keyer.
struct Run {
  RealClock clock;
  PipeKeyboard keyboard{clock};
  FakeFileSystem files;
  TextPort port;
  SilentSpeaker speaker;
  FakeRandom random;
  FakeExit exit;
  Run(TextKeyer& keyer, int step) : port(keyer) {
    UseFineTimerSlack();
    InstallPlatform(Platform{&keyboard, &clock, &files, &port, &speaker, &random, &exit});
    ResetProgramState();
    BuildKeyTable();
    BuildMorseTable();
    ContestSettings& s = Settings();
    s.emissionMode = kCw;
    s.operatingMode = kOperating;
    s.speedIndex = static_cast<std::uint8_t>(step);
    s.ownCall = "UA3AAA";
    s.pttDelayMs = 40;
    s.cwPort = 2;
    gKeyer.MeasuredCentis = 300;
    FillDotTable();
    ScaleTimings();
    SetKeyingPort(2, nullptr);
    gKeyer.SidetoneOn = false;
  }
  ~Run() { InstallPlatform(Platform{}); }
};

// Decoded keying: letters, " " where the silence after a letter is a word
// space or longer.
inline std::string Text(const std::vector<morse::KeyDown>& downs, const std::vector<MonoNs>& units) {
  std::string out;
  const MonoNs end = downs.empty() ? 0 : downs.back().end + 1'000'000'000;
  const auto symbols = morse::Decode(downs, units, end);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    out += symbols[i].c;
    if (i + 1 < symbols.size() && symbols[i].gapAfter >= 5 * symbols[i].unit) out += ' ';
  }
  return out;
}

}  // namespace realrun
