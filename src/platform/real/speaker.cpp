#include "platform/real/speaker.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/real/band_noise.h"
#include "platform/real/clip_player.h"
#include "platform/real/clock.h"
#include "platform/real/keyed_voice.h"
#include "platform/real/sound_mixer.h"
#include "platform/real/tone_generator.h"

#ifdef TAMROD_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

void SleepMs(int ms) {
  const timespec ts{0, ms * 1'000'000L};
  nanosleep(&ts, nullptr);
}

#ifdef TAMROD_HAVE_ALSA

// ALSA reports its troubles on stderr, which is the program's screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::string AlsaError(int error) { return snd_strerror(error); }
#endif

}  // namespace

bool SoundBuiltIn() {
#ifdef TAMROD_HAVE_ALSA
  return true;
#else
  return false;
#endif
}

RealSpeaker::~RealSpeaker() { Close(); }

void RealSpeaker::SetNotice(const std::string& text) {
  std::lock_guard<std::mutex> lock(noticeMutex_);
  notice_ = text;
}

std::string RealSpeaker::Notice() {
  std::lock_guard<std::mutex> lock(noticeMutex_);
  return notice_;
}

RealSpeaker::Timing RealSpeaker::LastTiming(Onset onset) const {
  const auto i = static_cast<std::size_t>(onset);
  return {toWrite_[i].load(), toPlay_[i].load(), rate_, underruns_.load()};
}

bool RealSpeaker::UseDevice(const std::string& device) {
  if (pcm_ != nullptr && device == device_) return true;
  return Open(device.c_str());
}

bool RealSpeaker::Open(const char* device) {
  Close();
  device_ = device;
  // The default device goes unnamed; another is named in every notice.
  const std::string named = device_ == "default" ? "" : " " + device_;
#ifndef TAMROD_HAVE_ALSA
  (void)named;
  SetNotice("No sound: built without ALSA");
  return false;
#else
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  // Not blocking on a device that another program holds.
  int error = snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (error < 0) {
    SetNotice("No sound device" + named + " (" + AlsaError(error) + ")");
    return false;
  }
  snd_pcm_nonblock(pcm, 0);

  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = 48000, channels = 1;
  // Small periods keep the key-down to sound delay short.
  snd_pcm_uframes_t period = rate / 500, buffer = 8 * period;
  const char* step = "format";
  error = snd_pcm_hw_params_any(pcm, hw);
  if (error >= 0) error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (error >= 0) error = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
  if (error >= 0) error = snd_pcm_hw_params_set_channels_near(pcm, hw, &channels);
  if (error >= 0) error = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
  if (error >= 0) {
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    step = "settings";
    error = snd_pcm_hw_params(pcm, hw);
  }
  if (error >= 0) error = snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (error >= 0) error = snd_pcm_sw_params_current(pcm, sw);
  // Playing starts with the first samples written, not with a full buffer.
  if (error >= 0) error = snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
  if (error >= 0) error = snd_pcm_sw_params(pcm, sw);
  if (error < 0 || rate < 8000) {
    snd_pcm_close(pcm);
    SetNotice("Sound device" + named + " refused the " + std::string(step) + " (" +
              (error < 0 ? AlsaError(error) : "rate " + std::to_string(rate)) + ")");
    return false;
  }
  pcm_ = pcm;
  rate_ = static_cast<int>(rate);
  channels_ = static_cast<int>(channels);
  devicePeriod_ = static_cast<long>(period);
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);
  bufferSize_ = static_cast<long>(buffer);
  quit_ = false;
  head_ = tail_ = 0;
  lastHz_ = 0;
  // What the thread will keep queued (see Run), until it measures more.
  latency_ = (rate / 500 + std::max<long>(2 * (rate / 500), devicePeriod_ + rate / 500) + rate / 4000) *
             kNsPerSecond / rate;
  SetNotice("");
  alive_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
#endif
}

void RealSpeaker::Close() {
  if (thread_.joinable()) {
    quit_ = true;
    wake_.fetch_add(1);
    wake_.notify_one();
    thread_.join();
  }
#ifdef TAMROD_HAVE_ALSA
  if (pcm_) snd_pcm_close(static_cast<snd_pcm_t*>(pcm_));
#endif
  pcm_ = nullptr;
  alive_ = false;
  lastHz_ = 0;
  for (Command& c : queue_) c = {};
}

void RealSpeaker::Sound(int hz) { PostTone(std::max(hz, 0)); }

void RealSpeaker::NoSound() { PostTone(0); }

void RealSpeaker::PostTone(int hz) {
  if (hz == lastHz_ || !alive_) return;
  lastHz_ = hz;
  Post(
      [hz](SoundMixer& mixer) {
        auto tone = mixer.FindAs<ToneGenerator>(kSidetoneSource);
        if (!tone) return false;
        const bool onset = hz > 0 && !tone->keyed;
        tone->Set(hz);
        return onset;
      },
      Onset::kTone);
}

