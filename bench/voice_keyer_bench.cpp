// How soon a voice message sounds after its key: the voice keyer of a phone
// run (VOX, so no lead time) plays Voice/F1.wav from a folder on disk
// through the real speaker into ALSA's file plugin, which the program paces
// as a card would. Measured per key: from the key's action starting (the
// file is read, parsed and handed to the stream) to the message's first
// sample being played, for a short message and a 30-second one at 44.1 kHz
// in stereo (both resampled to the stream's rate), each stopped with Esc;
// then again with every core kept busy by two spinning threads of ordinary
// priority (the second argument 1).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/voice_keyer.h"
#include "log/entry_editor.h"
#include "platform/real/clock.h"
#include "platform/real/files.h"
#include "platform/real/speaker.h"
#include "setup/setup_data.h"
#include "shell/program.h"

namespace {

// Waiting sleeps to the deadline; Esc comes at escAt.
class EscKeyboard : public Keyboard {
 public:
  explicit EscKeyboard(Clock& clock) : clock_(clock) {}
  bool KeyPressed() override { return escAt != 0 && clock_.Now() >= escAt; }
  bool WaitKeyUntil(MonoNs deadline) override {
    if (escAt != 0 && deadline >= escAt) {
      clock_.SleepUntil(escAt);
      return true;
    }
    clock_.SleepUntil(deadline);
    return false;
  }
  std::uint8_t ReadKey() override {
    escAt = 0;
    return 27;
  }
  MonoNs escAt = 0;

 private:
  Clock& clock_;
};

// The real speaker, with the moments the keyer hands it a message.
class TimedSpeaker : public Speaker {
 public:
  explicit TimedSpeaker(RealSpeaker& real, Clock& clock) : real_(real), clock_(clock) {}
  void Sound(int hz) override { real_.Sound(hz); }
  void NoSound() override { real_.NoSound(); }
  MonoNs Play(std::vector<SoundClip> clips) override {
    const MonoNs end = real_.Play(std::move(clips));
    returned = clock_.Now();
    return end;
  }
  MonoNs StopPlaying() override { return real_.StopPlaying(); }
  MonoNs returned = 0;

 private:
  RealSpeaker& real_;
  Clock& clock_;
};

std::string StereoWav(int rate, double seconds) {
  auto le = [](std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::string s = "RIFF";
  le(s, 36 + 4 * frames, 4);
  s += "WAVEfmt ";
  le(s, 16, 4), le(s, 1, 2), le(s, 2, 2), le(s, static_cast<std::uint32_t>(rate), 4);
  le(s, static_cast<std::uint32_t>(4 * rate), 4), le(s, 4, 2), le(s, 16, 2);
  s += "data";
  le(s, 4 * frames, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * ((i / 50) % 2 ? 1 : -1)));
    le(s, v, 2), le(s, v, 2);
  }
  return s;
}

void BM_VoiceMessageStart(benchmark::State& state) {
  const double seconds = state.range(0) / 1000.0;
  char tmpl[] = "/tmp/tamrod-voice-bench-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  const std::string dir = tmpl;
  mkdir((dir + "/Voice").c_str(), 0755);
  std::ofstream(dir + "/Voice/F1.wav", std::ios::binary) << StereoWav(44100, seconds);
  std::ofstream(dir + "/asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \"" << dir
                                      << "/out.wav\"; format \"wav\" }\n";
  setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);

  UseFineTimerSlack();
  RealClock clock;
  EscKeyboard keyboard(clock);
  RealFileSystem files(dir);
  RealSpeaker real;
  if (!real.Open()) {
    state.SkipWithError(real.Notice().c_str());
    return;
  }
  TimedSpeaker speaker(real, clock);
  Platform p;
  p.clock = &clock;
  p.keyboard = &keyboard;
  p.files = &files;
  p.speaker = &speaker;
  InstallPlatform(p);
  ResetProgramState();
  Settings().emissionMode = kPhone;
  Settings().operatingMode = kOperating;
  BuildKeyTable();

  // Every core busy: two spinning threads for each.
  std::atomic<bool> spin{state.range(1) != 0};
  std::vector<std::thread> hogs;
  if (spin)
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
      hogs.emplace_back([&spin] {
        while (spin.load(std::memory_order_relaxed)) {
        }
      });

  double sum = 0, worst = 0;
  for (auto _ : state) {
    const MonoNs key = clock.Now();
    // Esc ends the message after 300 ms, as an operator stops a long one.
    keyboard.escAt = key + 300 * kNsPerMs;
    PlayVoiceSlot(1);
    const RealSpeaker::Timing t = real.LastTiming(RealSpeaker::Onset::kPlayback);
    const double ms = static_cast<double>(speaker.returned - key + t.toPlay) / kNsPerMs;
    sum += ms;
    worst = std::max(worst, ms);
  }
  spin = false;
  for (std::thread& t : hogs) t.join();
  state.counters["key_to_sound_ms"] = sum / static_cast<double>(state.iterations());
  state.counters["key_to_sound_max_ms"] = worst;
  real.Close();
  std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_VoiceMessageStart)->ArgNames({"ms", "busy"})->Args({200, 0})->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceMessageStart)->ArgNames({"ms", "busy"})->Args({30000, 0})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceMessageStart)->ArgNames({"ms", "busy"})->Args({200, 1})->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceMessageStart)->ArgNames({"ms", "busy"})->Args({30000, 1})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
