// The one sound stream of the program, mixed from sources that each add
// their samples into it: the sidetone's tone generator, recordings being
// played, and whatever else sounds beside them (the trainer's stations and
// noise). The sum is turned down where it would pass full scale, so the
// stream never clips and never wraps; below full scale every sample comes
// out exactly as the sources made it. Pure: no device, no thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One source of the mix. AddTo is called from the tone thread only.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Adds the next frames samples (mono, full scale +-1.0) into mix.
  virtual void AddTo(float* mix, std::size_t frames) = 0;
  // Makes no sound now (the stream may be let go when every source is).
  virtual bool Silent() const = 0;
  // Will make no sound again: the mixer drops it.
  virtual bool Finished() const { return false; }
};

class SoundMixer {
 public:
  explicit SoundMixer(int sampleRate);

  int Rate() const { return rate_; }
  // The source under a key (the sidetone, the recording played, a station
  // of the trainer...); a source put under a key that is taken replaces the
  // one there.
  void Put(int key, std::shared_ptr<SoundSource> source);
  // The source under the key, or null.
  std::shared_ptr<SoundSource> Find(int key) const;
  template <class T>
  std::shared_ptr<T> FindAs(int key) const {
    return std::dynamic_pointer_cast<T>(Find(key));
  }
  void Remove(int key);
  std::size_t Count() const { return sources_.size(); }

  // Mixes the sources into frames mono samples and drops the finished ones.
  void Render(std::int16_t* out, std::size_t frames);
  // Every source is silent and the limiter has let go.
  bool Silent() const;
  // The gain the limiter applies now (1 when the sum stays below full scale).
  float Gain() const { return gain_; }

 private:
  int rate_;
  std::vector<std::pair<int, std::shared_ptr<SoundSource>>> sources_;
  std::vector<float> mix_;
  float gain_ = 1.0f;
  float release_;  // the share of the way back to 1 the gain goes per sample
};