MonoNs RealSpeaker::Play(std::vector<SoundClip> clips) {
  if (!alive_) return MonotonicNow();
  // Built here, so the tone thread only mixes.
  auto player = std::make_shared<ClipPlayer>(rate_, std::move(clips), kClipFadeMs);
  if (player->Finished()) return MonotonicNow();
  const MonoNs frames = player->Frames();
  const MonoNs asked = Post(
      [player](SoundMixer& mixer) {
        if (auto old = mixer.FindAs<ClipPlayer>(kPlaybackSource)) {
          old->FadeOut();
          mixer.Put(kFadingSource, old);
        }
        mixer.Put(kPlaybackSource, player);
        return true;
      },
      Onset::kPlayback);
  if (asked == 0) return MonotonicNow();
  // A thread woken late places the start a little later: one wake-up more.
  return asked + latency_.load() + (frames + rate_ / 500) * kNsPerSecond / rate_;
}

MonoNs RealSpeaker::StopPlaying() {
  const MonoNs asked = Post([](SoundMixer& mixer) {
    if (auto player = mixer.FindAs<ClipPlayer>(kPlaybackSource)) player->FadeOut();
    return false;
  });
  if (asked == 0) return MonotonicNow();
  return asked + latency_.load() + static_cast<MonoNs>(kClipFadeMs * kNsPerMs) + kNsPerMs;
}

void RealSpeaker::StartVoice(int voice, StationVoice v, MonoNs at) {
  if (!alive_ || voice < 0 || voice >= kStationVoices || v.keyDowns.empty()) return;
  // Built here, so the tone thread only mixes.
  auto source = std::make_shared<KeyedVoice>(rate_, v, at);
  PostAt(
      [voice, source](SoundMixer& mixer) {
        mixer.Put(kFirstVoiceSource + voice, source);
        return true;
      },
      at, Onset::kVoice);
}

void RealSpeaker::StopVoice(int voice) {
  if (!alive_ || voice < 0 || voice >= kStationVoices) return;
  Post([voice](SoundMixer& mixer) {
    if (auto v = mixer.FindAs<KeyedVoice>(kFirstVoiceSource + voice)) v->Stop();
    return false;
  });
}

void RealSpeaker::SetNoise(int level, int centreHz) {
  if (!alive_) return;
  // A new filter only for a new centre; the level of the one sounding glides.
  auto fresh = level > 0 ? std::make_shared<BandNoise>(rate_, level, centreHz) : nullptr;
  Post([level, centreHz, fresh](SoundMixer& mixer) {
    auto noise = mixer.FindAs<BandNoise>(kNoiseSource);
    if (noise && noise->Centre() == centreHz) {
      noise->SetLevel(level);
    } else if (fresh) {
      mixer.Put(kNoiseSource, fresh);
    } else if (noise) {
      noise->SetLevel(0);
    }
    return false;
  });
}

MonoNs RealSpeaker::Post(Change change, Onset onset) { return PostAt(std::move(change), MonotonicNow(), onset); }

MonoNs RealSpeaker::PostAt(Change change, MonoNs at, Onset onset) {
  if (!alive_) return 0;
  Command command{std::min(at, MonotonicNow()), std::move(change), onset};
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t next = (head + 1) % kQueueSize;
  // A full queue is emptied by the thread within a few milliseconds; a
  // thread that has stopped taking changes has lost the device.
  for (int tries = 0; next == tail_.load(std::memory_order_acquire); ++tries) {
    if (tries >= 50 || !alive_) return 0;
    SleepMs(1);
  }
  const MonoNs stamp = command.at;
  queue_[head] = std::move(command);
  head_.store(next, std::memory_order_release);
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
  return stamp;
}

