// The sidetone: the tone generator's samples on their own, and the real
// speaker playing through ALSA's file plugin into a WAV file, which is then
// measured for pitch, element lengths and clicks (the delay from a call to
// its sound is measured by bench/sidetone_bench.cpp).
#include "platform/real/speaker.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/real/tone_generator.h"

namespace {

constexpr int kRate = 48000;
constexpr double kRampMs = 5.0;
constexpr int kRamp = 240;  // samples of 5 ms

std::vector<std::int16_t> Render(ToneGenerator& g, double ms) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(std::lround(ms * g.sampleRate / 1000.0)));
  g.Render(s.data(), s.size());
  return s;
}

void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The largest change from one sample to the next that a sine of this pitch
// and peak can make while its envelope moves along a 5 ms raised cosine; a
// cut-off tone jumps by up to the whole peak.
double StepBound(double peak, double hz) {
  return peak * (2 * std::numbers::pi * hz / kRate + std::numbers::pi / (2 * kRamp)) + 1.5;
}

double MaxStep(const std::vector<std::int16_t>& s) {
  double m = std::abs(static_cast<double>(s.empty() ? 0 : s[0]));
  for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(double(s[i]) - double(s[i - 1])));
  return m;
}

// Pitch from the upward zero crossings between two sample indices, each
// crossing placed between its two samples.
double PitchByZeroCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to, int rate) {
  double first = -1, last = -1;
  int count = 0;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = (i - 1) + double(-s[i - 1]) / (double(s[i]) - double(s[i - 1]));
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  if (count < 2) return 0;
  return (count - 1) * rate / (last - first);
}

// The envelope seen where the phase of a tone started at sample `onset` is
// known: |sample| / |sin|, taken only where |sin| is large.
std::vector<std::pair<double, double>> KnownPhaseEnvelope(const std::vector<std::int16_t>& s, double peak, double hz,
                                                          std::size_t onset, std::size_t from, std::size_t to) {
  std::vector<std::pair<double, double>> e;  // ms after onset, envelope
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    const double sine = std::sin(2 * std::numbers::pi * hz * double(i - onset) / kRate);
    if (std::abs(sine) > 0.5) e.push_back({1000.0 * double(i - onset) / kRate, s[i] / (peak * sine)});
  }
  return e;
}

TEST(ToneGenerator, RiseAndFallAreFiveMillisecondRaisedCosines) {
  for (const double hz : {544.0, 900.0}) {
    for (const double downMs : {20.0, 20.13, 20.27, 20.41}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, key up after " << downMs << " ms");
      ToneGenerator g(kRate, kRampMs);
      g.Set(static_cast<int>(hz));
      std::vector<std::int16_t> s = Render(g, downMs);
      const std::size_t up = s.size();
      g.Set(0);
      Append(s, Render(g, 10));

      EXPECT_EQ(s[0], 0);
      EXPECT_LE(MaxStep(s), StepBound(g.peak, hz));
      for (const auto& [ms, env] : KnownPhaseEnvelope(s, g.peak, hz, 0, 0, up)) {
        const double expected = ms >= kRampMs ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * ms / kRampMs);
        ASSERT_NEAR(env, expected, 0.01) << "rise at " << ms << " ms";
      }
      for (const auto& [ms, env] : KnownPhaseEnvelope(s, g.peak, hz, 0, up, s.size())) {
        const double after = ms - 1000.0 * up / kRate;
        const double expected = after >= kRampMs ? 0.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * after / kRampMs);
        ASSERT_NEAR(env, expected, 0.01) << "fall at " << after << " ms after key up";
      }
      for (std::size_t i = up + kRamp; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
      EXPECT_TRUE(g.Silent());
    }
  }
}

TEST(ToneGenerator, PitchByZeroCrossings) {
  for (const int hz : {400, 544, 700, 1000}) {
    ToneGenerator g(kRate);
    g.Set(hz);
    const std::vector<std::int16_t> s = Render(g, 200);
    EXPECT_NEAR(PitchByZeroCrossings(s, kRamp, s.size(), kRate), hz, 0.1) << hz;
  }
}

