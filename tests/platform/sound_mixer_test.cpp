// The sound stream's mixer and its recording player, on their own samples:
// a recording at the stream's rate comes out sample for sample between its
// fades, one at another rate matches the same sound made at the stream's
// rate, the fades and a stop do not click, and a sum past full scale is
// turned down instead of clipping or wrapping.
#include "platform/real/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/real/clip_player.h"
#include "platform/real/tone_generator.h"

namespace {

constexpr int kRate = 48000;

// A sound of several sines below the given top frequency, at any rate: the
// same sound made at two rates is the ideal resampling of one to the other.
struct Chord {
  std::vector<double> hz, phase;
  double amplitude;
  Chord(double topHz, double level, unsigned seed = 1) : amplitude(level / 5) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 5; ++i) {
      hz.push_back(150 + u(random) * (topHz - 150));
      phase.push_back(2 * std::numbers::pi * u(random));
    }
  }
  double At(double seconds) const {
    double v = 0;
    for (std::size_t i = 0; i < hz.size(); ++i) v += std::sin(2 * std::numbers::pi * hz[i] * seconds + phase[i]);
    return amplitude * v;
  }
  SoundClip Clip(int rate, double seconds) const {
    SoundClip c{rate, {}};
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
      c.samples.push_back(static_cast<std::int16_t>(std::lround(32767 * At(double(i) / rate))));
    return c;
  }
};

std::vector<std::int16_t> Mix(SoundMixer& mixer, std::size_t frames) {
  std::vector<std::int16_t> out(frames);
  // In uneven blocks, as the tone thread renders between changes.
  for (std::size_t done = 0, step = 37; done < frames; done += step, step = step * 7 % 101 + 1)
    mixer.Render(out.data() + done, std::min(step, frames - done));
  return out;
}

std::vector<std::int16_t> Play(std::vector<SoundClip> clips, std::size_t frames) {
  SoundMixer mixer(kRate);
  mixer.Put(1, std::make_shared<ClipPlayer>(kRate, std::move(clips)));
  return Mix(mixer, frames);
}

double MaxStep(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double m = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i)
    m = std::max(m, std::abs(double(s[i]) - double(s[i - 1])));
  return m;
}

