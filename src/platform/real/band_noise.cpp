#include "platform/real/band_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Two equal sections of this quality make a pass band about 500 Hz wide at
// -3 dB around the centre, as a CW receiver's wide filter.
constexpr double kSectionQ = 0.7;
constexpr double kGlideSeconds = 0.02;
// Samples the filtered noise is measured over to set its level.
constexpr int kMeasureFrames = 1 << 17;

BandNoise::Section BandPass(int rate, double hz) {
  // A band-pass of unit gain at its centre (the audio cookbook's form).
  const double w = 2 * std::numbers::pi * hz / rate;
  const double alpha = std::sin(w) / (2 * kSectionQ);
  const double a0 = 1 + alpha;
  BandNoise::Section s;
  s.b0 = alpha / a0;
  s.b2 = -alpha / a0;
  s.a1 = -2 * std::cos(w) / a0;
  s.a2 = (1 - alpha) / a0;
  return s;
}

}  // namespace

double NoiseRmsDbfs(int level) { return -57.0 + 3.0 * std::clamp(level, 1, 9); }

double BandNoise::Section::Next(double x) {
  const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

BandNoise::BandNoise(int sampleRate, int level, int centreHz) : rate_(sampleRate), centre_(centreHz) {
  const double hz = std::clamp<double>(centreHz, 100.0, 0.4 * sampleRate);
  first_ = second_ = BandPass(rate_, hz);
  // The filter's own gain for white noise, measured on the same generator
  // (which then starts afresh): the level is exact whatever the rate.
  double sum = 0;
  for (int i = 0; i < kMeasureFrames; ++i) {
    const double y = Next();
    sum += y * y;
  }
  unitRms_ = std::sqrt(sum / kMeasureFrames);
  if (unitRms_ <= 0) unitRms_ = 1;
  first_ = second_ = BandPass(rate_, hz);
  state_ = 0x9E3779B9u;
  SetLevel(level);
  gain_ = 0;
}

double BandNoise::TargetGain(int level) const {
  if (level <= 0) return 0;
  return std::pow(10.0, NoiseRmsDbfs(level) / 20.0) / unitRms_;
}

void BandNoise::SetLevel(int level) {
  level_ = std::clamp(level, 0, 9);
  target_ = TargetGain(level_);
  glide_ = (target_ - gain_) / (kGlideSeconds * rate_);
}

double BandNoise::Next() {
  // xorshift32: white, uniform in (-1, 1).
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  const double white = static_cast<double>(state_) / 2147483648.0 - 1.0;
  return second_.Next(first_.Next(white));
}

void BandNoise::AddTo(float* mix, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    if (gain_ != target_) {
      gain_ += glide_;
      if ((glide_ > 0 && gain_ > target_) || (glide_ < 0 && gain_ < target_) || glide_ == 0) gain_ = target_;
    }
    const double y = Next();
    mix[i] += static_cast<float>(gain_ * y);
  }
}