TEST(ToneGenerator, ShortPressesAndRekeyingStayClickFree) {
  ToneGenerator g(kRate);
  std::vector<std::int16_t> s;
  g.Set(544);
  Append(s, Render(g, 2));  // up in the middle of the rise
  g.Set(0);
  Append(s, Render(g, 1.5));  // down again in the middle of the fall
  g.Set(544);
  Append(s, Render(g, 10));
  g.Set(0);
  Append(s, Render(g, 0.1));
  g.Set(700);  // another pitch while the fall has just begun
  Append(s, Render(g, 20));
  g.Set(0);
  Append(s, Render(g, 10));
  EXPECT_LE(MaxStep(s), StepBound(g.peak, 700));
  EXPECT_TRUE(g.Silent());
  EXPECT_EQ(s.back(), 0);
}

TEST(ToneGenerator, NewPitchWhileSoundingGlidesWithoutADip) {
  ToneGenerator g(kRate);
  g.Set(544);
  std::vector<std::int16_t> s = Render(g, 30);
  const std::size_t change = s.size();
  g.Set(800);
  Append(s, Render(g, 40));
  EXPECT_LE(MaxStep(s), StepBound(g.peak, 800));
  EXPECT_NEAR(PitchByZeroCrossings(s, kRamp, change, kRate), 544, 0.2);
  EXPECT_NEAR(PitchByZeroCrossings(s, change + 2 * kRamp, s.size(), kRate), 800, 0.2);
  // The tone keeps its full strength through the change: every half cycle
  // peaks near the top.
  double peakInHalf = 0;
  for (std::size_t i = kRamp + 1; i < s.size(); ++i) {
    peakInHalf = std::max(peakInHalf, std::abs(double(s[i])));
    if ((s[i - 1] < 0) != (s[i] < 0)) {
      ASSERT_GT(peakInHalf, 0.97 * g.peak) << "half cycle ending at " << i;
      peakInHalf = 0;
    }
  }
}

// --- Through ALSA into a WAV file ---

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;  // the first channel
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool ReadWav(const std::string& path, Wav* wav) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    std::size_t size = Le(b, at + 4, 4);
    at += 8;
    size = std::min(size, b.size() - at);
    if (id == "fmt " && size >= 16) {
      wav->channels = static_cast<int>(Le(b, at + 2, 2));
      wav->rate = static_cast<int>(Le(b, at + 4, 4));
      wav->bits = static_cast<int>(Le(b, at + 14, 2));
    } else if (id == "data" && wav->bits == 16 && wav->channels > 0) {
      for (std::size_t i = 0; i + 2 * wav->channels <= size; i += 2 * wav->channels)
        wav->samples.push_back(static_cast<std::int16_t>(Le(b, at + i, 2)));
      return true;
    }
    at += size + (size & 1);
  }
  return false;
}

// Stretches of tone: from where the half-cycle peaks rise through half the
// peak to where they fall through it again, in samples (interpolated). With
// equal rise and fall these are exactly as long as the key was down.
struct Stretch {
  double begin, end;
};

std::vector<Stretch> Stretches(const std::vector<std::int16_t>& s, double peak) {
  std::vector<std::pair<double, double>> peaks;  // sample, |peak| of each half cycle
  double best = 0;
  std::size_t bestAt = 0, startAt = 0;
  for (std::size_t i = 1; i <= s.size(); ++i) {
    const bool end = i == s.size() || (s[i - 1] <= 0) != (s[i] <= 0);
    if (std::abs(double(s[i - 1])) >= best) {
      best = std::abs(double(s[i - 1]));
      bestAt = i - 1;
    }
    if (end) {
      peaks.push_back({best > 0 ? double(bestAt) : (startAt + i - 1) / 2.0, best});
      best = 0;
      startAt = i;
    }
  }
  std::vector<Stretch> out;
  const double half = peak / 2;
  for (std::size_t k = 1; k < peaks.size(); ++k) {
    const auto [x0, y0] = peaks[k - 1];
    const auto [x1, y1] = peaks[k];
    const double x = x0 + (half - y0) * (x1 - x0) / (y1 - y0);
    if (y0 < half && y1 >= half) out.push_back({x, -1});
    if (y0 >= half && y1 < half && !out.empty()) out.back().end = x;
  }
  return out;
}

