/*
 * Renders one keyed sine into a shared float mix, block by block. The constructor turns key-down
 * times into sample spans; AddTo walks them, moving envelope_ up or down and scaling the sine by
 * level, ramp shape and fading. Position, phase and envelope carry over between blocks, so a tone
 * may cross them. next_ only moves forward, so the spans must come in time order.
 */
#include "platform/real/keyed_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kNsPerSecond = 1e9;

std::int64_t FrameOf(MonoNs ns, int rate) { return std::llround(static_cast<double>(ns) * rate / kNsPerSecond); }

}  // namespace

// At 48000 samples a second the 5 ms ramp is 240 samples and a 600 Hz pitch steps 0.0125 cycles a
// sample. The pitch is capped at 0.45 of the rate, below the half where a sine would alias.
KeyedVoice::KeyedVoice(int sampleRate, const StationVoice& voice, MonoNs startAt, double rampMs)
    : rate_(sampleRate),
      ramp_(std::max(1, static_cast<int>(std::lround(rampMs * sampleRate / 1000.0)))),
      peak_(std::clamp(voice.level, 0.0, 1.0)),
      step_(std::min<double>(voice.hz, 0.45 * sampleRate) / sampleRate),
      fadeDepth_(voice.fadePeriod > 0 ? std::clamp(voice.fadeDepth, 0.0, 1.0) : 0.0),
      fadePeriodFrames_(static_cast<double>(voice.fadePeriod) * sampleRate / kNsPerSecond),
      fadePhaseFrames_(static_cast<double>(startAt - voice.fadeOrigin) * sampleRate / kNsPerSecond) {
  for (const auto& [down, up] : voice.keyDowns) {
    const std::int64_t a = FrameOf(down, rate_), b = FrameOf(up, rate_);
    // A span shorter than a sample still keys the tone for one.
    if (b > a) spans_.push_back({a, b});
    else spans_.push_back({a, a + 1});
  }
}

double KeyedVoice::FadeAt(std::int64_t frame) const {
  if (fadeDepth_ <= 0 || fadePeriodFrames_ <= 0) return 1.0;
  const double cycle = (fadePhaseFrames_ + static_cast<double>(frame)) / fadePeriodFrames_;
  // A fadeDepth_ of 0.6 gives 1.0 at a whole cycle and 0.4 half a cycle later.
  return 1.0 - fadeDepth_ * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * cycle));
}

void KeyedVoice::AddTo(float* mix, std::size_t frames) {
  const std::int64_t first = frame_;
  const std::int64_t last = frame_ + static_cast<std::int64_t>(frames);
  // The fading moves over seconds: a straight line across a block of a few
  // milliseconds follows it exactly enough.
  const double fadeFrom = FadeAt(first), fadeTo = FadeAt(last);
  const double fadeStep = frames > 0 ? (fadeTo - fadeFrom) / static_cast<double>(frames) : 0.0;
  for (std::int64_t f = first; f < last;) {
    while (next_ < spans_.size() && spans_[next_].second <= f) ++next_;
    const bool inSpan = !stopped_ && next_ < spans_.size() && spans_[next_].first <= f;
    if (!inSpan && envelope_ == 0) {
      // Silence up to the next key-down: nothing to add.
      const std::int64_t until = stopped_ || next_ >= spans_.size() ? last : std::min(last, spans_[next_].first);
      // The phase runs on through silence, wrapped to 0..1, as if the tone had never stopped.
      phase_ += step_ * static_cast<double>(until - f);
      phase_ -= std::floor(phase_);
      f = until;
      continue;
    }
    // A fall is cut off at the next key-down: with a ramp of 240 and a gap of 100 samples,
    // envelope_ drops from 240 to 140 and rises again from there without a jump.
    const std::int64_t edge = inSpan ? spans_[next_].second : (next_ < spans_.size() && !stopped_ ? spans_[next_].first : last);
    const std::int64_t until = std::min(last, std::max(edge, f + 1));
    for (; f < until; ++f) {
      const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * envelope_ / ramp_);
      const double gain = peak_ * shape * (fadeFrom + fadeStep * static_cast<double>(f - first));
      mix[f - first] += static_cast<float>(gain * std::sin(2 * std::numbers::pi * phase_));
      phase_ += step_;
      if (phase_ >= 1) phase_ -= 1;
      // As the sidetone: the rise starts at the key-down's sample and the
      // fall at the key-up's, so the half-way points are a key-down apart.
      if (inSpan) {
        if (envelope_ < ramp_) ++envelope_;
      } else if (--envelope_ == 0) {
        // The break skips the loop's own increment, and this sample is already mixed.
        ++f;
        break;
      }
    }
  }
  frame_ = last;
}

bool KeyedVoice::Silent() const {
  if (envelope_ > 0) return false;
  return stopped_ || next_ >= spans_.size() || spans_[next_].first > frame_;
}

bool KeyedVoice::Finished() const {
  if (envelope_ > 0) return false;
  if (stopped_) return true;
  std::size_t n = next_;
  while (n < spans_.size() && spans_[n].second <= frame_) ++n;
  return n >= spans_.size();
}

// The fall itself happens in later AddTo calls, so Finished stays false until they have brought
// envelope_ to 0.
void KeyedVoice::Stop() { stopped_ = true; }
