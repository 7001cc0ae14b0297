// The sidetone's samples: a sine whose key-down and key-up are shaped by a
// raised-cosine rise and fall, so that keying does not click. A new pitch
// while the tone sounds glides there over the same time with the phase kept,
// so one generator can play stations on different pitches. Pure: no device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/real/sound_mixer.h"

struct ToneGenerator : SoundSource {
  explicit ToneGenerator(int sampleRate, double rampMs = 5.0, double amplitude = 0.3);

  // hz > 0: key down at that pitch; 0: key up.
  void Set(int hz);
  // Mono samples, the state carried on from one call to the next.
  void Render(std::int16_t* out, std::size_t frames);
  // The same samples added into a mix (full scale 1.0).
  void AddTo(float* mix, std::size_t frames) override;
  // Key up and the fall finished: the samples are zeros.
  bool Silent() const override { return !keyed && envelopeStep == 0; }

  int sampleRate;
  int rampSamples;
  double peak;  // in sample units

  bool keyed = false;
  int envelopeStep = 0;  // 0 .. rampSamples along the rise
  double phase = 0;      // in cycles, 0 <= phase < 1
  double hz = 0;         // the pitch now
  double targetHz = 0;
  double glidePerSample = 0;

 private:
  // The next sample in sample units, the state moved on by one.
  double Next();
};
