// The trainer's sound sources on their own: a station's keyed voice (its
// elements as long as its keying, on pitch, at its level, without clicks,
// fading as asked, stopped within a fall), the band's noise (its level at
// every setting, the CW filter's shape, no click when the level moves),
// and a full band in the mixer that never reaches full scale.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/real/band_noise.h"
#include "platform/real/keyed_voice.h"
#include "platform/real/sound_mixer.h"
#include "platform/real/speaker.h"
#include "platform/real/tone_generator.h"
#include "platform/wav_file.h"

namespace {

constexpr int kRate = 48000;
constexpr MonoNs kMs = 1'000'000;

std::vector<float> Render(SoundSource& s, std::size_t frames, std::size_t block = 96) {
  std::vector<float> out(frames, 0.0f);
  for (std::size_t at = 0; at < frames; at += block) s.AddTo(out.data() + at, std::min(block, frames - at));
  return out;
}

// Where |signal| rises through and falls back through half of `peak`,
// judged on the peaks of its half cycles (in samples).
std::vector<std::pair<double, double>> Marks(const std::vector<float>& s, double peak) {
  std::vector<std::pair<double, double>> out;
  std::vector<std::pair<double, double>> peaks;
  double best = 0, bestAt = 0;
  for (std::size_t i = 1; i <= s.size(); ++i) {
    if (std::abs(s[i - 1]) >= best) {
      best = std::abs(s[i - 1]);
      bestAt = static_cast<double>(i - 1);
    }
    if (i == s.size() || (s[i - 1] <= 0) != (s[i] <= 0)) {
      peaks.push_back({bestAt, best});
      best = 0;
    }
  }
  const double half = peak / 2;
  for (std::size_t k = 1; k < peaks.size(); ++k) {
    const auto [x0, y0] = peaks[k - 1];
    const auto [x1, y1] = peaks[k];
    if (y1 == y0) continue;
    const double x = x0 + (half - y0) * (x1 - x0) / (y1 - y0);
    if (y0 < half && y1 >= half) out.push_back({x, -1});
    if (y0 >= half && y1 < half && !out.empty()) out.back().second = x;
  }
  return out;
}

double MaxStep(const std::vector<float>& s) {
  double m = 0;
  for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(double(s[i]) - double(s[i - 1])));
  return m;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The power of the signal at one frequency (Goertzel), per sample.
double PowerAt(const std::vector<float>& s, double hz) {
  const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float x : s) {
    const double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(s.size() * s.size());
}

StationVoice Voice(int hz, double level, std::vector<std::pair<MonoNs, MonoNs>> downs) {
  StationVoice v;
  v.hz = hz;
  v.level = level;
  v.keyDowns = std::move(downs);
  return v;
}

TEST(KeyedVoice, ElementsAsLongAsTheKeyingOnPitchAtItsLevelWithoutClicks) {
  // A dot, a dash, a short gap and a key-down 1 ms long, at 37 ms dots.
  KeyedVoice v(kRate, Voice(633, 0.12, {{10 * kMs, 47 * kMs}, {84 * kMs, 195 * kMs}, {232 * kMs, 233 * kMs}}), 0);
  const std::vector<float> s = Render(v, kRate / 2);
  const auto marks = Marks(s, 0.12);
  ASSERT_EQ(marks.size(), 2u);  // a millisecond is too short to reach half
  auto ms = [](double samples) { return samples * 1000.0 / kRate; };
  EXPECT_NEAR(ms(marks[0].second - marks[0].first), 37, 0.2);
  EXPECT_NEAR(ms(marks[1].second - marks[1].first), 111, 0.2);
  EXPECT_NEAR(ms(marks[1].first - marks[0].first), 74, 0.2);
  // The rise starts at the key-down's sample: half-way 2.5 ms later.
  EXPECT_NEAR(ms(marks[0].first), 12.5, 0.2);
  double peak = 0;
  for (float x : s) peak = std::max(peak, double(std::abs(x)));
  EXPECT_NEAR(peak, 0.12, 0.001);
  // Zero crossings in the dash: 633 Hz.
  int crossings = 0;
  double first = -1, last = -1;
  for (std::size_t i = std::size_t(100 * kRate / 1000); i < std::size_t(180 * kRate / 1000); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = (i - 1) + double(-s[i - 1]) / (double(s[i]) - double(s[i - 1]));
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  EXPECT_NEAR((crossings - 1) * kRate / (last - first), 633, 0.5);
  // The raised cosine of 5 ms: no step larger than the sine itself makes.
  EXPECT_LE(MaxStep(s), 0.12 * (2 * std::numbers::pi * 633 / kRate + std::numbers::pi / 480) + 1e-4);
  EXPECT_TRUE(v.Finished());
}

TEST(KeyedVoice, FadesAsAskedAndStopsWithinItsFall) {
  StationVoice voice = Voice(500, 0.1, {{0, 4000 * kMs}});
  voice.fadeDepth = 0.9;
  voice.fadePeriod = 2000 * kMs;
  voice.fadeOrigin = -500 * kMs;  // whole half a second before the start
  KeyedVoice v(kRate, voice, 0);
  const std::vector<float> s = Render(v, kRate * 3);
  // Whole at 1.5 s and 3.5 s, deepest (a tenth) at 0.5 s and 2.5 s.
  auto peakAround = [&](double sec) {
    double p = 0;
    for (std::size_t i = std::size_t((sec - 0.01) * kRate); i < std::size_t((sec + 0.01) * kRate); ++i)
      p = std::max(p, double(std::abs(s[i])));
    return p;
  };
  EXPECT_NEAR(peakAround(0.5), 0.01, 0.001);
  EXPECT_NEAR(peakAround(1.5), 0.1, 0.001);
  EXPECT_NEAR(peakAround(2.5), 0.01, 0.001);
  EXPECT_NEAR(v.FadeAt(kRate), 1 - 0.9 * 0.5, 1e-6);

  KeyedVoice cut(kRate, Voice(500, 0.1, {{0, 1000 * kMs}}), 0);
  const std::vector<float> before = Render(cut, kRate / 10);
  cut.Stop();
  const std::vector<float> after = Render(cut, kRate / 10);
  EXPECT_GT(std::abs(before.back()) + std::abs(before[before.size() - 20]), 0.0);
  for (std::size_t i = 240; i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f) << i;
  EXPECT_LE(MaxStep(after), 0.1 * (2 * std::numbers::pi * 500 / kRate + std::numbers::pi / 480) + 1e-4);
  EXPECT_TRUE(cut.Finished());
}

TEST(BandNoise, EveryLevelAtItsStrengthInsideTheCwFilter) {
  for (int level = 1; level <= 9; ++level) {
    BandNoise n(kRate, level, 544);
    const std::vector<float> s = Render(n, 4 * kRate);
    // After its 20 ms glide in.
    const double dbfs = 20 * std::log10(Rms(s, kRate / 10, s.size()));
    EXPECT_NEAR(dbfs, NoiseRmsDbfs(level), 0.3) << level;
    EXPECT_NEAR(NoiseRmsDbfs(level), -57 + 3 * level, 1e-9);
  }
  // The filter: a pass band around 544 Hz, 500 Hz or so wide; well down
  // outside it.
  BandNoise n(kRate, 9, 544);
  const std::vector<float> s = Render(n, 8 * kRate);
  auto band = [&](double hz) {
    double p = 0;
    for (double f = hz - 20; f <= hz + 20; f += 2) p += PowerAt(s, f);
    return 10 * std::log10(p);
  };
  const double centre = band(544);
  EXPECT_NEAR(band(360), centre, 4);
  EXPECT_NEAR(band(760), centre, 4);
  EXPECT_LT(band(100), centre - 12);
  EXPECT_LT(band(2000), centre - 12);
  EXPECT_LT(band(4000), centre - 20);
}

TEST(BandNoise, ALevelChangeGlidesAndLevelZeroEndsIt) {
  BandNoise n(kRate, 3, 544);
  Render(n, kRate);
  n.SetLevel(9);
  const std::vector<float> s = Render(n, kRate / 5);
  // 24 dB up over 20 ms: the first millisecond is still near the old level.
  EXPECT_LT(Rms(s, 0, 48), 2 * std::pow(10.0, NoiseRmsDbfs(3) / 20));
  EXPECT_NEAR(20 * std::log10(Rms(s, kRate / 20, s.size())), NoiseRmsDbfs(9), 1.0);
  n.SetLevel(0);
  Render(n, kRate / 10);
  EXPECT_TRUE(n.Finished());
}

// Six callers and the interference keyed together at the strongest levels a
// pile-up brings (0.12 down to 0.06), with the strongest noise, and the
// operator's sidetone over the interference and the noise when they stop:
// the mix stays below full scale, so the limiter never has to act, and
// nothing clips.
TEST(TrainerMix, AFullBandStaysBelowFullScale) {
  SoundMixer mixer(kRate);
  auto tone = std::make_shared<ToneGenerator>(kRate);
  mixer.Put(0, tone);
  const int pitches[] = {310, 390, 470, 550, 630, 690, 420};
  for (int i = 0; i < 7; ++i) {
    // The callers for the first 10 s; the interference all along.
    const MonoNs end = i < 6 ? 10'000 * kMs : 20'000 * kMs;
    // Keyed on and off at different speeds.
    std::vector<std::pair<MonoNs, MonoNs>> downs;
    const MonoNs dot = (30 + 7 * i) * kMs;
    for (MonoNs t = i * 13 * kMs; t < end; t += 2 * dot) downs.push_back({t, t + dot * (1 + (t / dot) % 3)});
    for (std::size_t k = 1; k < downs.size(); ++k) downs[k].first = std::max(downs[k].first, downs[k - 1].second + kMs);
    mixer.Put(20 + i, std::make_shared<KeyedVoice>(kRate, Voice(pitches[i], 0.12 * std::pow(10.0, -i / 20.0), downs), 0));
  }
  mixer.Put(19, std::make_shared<BandNoise>(kRate, 9, 544));
  std::vector<std::int16_t> out(static_cast<std::size_t>(20 * kRate));
  for (std::size_t at = 0; at < out.size(); at += 96) {
    // The sidetone keyed once the callers have stopped.
    tone->Set(at > std::size_t(10 * kRate) && (at / 9600) % 2 == 0 ? 544 : 0);
    mixer.Render(out.data() + at, std::min<std::size_t>(96, out.size() - at));
    ASSERT_EQ(mixer.Gain(), 1.0f) << "the limiter acted at sample " << at;
  }
  int peak = 0;
  for (std::int16_t x : out) peak = std::max(peak, std::abs(int(x)));
  EXPECT_LT(peak, 32767);
  EXPECT_GT(peak, 8000);
}

MonoNs MonoNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return MonoNs(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepUntil(MonoNs t) {
  const timespec ts{time_t(t / 1'000'000'000), long(t % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

// The first sample from `from` on whose size reaches `level`.
std::size_t FirstAbove(const std::vector<float>& s, std::size_t from, double level) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (std::abs(s[i]) >= level) return i;
  return s.size();
}

// Through ALSA's file plugin: a station's voice starts at the moment it is
// meant for, counted on the same clock as the sidetone, although it is asked
// for late; a voice stopped falls silent at once; the noise comes at its
// level and goes.
TEST(TrainerSoundWav, VoicesKeepTheirMomentsAndTheNoiseItsLevel) {
  char tmpl[] = "/tmp/tamrod-trainer-sound-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \"" << dir
                                      << "/out.wav\"; format \"wav\" }\n";
  const char* old = getenv("ALSA_CONFIG_PATH");
  const std::string oldConfig = old ? old : "";
  setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
  {
    RealSpeaker speaker;
    if (!speaker.Open()) {
      std::system(("rm -rf '" + dir + "'").c_str());
      GTEST_SKIP() << speaker.Notice();
    }
    const MonoNs t0 = MonoNow() + 20 * kMs;
    SleepUntil(t0);
    const MonoNs before = MonoNow();
    speaker.Sound(544);
    const MonoNs after = MonoNow();
    SleepUntil(t0 + 60 * kMs);
    speaker.NoSound();
    // Meant for 100 ms after the tone, asked for half a millisecond late (a
    // main loop woken late by the kernel).
    SleepUntil(t0 + 100 * kMs + kMs / 2);
    const MonoNs voiceAsked = MonoNow();
    speaker.StartVoice(3, Voice(600, 0.1, {{0, 40 * kMs}, {80 * kMs, 400 * kMs}}), t0 + 100 * kMs);
    // Stopped 150 ms into its long dash.
    SleepUntil(t0 + 330 * kMs);
    speaker.StopVoice(3);
    const MonoNs stopped = MonoNow();
    SleepUntil(t0 + 600 * kMs);
    speaker.SetNoise(5, 544);
    const MonoNs noiseOn = MonoNow();
    SleepUntil(t0 + 1600 * kMs);
    const MonoNs noiseOff = MonoNow();
    speaker.SetNoise(0, 544);
    SleepUntil(t0 + 1800 * kMs);
    speaker.Close();

    std::ifstream in(dir + "/out.wav", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto clip = ParseWav(bytes.str());
    ASSERT_TRUE(clip);
    std::vector<float> s;
    for (std::int16_t x : clip->samples) s.push_back(static_cast<float>(x / 32768.0));
    const double rate = clip->rate;
    // Where each rises through half its peak (within a quarter cycle).
    const std::size_t tone = FirstAbove(s, 0, 0.15);
    // After the tone's fall, the voice's first half-way point.
    const std::size_t voice = FirstAbove(s, tone + std::size_t(0.07 * rate), 0.05);
    ASSERT_LT(voice, s.size());
    const double apart = (voice - tone) * 1000.0 / rate;
    const double asked = (t0 + 100 * kMs - after) / 1e6, askedLatest = (t0 + 100 * kMs - before) / 1e6;
    EXPECT_GE(apart, asked - 0.5);
    // Asked for within the thread's slack (a machine too busy to wake the
    // test in time places the voice later, and that is not measured here).
    if (voiceAsked - (t0 + 100 * kMs) < 2 * kMs) {
      EXPECT_LE(apart, askedLatest + 0.5);
    }
    // Sample i of the file plays at about before + (i - tone) / rate.
    auto sampleAt = [&](MonoNs t) { return tone + std::size_t(double(t - before) * rate / 1e9); };
    // The dash, stopped 330 ms after the tone began: silent 6 ms later.
    const std::size_t stop = sampleAt(stopped + 6 * kMs);
    double loud = 0;
    for (std::size_t i = stop; i < tone + std::size_t(0.55 * rate); ++i) loud = std::max(loud, double(std::abs(s[i])));
    EXPECT_LT(loud, 0.001);
    double dashPeak = 0;
    for (std::size_t i = voice + std::size_t(0.1 * rate); i < voice + std::size_t(0.2 * rate); ++i)
      dashPeak = std::max(dashPeak, double(std::abs(s[i])));
    EXPECT_NEAR(dashPeak, 0.1, 0.002);
    // The noise at level 5 once it has glided in, until it is switched off.
    EXPECT_NEAR(20 * std::log10(Rms(s, sampleAt(noiseOn + 50 * kMs), sampleAt(noiseOff))), NoiseRmsDbfs(5), 0.5);
    // Gone after its glide out.
    EXPECT_LT(Rms(s, sampleAt(noiseOff + 40 * kMs), std::min(s.size(), sampleAt(noiseOff + 150 * kMs))), 1e-5);
  }
  if (oldConfig.empty()) unsetenv("ALSA_CONFIG_PATH");
  else setenv("ALSA_CONFIG_PATH", oldConfig.c_str(), 1);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
