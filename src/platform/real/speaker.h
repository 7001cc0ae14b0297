// The sidetone on the sound card: ALSA's default device, fed by a thread of
// its own that renders the tone generator in steps of 2 ms and keeps only a
// few milliseconds queued. Sound and NoSound only stamp the change with the
// monotonic time and hand it over through a lock-free queue; the thread
// places each change at the sample that plays a fixed latency after it was
// asked for, so element lengths come out exact and the delay stays constant.
// After a few seconds of silence the thread stops the device and sleeps
// until the next tone. No sound device means silence with a notice.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"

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
  // Empty while the sound works; else one line saying why it is silent.
  std::string Notice() override;

  // Timing of the last key-down: from the Sound call to its first sample
  // written to the device, and to that sample being played.
  struct Timing {
    MonoNs toWrite = 0;
    MonoNs toPlay = 0;
    int rate = 0;
    long underruns = 0;
  };
  Timing LastTiming() const;

 private:
  struct Change {
    MonoNs at;
    int hz;
  };
  void Post(int hz);
  void Run();
  void SetNotice(const std::string& text);

  void* pcm_ = nullptr;  // snd_pcm_t
  int rate_ = 48000;
  int channels_ = 1;
  long devicePeriod_ = 0;
  long bufferSize_ = 0;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint32_t> wake_{0};

  // Single producer (the program), single consumer (the tone thread).
  static constexpr std::size_t kQueueSize = 64;
  std::array<Change, kQueueSize> queue_{};
  std::atomic<std::size_t> head_{0}, tail_{0};
  // The last change when the queue was full, applied after what is queued.
  std::atomic<bool> overflow_{false};
  std::atomic<int> overflowHz_{0};
  int lastHz_ = 0;  // producer side: the tone asked for last

  std::atomic<MonoNs> toWrite_{0}, toPlay_{0};
  std::atomic<long> underruns_{0};

  mutable std::mutex noticeMutex_;
  std::string notice_;
};
