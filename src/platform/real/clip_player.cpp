#include "platform/real/clip_player.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace {

// Zero crossings of the sinc on each side at the full cut-off, and the
// Kaiser window's shape: together some 90 dB of stop band.
constexpr int kZeroCrossings = 32;
constexpr double kKaiserBeta = 8.0;
constexpr int kPhases = 256;
// The pass band ends a little below the Nyquist limit, which leaves the
// window room to fall before it.
constexpr double kPassBand = 0.95;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

std::shared_ptr<const ResampleKernel> SharedKernel(int fromRate, int toRate) {
  static std::mutex mutex;
  static std::map<std::pair<int, int>, std::shared_ptr<const ResampleKernel>> kernels;
  std::lock_guard<std::mutex> lock(mutex);
  auto& kernel = kernels[{fromRate, toRate}];
  if (!kernel) kernel = std::make_shared<const ResampleKernel>(fromRate, toRate);
  return kernel;
}

// Raised-cosine rise over fade frames: 0 at j = 0, 1 from j = fade on.
float Rise(std::int64_t j, int fade) {
  if (j >= fade) return 1.0f;
  return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(j) / fade));
}

}  // namespace

ResampleKernel::ResampleKernel(int from, int to) : fromRate(from), toRate(to), phases(kPhases) {
  const double cutoff = kPassBand * std::min(1.0, static_cast<double>(to) / from);  // of the input's Nyquist
  halfTaps = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
  const int size = 2 * halfTaps * phases + 2;
  table.resize(static_cast<std::size_t>(size));
  const double norm = BesselI0(kKaiserBeta);
  for (int m = 0; m < size; ++m) {
    const double d = static_cast<double>(m) / phases - halfTaps;
    const double x = d / halfTaps;
    if (std::abs(x) >= 1) {
      table[static_cast<std::size_t>(m)] = 0;
      continue;
    }
    const double arg = std::numbers::pi * cutoff * d;
    const double sinc = d == 0 ? 1.0 : std::sin(arg) / arg;
    table[static_cast<std::size_t>(m)] =
        static_cast<float>(cutoff * sinc * BesselI0(kKaiserBeta * std::sqrt(1 - x * x)) / norm);
  }
}

float ResampleKernel::At(const std::int16_t* x, std::int64_t n, std::int64_t index, double frac) const {
  // Tap k sits at the distance d = index + frac - k; its table position is
  // (d + halfTaps) * phases, whose fraction is the same for every tap.
  const double scaled = frac * phases;
  const int whole = static_cast<int>(scaled);
  const float f = static_cast<float>(scaled - whole);
  const std::int64_t first = std::max<std::int64_t>(index - halfTaps + 1, 0);
  const std::int64_t last = std::min<std::int64_t>(index + halfTaps, n - 1);
  float sum = 0;
  for (std::int64_t k = first; k <= last; ++k) {
    const std::size_t m = static_cast<std::size_t>(whole + (index - k + halfTaps) * phases);
    sum += static_cast<float>(x[k]) * (table[m] + f * (table[m + 1] - table[m]));
  }
  return sum;
}

ClipPlayer::ClipPlayer(int rate, std::vector<SoundClip> clips, double fadeMs)
    : rate_(rate), fadeFrames_(std::max(1, static_cast<int>(std::lround(fadeMs * rate / 1000.0)))) {
  for (SoundClip& clip : clips) {
    if (clip.rate <= 0 || clip.samples.empty()) continue;
    Piece p;
    p.frames = Frames(rate, {clip});
    if (clip.rate != rate) p.kernel = SharedKernel(clip.rate, rate);
    p.clip = std::move(clip);
    total_ += p.frames;
    pieces_.push_back(std::move(p));
  }
  done_ = pieces_.empty();
}

std::int64_t ClipPlayer::Frames(int rate, const std::vector<SoundClip>& clips) {
  std::int64_t total = 0;
  for (const SoundClip& c : clips) {
    if (c.rate <= 0) continue;
    const auto n = static_cast<std::int64_t>(c.samples.size());
    total += c.rate == rate ? n : (n * rate + c.rate - 1) / c.rate;
  }
  return total;
}

float ClipPlayer::Sample(const Piece& p, std::int64_t j) const {
  const std::vector<std::int16_t>& x = p.clip.samples;
  float value;
  if (!p.kernel) {
    value = static_cast<float>(x[static_cast<std::size_t>(j)]);
  } else {
    // The position in the recording, kept exact as a fraction of the rates.
    const std::int64_t num = j * p.clip.rate;
    value = p.kernel->At(x.data(), static_cast<std::int64_t>(x.size()), num / rate_,
                         static_cast<double>(num % rate_) / rate_);
  }
  const float envelope = Rise(j, fadeFrames_) * Rise(p.frames - 1 - j, fadeFrames_);
  return value * envelope / 32768.0f;
}

void ClipPlayer::AddTo(float* mix, std::size_t frames) {
  for (std::size_t i = 0; i < frames && !done_; ++i) {
    const Piece& p = pieces_[piece_];
    float v = Sample(p, at_);
    if (stopStep_ >= 0) {
      v *= 1.0f - Rise(stopStep_, fadeFrames_);
      if (++stopStep_ >= fadeFrames_) done_ = true;
    }
    mix[i] += v;
    if (++at_ >= p.frames) {
      at_ = 0;
      if (++piece_ >= pieces_.size()) done_ = true;
    }
  }
}

void ClipPlayer::FadeOut() {
  if (stopStep_ < 0) stopStep_ = 0;
}
