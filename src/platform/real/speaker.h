// The program's sound on the sound card: ALSA's default device, one stream
// fed by a thread of its own that renders the sound mixer in steps of 2 ms
// and keeps only a few milliseconds queued. The mixer's sources are the
// sidetone and the recording being played (and what else is put beside
// them). Sound, NoSound, Play and StopPlaying only stamp the change with the
// monotonic time and hand it over through a queue; the thread carries each
// change out at the sample that plays a fixed latency after it was asked
// for, so element lengths come out exact and the delay stays constant.
// After a few seconds of silence the thread stops the device and sleeps
// until the next sound. No sound device means silence with a notice.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"

class SoundMixer;

// False in a build without ALSA: the sidetone is then always silent.
bool SoundBuiltIn();

class RealSpeaker : public Speaker {
 public:
  RealSpeaker() = default;
  ~RealSpeaker() override;
  RealSpeaker(const RealSpeaker&) = delete;
  RealSpeaker& operator=(const RealSpeaker&) = delete;

  // Opens the device and starts the thread; false when there is no sound,
  // with the reason in Notice().
  bool Open(const char* device = "default");
  // Stops the thread and gives the device back. Safe to repeat.
  void Close();

  void Sound(int hz) override;
  void NoSound() override;
  MonoNs Play(std::vector<SoundClip> clips) override;
  MonoNs StopPlaying() override;
  void StartVoice(int voice, StationVoice v, MonoNs at) override;
  void StopVoice(int voice) override;
  void SetNoise(int level, int centreHz) override;
  // Empty while the sound works; else one line saying why it is silent.
  std::string Notice() override;
  // Opens the device unless it is the one already sounding.
  bool UseDevice(const std::string& device) override;
  std::string Device() override { return device_; }
  bool BuiltWithSound() override { return SoundBuiltIn(); }

  // The keys of the mixer's sources: the sidetone, the recording played and
  // one that fades out while another starts; further sources take keys
  // from kFirstFreeSource on.
  static constexpr int kSidetoneSource = 0, kPlaybackSource = 1, kFadingSource = 2, kFirstFreeSource = 16;
  // The trainer's: the band noise, and its stations' voices from
  // kFirstVoiceSource on (one key per voice number).
  static constexpr int kNoiseSource = kFirstFreeSource, kFirstVoiceSource = kFirstFreeSource + 1;
  // Which delay a change's onset is measured into.
  enum class Onset { kNone, kTone, kPlayback, kVoice };
  // A change of the mix, carried out by the tone thread at the sample that
  // plays the fixed latency after the moment it was asked for. It returns
  // true when it started a sound whose delay is to be measured.
  using Change = std::function<bool(SoundMixer&)>;
  // Hands a change to the tone thread, stamped with the time now, which it
  // returns (nothing is done, and 0 returned, while there is no sound). The
  // way new sources join the stream.
  MonoNs Post(Change change, Onset onset = Onset::kNone);
  // The same for a change meant for the moment `at` (a moment ago, say,
  // when the caller woke a little late for it).
  MonoNs PostAt(Change change, MonoNs at, Onset onset = Onset::kNone);
  // The time from a change being asked for to its first sample playing, as
  // the thread places it now; the device's rate.
  MonoNs Latency() const { return latency_.load(); }
  int Rate() const { return rate_; }

  // Timing of the last onset of a kind: from the call to its first sample
  // written to the device, and to that sample being played.
  struct Timing {
    MonoNs toWrite = 0;
    MonoNs toPlay = 0;
    int rate = 0;
    long underruns = 0;
  };
  // The sidetone's key-downs.
  Timing LastTiming() const { return LastTiming(Onset::kTone); }
  Timing LastTiming(Onset onset) const;

 private:
  struct Command {
    MonoNs at = 0;
    Change change;
    Onset onset = Onset::kNone;
  };
  void PostTone(int hz);
  void Run();
  void SetNotice(const std::string& text);

  void* pcm_ = nullptr;  // snd_pcm_t
  std::string device_ = "default";
  int rate_ = 48000;
  int channels_ = 1;
  long devicePeriod_ = 0;
  long bufferSize_ = 0;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint32_t> wake_{0};

  // Single producer (the program), single consumer (the tone thread).
  static constexpr std::size_t kQueueSize = 256;
  std::array<Command, kQueueSize> queue_{};
  std::atomic<std::size_t> head_{0}, tail_{0};
  std::atomic<bool> alive_{false};  // the thread takes changes
  int lastHz_ = 0;  // producer side: the tone asked for last

  std::atomic<MonoNs> latency_{0};
  std::array<std::atomic<MonoNs>, 4> toWrite_{}, toPlay_{};
  std::atomic<long> underruns_{0};

  mutable std::mutex noticeMutex_;
  std::string notice_;
};