TEST(ClipPlayer, SameRateSamplesComeOutUnchangedBetweenFiveMillisecondFades) {
  const SoundClip clip = Chord(5000, 0.9).Clip(kRate, 0.3);
  const std::size_t n = clip.samples.size(), fade = 240;
  const std::vector<std::int16_t> out = Play({clip}, n + 500);
  for (std::size_t i = fade; i + fade < n; ++i) ASSERT_EQ(out[i], clip.samples[i]) << i;
  for (std::size_t i = 0; i < fade; ++i) {
    const double rise = 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / fade);
    ASSERT_NEAR(out[i], clip.samples[i] * rise, 1.0) << "fade-in at " << i;
    ASSERT_NEAR(out[n - 1 - i], clip.samples[n - 1 - i] * rise, 1.0) << "fade-out " << i << " before the end";
  }
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[n - 1], 0);
  for (std::size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(ClipPlayer, OtherRatesMatchTheSameSoundMadeAtTheStreamRate) {
  struct Case {
    int rate;
    double topHz;  // the sound's highest partial, below the lower Nyquist limit
  };
  for (const Case c : {Case{8000, 3400}, Case{11025, 4650}, Case{22050, 9350}, Case{44100, 18700},
                       Case{96000, 20000}, Case{16000, 6800}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz");
    const Chord chord(c.topHz, 0.8, static_cast<unsigned>(c.rate));
    const SoundClip clip = chord.Clip(c.rate, 0.5);
    const std::int64_t frames = ClipPlayer::Frames(kRate, {clip});
    EXPECT_NEAR(double(frames), 0.5 * kRate, 6.0);
    const std::vector<std::int16_t> out = Play({clip}, static_cast<std::size_t>(frames));
    // Away from the ends, the error against the ideal is far below the
    // sound: some 60 dB.
    double error = 0, power = 0;
    for (std::int64_t i = 2400; i < frames - 2400; ++i) {
      const double ideal = 32767 * chord.At(double(i) / kRate);
      error += (out[i] - ideal) * (out[i] - ideal);
      power += ideal * ideal;
    }
    EXPECT_LT(10 * std::log10(error / power), -60);
  }
}

TEST(ClipPlayer, ClipsFollowOneAnotherInOrderEachWithItsFades) {
  // A 500 Hz clip at 8 kHz, a silent one, a 1 kHz clip at 48 kHz.
  auto tone = [](int rate, double hz, double seconds) {
    SoundClip c{rate, {}};
    for (int i = 0; i < int(seconds * rate); ++i)
      c.samples.push_back(std::int16_t(std::lround(20000 * std::sin(2 * std::numbers::pi * hz * i / rate))));
    return c;
  };
  const std::vector<SoundClip> clips = {tone(8000, 500, 0.1), SoundClip{8000, std::vector<std::int16_t>(400)},
                                        tone(kRate, 1000, 0.1)};
  EXPECT_EQ(ClipPlayer::Frames(kRate, clips), 4800 + 2400 + 4800);
  const std::vector<std::int16_t> out = Play(clips, 12000 + 100);
  auto loudness = [&](std::size_t from, std::size_t to) {
    double m = 0;
    for (std::size_t i = from; i < to; ++i) m = std::max(m, std::abs(double(out[i])));
    return m;
  };
  EXPECT_GT(loudness(300, 4500), 19000);
  EXPECT_LT(loudness(4800 + 100, 4800 + 2300), 50);  // the resampler's tail only
  EXPECT_GT(loudness(7200 + 300, 12000 - 300), 19900);
  EXPECT_EQ(loudness(12000, out.size()), 0);
  // The joins are faded: no step beyond what the sines make themselves.
  EXPECT_LE(MaxStep(out, 0, out.size()), 20000 * (2 * std::numbers::pi * 1000 / kRate + std::numbers::pi / 480) + 30);
}

TEST(ClipPlayer, FadeOutEndsWithinFiveMillisecondsWithoutAClick) {
  SoundClip clip{kRate, std::vector<std::int16_t>(kRate, 0)};
  for (std::size_t i = 0; i < clip.samples.size(); ++i)
    clip.samples[i] = std::int16_t(std::lround(30000 * std::sin(2 * std::numbers::pi * 700 * double(i) / kRate)));
  SoundMixer mixer(kRate);
  auto player = std::make_shared<ClipPlayer>(kRate, std::vector<SoundClip>{clip});
  mixer.Put(1, player);
  std::vector<std::int16_t> out = Mix(mixer, 10000);
  player->FadeOut();
  const std::vector<std::int16_t> rest = Mix(mixer, 1000);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_TRUE(player->Finished());
  EXPECT_EQ(mixer.Count(), 0u);
  EXPECT_TRUE(mixer.Silent());
  for (std::size_t i = 10000 + 240; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  const double bound = 30000 * (2 * std::numbers::pi * 700 / kRate + std::numbers::pi / (2 * 240)) + 2;
  EXPECT_LE(MaxStep(out, 0, out.size()), bound);
}

TEST(SoundMixer, SourcesAddExactlyBelowFullScaleAndAreLimitedAbove) {
  // The sidetone and a recording together, quiet enough to add up.
  SoundMixer quiet(kRate);
  auto tone = std::make_shared<ToneGenerator>(kRate);
  tone->Set(544);
  quiet.Put(0, tone);
  const SoundClip clip = Chord(3000, 0.5).Clip(kRate, 0.1);
  quiet.Put(1, std::make_shared<ClipPlayer>(kRate, std::vector<SoundClip>{clip}));
  const std::vector<std::int16_t> sum = Mix(quiet, clip.samples.size());
  ToneGenerator alone(kRate);
  alone.Set(544);
  std::vector<std::int16_t> toneOnly(clip.samples.size());
  alone.Render(toneOnly.data(), toneOnly.size());
  for (std::size_t i = 240; i + 240 < clip.samples.size(); ++i)
    ASSERT_EQ(sum[i], toneOnly[i] + clip.samples[i]) << i;
  EXPECT_FLOAT_EQ(quiet.Gain(), 1.0f);

  // Two sounds near full scale: the sum is held at full scale and keeps its
  // sign, and the gain comes back once the sum is quiet again.
  SoundMixer loud(kRate);
  const SoundClip a = Chord(2000, 0.95, 7).Clip(kRate, 0.2), b = Chord(2500, 0.95, 9).Clip(kRate, 0.2);
  loud.Put(1, std::make_shared<ClipPlayer>(kRate, std::vector<SoundClip>{a}));
  loud.Put(2, std::make_shared<ClipPlayer>(kRate, std::vector<SoundClip>{b}));
  const std::vector<std::int16_t> out = Mix(loud, a.samples.size());
  int limited = 0;
  for (std::size_t i = 240; i + 240 < out.size(); ++i) {
    const int ideal = a.samples[i] + b.samples[i];
    if (std::abs(ideal) > 32767) ++limited;
    if (std::abs(ideal) > 200) {
      ASSERT_EQ(out[i] > 0, ideal > 0) << "wrapped at " << i;
    }
    ASSERT_LE(std::abs(out[i]), std::abs(ideal) + 1) << i;
  }
  EXPECT_GT(limited, 0) << "the case never passed full scale";
  EXPECT_LT(loud.Gain(), 1.0f);
  EXPECT_FALSE(loud.Silent());
  Mix(loud, kRate);
  EXPECT_FLOAT_EQ(loud.Gain(), 1.0f);
  EXPECT_TRUE(loud.Silent());
}

}  // namespace
