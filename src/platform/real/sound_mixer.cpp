#include "platform/real/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest positive sample an int16 holds, as a fraction of full scale
// (the most negative is -1).
constexpr float kCeiling = 32767.0f / 32768.0f;
// After a peak the gain comes back to 1 with this time constant.
constexpr double kReleaseSeconds = 0.05;

}  // namespace

SoundMixer::SoundMixer(int sampleRate)
    : rate_(sampleRate), release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {}

void SoundMixer::Put(int key, std::shared_ptr<SoundSource> source) {
  for (auto& [k, s] : sources_) {
    if (k == key) {
      s = std::move(source);
      return;
    }
  }
  sources_.emplace_back(key, std::move(source));
}

std::shared_ptr<SoundSource> SoundMixer::Find(int key) const {
  for (const auto& [k, s] : sources_)
    if (k == key) return s;
  return nullptr;
}

void SoundMixer::Remove(int key) {
  std::erase_if(sources_, [key](const auto& entry) { return entry.first == key; });
}

void SoundMixer::Render(std::int16_t* out, std::size_t frames) {
  mix_.assign(frames, 0.0f);
  for (const auto& [key, source] : sources_)
    if (source) source->AddTo(mix_.data(), frames);
  std::erase_if(sources_, [](const auto& entry) { return !entry.second || entry.second->Finished(); });

  for (std::size_t i = 0; i < frames; ++i) {
    float y = mix_[i] * gain_;
    if (y > kCeiling || y < -1.0f) {
      // The gain drops at once to what keeps this sample at full scale.
      const float limit = y > 0 ? kCeiling : 1.0f;
      gain_ = limit / std::abs(mix_[i]);
      y = std::copysign(limit, y);
    } else if (gain_ < 1.0f) {
      gain_ = std::min(1.0f, gain_ + (1.0f - gain_) * release_ + 1e-7f);
    }
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(y * 32768.0f), -32768L, 32767L));
  }
}

bool SoundMixer::Silent() const {
  if (gain_ < 1.0f) return false;
  for (const auto& [key, source] : sources_)
    if (source && !source->Silent()) return false;
  return true;
}
