// The trainer's band in the sound thread: the CPU that rendering six
// callers keyed all the time, the interference, the strongest noise and the
// sidetone costs, as rendering alone (the mixer in the thread's 2 ms steps)
// and as the whole tone thread through ALSA's file plugin (no sound card
// needed; the plugin is paced by the program's own clock as a card would
// pace it); and the delay from the moment a station's answer is meant to
// start (the end of the operator's PTT lead) to its first sample playing.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/real/band_noise.h"
#include "platform/real/keyed_voice.h"
#include "platform/real/sound_mixer.h"
#include "platform/real/speaker.h"
#include "platform/real/tone_generator.h"

namespace {

constexpr MonoNs kMs = 1'000'000;

MonoNs Now(clockid_t clock = CLOCK_MONOTONIC) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return MonoNs(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepMs(int ms) {
  const timespec ts{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&ts, nullptr);
}

// A station keying for `seconds`: dots and dashes at its own speed, as busy
// as Morse gets.
StationVoice Busy(int hz, double level, int dotMs, int seconds) {
  StationVoice v;
  v.hz = hz;
  v.level = level;
  v.fadeDepth = 0.8;
  v.fadePeriod = (4000 + 700 * dotMs) * kMs;
  const MonoNs dot = dotMs * kMs;
  int n = 0;
  for (MonoNs t = 0; t < seconds * 1000 * kMs; ++n) {
    const MonoNs down = (n % 3 == 0 ? 3 : 1) * dot;
    v.keyDowns.push_back({t, t + down});
    t += down + (n % 4 == 3 ? 3 : 1) * dot;
  }
  return v;
}

constexpr int kPitches[] = {320, 390, 460, 530, 600, 670};
constexpr int kQrmHz = 500;

void BM_BandRenderCpu(benchmark::State& state) {
  constexpr int kRate = 48000, kSeconds = 20, kStep = kRate / 500;
  double cpu = 0, audio = 0;
  for (auto _ : state) {
    SoundMixer mixer(kRate);
    auto tone = std::make_shared<ToneGenerator>(kRate);
    mixer.Put(RealSpeaker::kSidetoneSource, tone);
    tone->Set(544);
    for (int i = 0; i < 6; ++i)
      mixer.Put(RealSpeaker::kFirstVoiceSource + i,
                std::make_shared<KeyedVoice>(kRate, Busy(kPitches[i], 0.1, 25 + 5 * i, kSeconds), 0));
    mixer.Put(RealSpeaker::kFirstVoiceSource + 15, std::make_shared<KeyedVoice>(kRate, Busy(kQrmHz, 0.08, 33, kSeconds), 0));
    mixer.Put(RealSpeaker::kNoiseSource, std::make_shared<BandNoise>(kRate, 9, 544));
    std::vector<std::int16_t> out(kStep);
    const MonoNs c0 = Now(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < kSeconds * 500; ++i) mixer.Render(out.data(), out.size());
    cpu += Now(CLOCK_THREAD_CPUTIME_ID) - c0;
    audio += kSeconds * 1e9;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["cpu_percent_of_a_core"] = 100 * cpu / audio;
}
BENCHMARK(BM_BandRenderCpu)->Iterations(3)->Unit(benchmark::kMillisecond);

// The file plugin writing into a scratch file for the whole run.
struct FileSound {
  std::string dir;
  FileSound() {
    char tmpl[] = "/tmp/tamrod-trainer-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    std::ofstream(dir + "/asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \"" << dir
                                        << "/out.wav\"; format \"wav\" }\n";
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
  }
  ~FileSound() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

// The whole process while the band sounds and the program sleeps: what the
// tone thread costs (the file writes included).
void BM_BandThreadCpu(benchmark::State& state) {
  FileSound sound;
  RealSpeaker speaker;
  if (!speaker.Open()) {
    state.SkipWithError(speaker.Notice().c_str());
    return;
  }
  constexpr int kSeconds = 5;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const MonoNs c0 = Now(CLOCK_PROCESS_CPUTIME_ID), w0 = Now();
    speaker.SetNoise(9, 544);
    for (int i = 0; i < 6; ++i) speaker.StartVoice(i, Busy(kPitches[i], 0.1, 25 + 5 * i, kSeconds), Now());
    speaker.StartVoice(15, Busy(kQrmHz, 0.08, 33, kSeconds), Now());
    speaker.Sound(544);
    SleepMs(kSeconds * 1000);
    speaker.NoSound();
    cpu += Now(CLOCK_PROCESS_CPUTIME_ID) - c0;
    wall += Now() - w0;
  }
  speaker.SetNoise(0, 544);
  state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
  state.counters["underruns"] = speaker.LastTiming().underruns;
}
BENCHMARK(BM_BandThreadCpu)->Iterations(3)->Unit(benchmark::kMillisecond);

// A station's answer is asked for a moment after it is meant to start (the
// main loop wakes a little after the PTT lead's deadline); the thread plays
// its first sample a fixed latency after the moment meant, whatever the
// lateness of the call.
void BM_AnswerOnsetAfterThePttLead(benchmark::State& state) {
  FileSound sound;
  RealSpeaker speaker;
  if (!speaker.Open()) {
    state.SkipWithError(speaker.Notice().c_str());
    return;
  }
  double sum = 0, worst = 0, best = 1e18;
  for (auto _ : state) {
    StationVoice v;
    v.hz = 600;
    v.level = 0.1;
    v.keyDowns = {{0, 30 * kMs}};
    const MonoNs leadEnds = Now() - 300'000;  // woken 0.3 ms late
    speaker.StartVoice(0, v, leadEnds);
    SleepMs(60);
    const RealSpeaker::Timing t = speaker.LastTiming(RealSpeaker::Onset::kVoice);
    sum += t.toPlay;
    worst = std::max<double>(worst, t.toPlay);
    best = std::min<double>(best, t.toPlay);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lead_end_to_sound_ms"] = sum / n / 1e6;
  state.counters["lead_end_to_sound_min_ms"] = best / 1e6;
  state.counters["lead_end_to_sound_max_ms"] = worst / 1e6;
  state.counters["underruns"] = speaker.LastTiming().underruns;
}
BENCHMARK(BM_AnswerOnsetAfterThePttLead)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
