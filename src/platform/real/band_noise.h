// The band's noise floor in the mix: white noise through a CW receiver's
// filter (about 500 Hz wide around the sidetone pitch), at one of nine
// levels 3 dB apart. A change of level glides over 20 ms, so it never
// clicks; level 0 fades the noise out and ends it. Pure: no device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/real/sound_mixer.h"

// The noise's strength at a level 1..9 as RMS in dB below full scale:
// -54 dBFS at 1 (a faint hiss) to -30 dBFS at 9 (weak stations about as
// strong as the noise in the filter). Level 0 is silence.
double NoiseRmsDbfs(int level);

class BandNoise : public SoundSource {
 public:
  BandNoise(int sampleRate, int level, int centreHz);

  void AddTo(float* mix, std::size_t frames) override;
  bool Silent() const override { return gain_ == 0 && target_ == 0; }
  bool Finished() const override { return Silent(); }
  void SetLevel(int level);
  int Level() const { return level_; }
  int Centre() const { return centre_; }

  // The filter's two sections (a band-pass of the second order each).
  struct Section {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Next(double x);
  };

 private:
  double Next();
  double TargetGain(int level) const;

  int rate_;
  int level_ = 0;
  int centre_ = 0;
  Section first_, second_;
  std::uint32_t state_ = 0x9E3779B9u;
  double unitRms_ = 1;  // RMS of the filtered noise before the gain
  double gain_ = 0, target_ = 0, glide_ = 0;
};