MonoNs Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return MonoNs(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepUntil(MonoNs t) {
  const timespec ts{time_t(t / 1'000'000'000), long(t % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

class SpeakerWav : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tamrod-sound-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ + "/asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \"" << dir_
                                         << "/out.wav\"; format \"wav\" }\n";
    if (const char* old = getenv("ALSA_CONFIG_PATH")) oldConfig_ = old;
    setenv("ALSA_CONFIG_PATH", (dir_ + "/asound.conf").c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_.empty()) unsetenv("ALSA_CONFIG_PATH");
    else setenv("ALSA_CONFIG_PATH", oldConfig_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_, oldConfig_;
};

TEST_F(SpeakerWav, TonesComeOutOnPitchOnTimeAndWithoutClicks) {
  RealSpeaker speaker;
  if (!speaker.Open() && speaker.Notice().find("built without") != std::string::npos) GTEST_SKIP() << speaker.Notice();
  ASSERT_EQ(speaker.Notice(), "");

  // Sound(hz) or NoSound (0), each at least its planned time after the one
  // before. The speaker stamps each call itself; the clock is read just
  // before and just after it, so a preemption around the call widens the
  // bracket instead of moving the moment it is checked against, and a late
  // wake-up lengthens a tone or a gap but never merges two tones.
  const std::vector<std::pair<int, int>> plan = {{600, 60}, {0, 40}, {800, 31}, {0, 29}, {544, 50}, {700, 50}, {0, 40}};
  std::vector<MonoNs> before, after;
  MonoNs next = Now() + 20'000'000;
  for (const auto& [hz, ms] : plan) {
    SleepUntil(next);
    before.push_back(Now());
    if (hz > 0) speaker.Sound(hz);
    else speaker.NoSound();
    after.push_back(Now());
    next = after.back() + ms * 1'000'000LL;
  }
  SleepUntil(next);
  const long fellBehind = speaker.LastTiming().underruns;
  speaker.Close();
  SCOPED_TRACE(testing::Message() << "the tone thread fell behind the clock " << fellBehind << " times");

  Wav wav;
  ASSERT_TRUE(ReadWav(dir_ + "/out.wav", &wav));
  ASSERT_EQ(wav.rate, kRate);
  const double peak = 0.3 * 32767;
  const std::vector<Stretch> tones = Stretches(wav.samples, peak);
  ASSERT_EQ(tones.size(), 3u);
  auto ms = [&](double samples) { return 1000.0 * samples / wav.rate; };
  // The time from call i to call j in ms lies between these two.
  auto between = [&](int i, int j) { return std::pair{(before[j] - after[i]) / 1e6, (after[j] - before[i]) / 1e6}; };
  auto expectLasts = [&](double measured, std::pair<double, double> calls, const char* what) {
    EXPECT_NEAR(measured, std::clamp(measured, calls.first, calls.second), 0.3)
        << what << ": the calls were " << calls.first << " to " << calls.second << " ms apart";
  };

  // Key-down lengths and the spaces between onsets are those of the calls.
  expectLasts(ms(tones[0].end - tones[0].begin), between(0, 1), "first tone");
  expectLasts(ms(tones[1].end - tones[1].begin), between(2, 3), "second tone");
  expectLasts(ms(tones[2].end - tones[2].begin), between(4, 6), "third tone");
  expectLasts(ms(tones[1].begin - tones[0].begin), between(0, 2), "first to second onset");
  expectLasts(ms(tones[2].begin - tones[1].begin), between(2, 4), "second to third onset");

  auto pitch = [&](double from, double to) {
    return PitchByZeroCrossings(wav.samples, std::size_t(from), std::size_t(to), wav.rate);
  };
  const double r = kRamp;
  EXPECT_NEAR(pitch(tones[0].begin + r, tones[0].end - r), 600, 0.5);
  EXPECT_NEAR(pitch(tones[1].begin + r, tones[1].end - r), 800, 0.5);
  // The stretch begins half a rise after the key went down.
  const double change = tones[2].begin - r / 2 + (before[5] - before[4]) / 1e9 * wav.rate;
  EXPECT_NEAR(pitch(tones[2].begin + r, change), 544, 0.5);
  EXPECT_NEAR(pitch(change + 2 * r, tones[2].end - r), 700, 0.5);
  EXPECT_LE(MaxStep(wav.samples), StepBound(peak, 800));
}

// The tone thread held up for longer than it keeps queued (a write to a busy
// disk): the file still gets the tone as long as the key was down. The
// speaker runs in a child process, which is stopped for 15 ms in the middle
// of the tone; it hands back the moments around its two calls.
TEST_F(SpeakerWav, AToneThreadHeldUpKeepsTheLengthInTheFile) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RealSpeaker speaker;
    MonoNs t[4] = {};
    char go = 0;
    if (speaker.Open() && read(toChild[0], &go, 1) == 1) {
      SleepUntil(Now() + 20'000'000);
      t[0] = Now();
      speaker.Sound(544);
      t[1] = Now();
      if (write(toParent[1], t, sizeof t) != sizeof t) _exit(2);
      SleepUntil(t[1] + 100'000'000);
      t[2] = Now();
      speaker.NoSound();
      t[3] = Now();
      SleepUntil(t[3] + 30'000'000);
      speaker.Close();
    }
    _exit(write(toParent[1], t, sizeof t) == sizeof t ? 0 : 2);
  }
  close(toParent[1]);
  close(toChild[0]);
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  MonoNs t[4] = {};
  ASSERT_EQ(read(toParent[0], t, sizeof t), ssize_t(sizeof t));
  if (t[0] == 0) {
    waitpid(child, nullptr, 0);
    GTEST_SKIP() << "no sound in the child";
  }
  SleepUntil(t[1] + 40'000'000);
  kill(child, SIGSTOP);
  SleepUntil(t[1] + 55'000'000);
  kill(child, SIGCONT);
  ASSERT_EQ(read(toParent[0], t, sizeof t), ssize_t(sizeof t));
  int status = 0;
  waitpid(child, &status, 0);
  close(toParent[0]);
  close(toChild[1]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  Wav wav;
  ASSERT_TRUE(ReadWav(dir_ + "/out.wav", &wav));
  const std::vector<Stretch> tones = Stretches(wav.samples, 0.3 * 32767);
  ASSERT_EQ(tones.size(), 1u);
  const double ms = 1000.0 * (tones[0].end - tones[0].begin) / wav.rate;
  EXPECT_NEAR(ms, std::clamp(ms, (t[2] - t[1]) / 1e6, (t[3] - t[0]) / 1e6), 0.3);
  EXPECT_NEAR(PitchByZeroCrossings(wav.samples, std::size_t(tones[0].begin) + kRamp,
                                   std::size_t(tones[0].end) - kRamp, wav.rate),
              544, 0.5);
}

// A recording at 22050 Hz played into the 48 kHz stream: the file holds
// the same sound made at 48 kHz, found by cross-correlation, at the delay
// the speaker reports, and over by the end time Play gave. A second one,
// stopped after 300 ms, falls silent within the fade.
TEST_F(SpeakerWav, ARecordingPlaysResampledAndStopsWithinItsFade) {
  RealSpeaker speaker;
  if (!speaker.Open() && speaker.Notice().find("built without") != std::string::npos) GTEST_SKIP() << speaker.Notice();
  ASSERT_EQ(speaker.Notice(), "");
  constexpr int kClipRate = 22050;
  // Five partials below 9 kHz with fixed phases: the ideal is known at any rate.
  const double hz[] = {310, 1234, 2750, 5105, 8820}, phase[] = {0.3, 1.9, 4.0, 2.2, 5.1};
  auto ideal = [&](double t) {
    double v = 0;
    for (int i = 0; i < 5; ++i) v += std::sin(2 * std::numbers::pi * hz[i] * t + phase[i]);
    return 0.16 * 32767 * v;
  };
  auto clip = [&](double seconds) {
    SoundClip c{kClipRate, {}};
    for (int i = 0; i < int(seconds * kClipRate); ++i)
      c.samples.push_back(std::int16_t(std::lround(ideal(double(i) / kClipRate))));
    return c;
  };

  SleepUntil(Now() + 20'000'000);
  const MonoNs asked = Now();
  const MonoNs end = speaker.Play({clip(0.6)});
  const MonoNs returned = Now();
  SleepUntil(end + 20'000'000);
  const RealSpeaker::Timing timing = speaker.LastTiming(RealSpeaker::Onset::kPlayback);
  const MonoNs second = Now();
  speaker.Play({clip(1.0)});
  const MonoNs secondReturned = Now();
  SleepUntil(second + 300'000'000);
  const MonoNs stopAsked = Now();
  const MonoNs quiet = speaker.StopPlaying();
  SleepUntil(quiet + 20'000'000);
  speaker.Close();

  Wav wav;
  ASSERT_TRUE(ReadWav(dir_ + "/out.wav", &wav));
  ASSERT_EQ(wav.rate, kRate);
  const std::vector<std::int16_t>& s = wav.samples;
  // The sound's stretches: runs of samples with no gap of 10 ms of zeros.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0, zeros = 0; i < s.size(); ++i) {
    if (s[i] == 0) {
      ++zeros;
      continue;
    }
    if (runs.empty() || zeros >= 480) runs.push_back({i, i});
    runs.back().second = i;
    zeros = 0;
  }
  ASSERT_EQ(runs.size(), 2u);

  // The best lag near the first run's start, and the correlation there.
  const std::size_t frames = std::size_t(0.6 * kRate);
  double best = -1;
  long bestLag = 0;
  for (long lag = long(runs[0].first) - 5; lag <= long(runs[0].first) + 5; ++lag) {
    double so = 0, sr = 0, sor = 0;
    for (std::size_t i = 480; i + 480 < frames && lag + long(i) < long(s.size()); ++i) {
      const double o = s[std::size_t(lag) + i], r = ideal(double(i) / kRate);
      so += o * o;
      sr += r * r;
      sor += o * r;
    }
    const double rho = sor / std::sqrt(so * sr);
    if (rho > best) {
      best = rho;
      bestLag = lag;
    }
  }
  EXPECT_GT(best, 0.9999) << "lag " << bestLag;
  // The last samples of the fade round to zero.
  EXPECT_NEAR(double(runs[0].second - bestLag), double(frames), 6.0);
  EXPECT_GT(timing.toPlay, 0);
  // The end Play gave is never before the sound's end.
  EXPECT_GE(end - asked, timing.toPlay + MonoNs(0.6e9));
  EXPECT_LE(end - returned, timing.toPlay + MonoNs(0.6e9) + 3 * kNsPerMs);

  // Played 300 ms (between the two calls' brackets), then the 5 ms fade.
  const double playedMs = 1000.0 * double(runs[1].second - runs[1].first) / kRate;
  EXPECT_GT(playedMs, (stopAsked - secondReturned) / 1e6 - 0.5);
  EXPECT_LT(playedMs, (quiet - second) / 1e6);
  EXPECT_LE(MaxStep(s), 0.8 * 32767 * (2 * std::numbers::pi * 8820 / kRate) + 200);
}

TEST_F(SpeakerWav, NoDeviceIsSilenceWithANotice) {
  std::ofstream(dir_ + "/asound.conf") << "pcm.!default { type hw; card 7 }\n";
  RealSpeaker speaker;
  EXPECT_FALSE(speaker.Open());
  if (!SoundBuiltIn()) GTEST_SKIP() << speaker.Notice();
  const std::string notice = speaker.Notice();
  EXPECT_EQ(notice, "No sound device (No such file or directory)");
  // A device other than the default is named.
  EXPECT_FALSE(speaker.UseDevice("nosuchcard"));
  EXPECT_EQ(speaker.Device(), "nosuchcard");
  EXPECT_EQ(speaker.Notice().rfind("No sound device nosuchcard (", 0), 0u) << speaker.Notice();
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  speaker.Sound(544);  // silence, and nothing breaks
  speaker.NoSound();
  // A second of sound on no device is over at once: the end Play gives lies
  // within the call, not a second on.
  const MonoNs before = Now();
  const MonoNs end = speaker.Play({SoundClip{8000, std::vector<std::int16_t>(8000, 100)}});
  const MonoNs after = Now();
  EXPECT_GE(end, before);
  EXPECT_LE(end, after);
  EXPECT_GE(speaker.StopPlaying(), before);
  speaker.Close();
}

}  // namespace
