/*
 * Makes samples one at a time: Set changes only the key state and the pitch aimed at, while Next
 * moves envelope, phase and glide on by one sample. Render and AddTo draw on that same state, so a
 * sample taken by one is gone for the other.
 */
#include "platform/real/tone_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ToneGenerator::ToneGenerator(int rate, double rampMs, double amplitude)
    : sampleRate(rate),
      rampSamples(std::max(1, static_cast<int>(std::lround(rampMs * rate / 1000.0)))),
      peak(amplitude * 32767.0) {}

void ToneGenerator::Set(int newHz) {
  if (newHz <= 0) {
    keyed = false;
    return;
  }
  // Keep clear of the Nyquist limit of the device's rate.
  const double pitch = std::min<double>(newHz, 0.45 * sampleRate);
  keyed = true;
  if (envelopeStep == 0) {
    // From silence the tone starts at a zero crossing on its own pitch.
    hz = targetHz = pitch;
    phase = 0;
    glidePerSample = 0;
  } else if (pitch != targetHz) {
    targetHz = pitch;
    // At 48000 Hz a 5 ms ramp is 240 samples, so a change from 600 to 840 Hz adds 1 Hz per sample.
    glidePerSample = (targetHz - hz) / rampSamples;
  }
}

double ToneGenerator::Next() {
  if (envelopeStep == 0 && !keyed) return 0;
  const double envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * envelopeStep / rampSamples);
  const double value = peak * envelope * std::sin(2 * std::numbers::pi * phase);
  phase += hz / sampleRate;
  phase -= std::floor(phase);
  if (glidePerSample != 0) {
    hz += glidePerSample;
    if ((glidePerSample > 0 && hz >= targetHz) || (glidePerSample < 0 && hz <= targetHz)) {
      hz = targetHz;
      glidePerSample = 0;
    }
  }
  if (keyed && envelopeStep < rampSamples) ++envelopeStep;
  // The fall runs back from wherever the envelope stands, so a key-up halfway through the rise
  // makes no jump.
  if (!keyed && envelopeStep > 0) --envelopeStep;
  return value;
}

void ToneGenerator::Render(std::int16_t* out, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>(std::lround(Next()));
}

void ToneGenerator::AddTo(float* mix, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) mix[i] += static_cast<float>(std::lround(Next()) / 32768.0);
}