void RealSpeaker::Run() {
#ifdef TAMROD_HAVE_ALSA
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  // Real-time priority where the system grants it keeps the tone whole under
  // load; without it the tone still works.
  sched_param priority{};
  priority.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);

  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  const long rate = rate_;
  const long pace = rate / 500;                                   // frames rendered per 2 ms wake-up
  const long reserve = std::max(2 * pace, devicePeriod_ + pace);  // still queued when the thread wakes
  // A change sounds a fixed time after it was asked for: what is queued
  // after a write, whatever a sound server holds beyond the buffer (the most
  // seen since the device started), and a little slack for the moment the
  // change was taken.
  const long margin = rate / 4000;
  long downstream = 0;
  const MonoNs paceNs = pace * kNsPerSecond / rate;
  const long holdFrames = 3 * rate;  // silence before the device is stopped

  SoundMixer mixer(rate_);
  mixer.Put(kSidetoneSource, std::make_shared<ToneGenerator>(rate_));
  std::vector<std::int16_t> mono(pace + reserve), frames((pace + reserve) * channels_);
  std::deque<Command> pending;
  bool running = false, paced = true, firstWrite = false;
  long written = 0, silentFrames = 0;
  MonoNs start = 0, deadline = 0;

  while (!quit_) {
    if (!running) {
      const std::uint32_t seen = wake_.load(std::memory_order_acquire);
      if (tail_.load() == head_.load() && !quit_) {
        wake_.wait(seen, std::memory_order_acquire);
        continue;
      }
      if (quit_) break;
      if (const int e = snd_pcm_prepare(pcm); e < 0) {
        SetNotice("Sound device lost (" + AlsaError(e) + ")");
        alive_ = false;
        return;
      }
      running = true;
      firstWrite = true;
      paced = true;
      written = silentFrames = downstream = 0;
      start = deadline = MonotonicNow();
    }

    const MonoNs now = MonotonicNow();
    for (std::size_t t = tail_.load(std::memory_order_acquire); t != head_.load(std::memory_order_acquire);
         t = (t + 1) % kQueueSize) {
      pending.push_back(std::move(queue_[t]));
      queue_[t] = {};
      tail_.store((t + 1) % kQueueSize, std::memory_order_release);
    }

    // What waits in the buffer decides how much to write; what waits before
    // the loudspeaker (a sound server may hold more beyond the buffer) says
    // when the next frame plays. A device that does not play in real time
    // (a file) is paced by the clock instead.
    long buffered = 0, queued = 0;
    if (paced) {
      const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
      if (avail >= 0) buffered = std::max<long>(0, bufferSize_ - avail);
      snd_pcm_sframes_t delay = 0;
      queued = snd_pcm_delay(pcm, &delay) == 0 ? std::max<long>(buffered, delay) : buffered;
      downstream = std::max(downstream, queued - buffered);
    } else {
      // A thread that was held up (a busy machine or disk) writes the time
      // it missed, so the file keeps the clock's lengths; only after a long
      // stall is that time given up.
      buffered = queued = written - static_cast<long>((now - start) * rate / kNsPerSecond);
      if (queued < 0) ++underruns_;
      if (queued < -rate) {
        start = now - written * kNsPerSecond / rate;
        buffered = queued = 0;
      }
    }
    const MonoNs latencyNs = (pace + reserve + margin + downstream) * kNsPerSecond / rate;
    latency_.store(latencyNs, std::memory_order_relaxed);

    const long n = pace + reserve - buffered;
    if (n > static_cast<long>(mono.size())) {
      mono.resize(n);
      frames.resize(n * channels_);
    }
    if (n > 0) {
      const MonoNs blockStart = now + queued * kNsPerSecond / rate;
      long done = 0;
      std::array<MonoNs, 4> onsetAsked{-1, -1, -1, -1}, onsetPlays{};
      while (!pending.empty()) {
        Command& c = pending.front();
        long at = std::lround(static_cast<double>(c.at + latencyNs - blockStart) * rate / kNsPerSecond);
        if (at >= n) break;
        at = std::max(at, done);
        mixer.Render(mono.data() + done, at - done);
        done = at;
        if (c.change && c.change(mixer) && c.onset != Onset::kNone) {
          const auto k = static_cast<std::size_t>(c.onset);
          onsetAsked[k] = c.at;
          onsetPlays[k] = blockStart + at * kNsPerSecond / rate;
        }
        pending.pop_front();
      }
      mixer.Render(mono.data() + done, n - done);
      for (long i = 0; i < n; ++i)
        for (int ch = 0; ch < channels_; ++ch) frames[i * channels_ + ch] = mono[i];

      long offset = 0;
      while (offset < n) {
        snd_pcm_sframes_t r = snd_pcm_writei(pcm, frames.data() + offset * channels_, n - offset);
        if (r == -EAGAIN) continue;
        if (r < 0) {
          if (r == -EPIPE) ++underruns_;
          r = snd_pcm_recover(pcm, static_cast<int>(r), 1);
          if (r < 0) {
            SetNotice("Sound device lost (" + AlsaError(static_cast<int>(r)) + ")");
            alive_ = false;
            return;
          }
          continue;
        }
        offset += r;
      }
      written += n;
      for (std::size_t k = 0; k < onsetAsked.size(); ++k) {
        if (onsetAsked[k] < 0) continue;
        toWrite_[k] = MonotonicNow() - onsetAsked[k];
        toPlay_[k] = onsetPlays[k] - onsetAsked[k];
      }
      if (firstWrite) {
        // A device that plays in real time still holds what was just written.
        snd_pcm_sframes_t delay = 0;
        paced = snd_pcm_delay(pcm, &delay) == 0 && delay >= n / 2;
        firstWrite = false;
      }
      silentFrames = mixer.Silent() ? silentFrames + n : 0;
    }

    if (mixer.Silent() && pending.empty() && silentFrames >= holdFrames) {
      snd_pcm_drop(pcm);
      running = false;
      continue;
    }
    deadline += paceNs;
    if (deadline < now) deadline = now + paceNs;
    SleepToMonotonic(deadline);
  }
  if (running) snd_pcm_drain(pcm);
#endif
}
