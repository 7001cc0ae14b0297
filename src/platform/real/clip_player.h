// A source of the mix that plays recordings one after the other, each
// resampled from its own rate to the stream's and faded in and out over a
// few milliseconds so that neither end clicks; between the fades the
// samples are the recording's, unchanged when the rates are equal. FadeOut
// ends the playing early, with the same fade. Pure: no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/real/sound_mixer.h"

// The fade at each end of a recording and after a stop, in milliseconds.
inline constexpr double kClipFadeMs = 5.0;

// A band-limited interpolation from one rate to another: a windowed sinc
// whose cut-off lies below the lower of the two Nyquist limits, kept as a
// table of fractional phases. Built once per pair of rates.
struct ResampleKernel {
  ResampleKernel(int fromRate, int toRate);
  // The interpolated value of x (samples 0..n-1, zero outside) at the
  // position index + frac (0 <= frac < 1).
  float At(const std::int16_t* x, std::int64_t n, std::int64_t index, double frac) const;

  int fromRate, toRate;
  int halfTaps;                 // taps on each side of the position
  int phases;                   // table entries per input sample
  std::vector<float> table;     // h(d) for d = -halfTaps .. halfTaps
};

class ClipPlayer : public SoundSource {
 public:
  ClipPlayer(int rate, std::vector<SoundClip> clips, double fadeMs = kClipFadeMs);

  void AddTo(float* mix, std::size_t frames) override;
  bool Silent() const override { return done_; }
  bool Finished() const override { return done_; }
  // Fades out from the next sample on and then ends.
  void FadeOut();

  // The frames the clips take at the rate, each resampled.
  static std::int64_t Frames(int rate, const std::vector<SoundClip>& clips);
  std::int64_t Frames() const { return total_; }

 private:
  struct Piece {
    SoundClip clip;
    std::int64_t frames;  // at the stream's rate
    std::shared_ptr<const ResampleKernel> kernel;  // none when the rates are equal
  };
  float Sample(const Piece& p, std::int64_t j) const;

  int rate_;
  int fadeFrames_;
  std::vector<Piece> pieces_;
  std::int64_t total_ = 0;
  std::size_t piece_ = 0;   // the piece playing
  std::int64_t at_ = 0;     // its next frame
  int stopStep_ = -1;       // frames of the fade-out done, -1 before it
  bool done_ = false;
};
