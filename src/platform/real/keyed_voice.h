// One station of the trainer in the mix: a sine at the station's pitch and
// level, keyed on and off at the sample its keying asks for, each key-down
// and key-up shaped by the same 5 ms raised cosine as the sidetone, and its
// level carried along a slow fading. Pure: no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/real/sound_mixer.h"

class KeyedVoice : public SoundSource {
 public:
  // The voice's keying counts from the stream's sample `startFrame`, which
  // stands for the monotonic time `startAt` (the fading is a function of
  // that time, so a station fades the same through all its transmissions).
  KeyedVoice(int sampleRate, const StationVoice& voice, MonoNs startAt, double rampMs = 5.0);

  void AddTo(float* mix, std::size_t frames) override;
  bool Silent() const override;
  bool Finished() const override;
  // The key goes up now for good: the tone falls over its ramp and ends.
  void Stop();

  // The level the fading leaves at a sample of the voice, 0..1 of its own.
  double FadeAt(std::int64_t frame) const;

 private:
  int rate_;
  int ramp_;
  double peak_;
  double step_;  // phase per sample, in cycles
  double fadeDepth_;
  double fadePeriodFrames_;
  double fadePhaseFrames_;  // frames from a whole-level moment to the start
  std::vector<std::pair<std::int64_t, std::int64_t>> spans_;  // key-down frames
  std::size_t next_ = 0;    // the first span not yet ended
  std::int64_t frame_ = 0;  // frames rendered
  int envelope_ = 0;        // 0 .. ramp_
  double phase_ = 0;
  bool stopped_ = false;
};
