// The sound card's capture side for recording the voice messages: ALSA's
// default capture device (or another), 16-bit mono. A device that does not
// record in real time (ALSA's file plugin reading a file) is paced by the
// clock, so a recording lasts as long as it was listened to.
#pragma once

#include <cstdint>
#include <string>

class RealMicrophone {
 public:
  RealMicrophone() = default;
  ~RealMicrophone();
  RealMicrophone(const RealMicrophone&) = delete;
  RealMicrophone& operator=(const RealMicrophone&) = delete;

  // False with the reason when there is nothing to record from.
  bool Open(const std::string& device, int rate, std::string* why);
  // Waits for and reads up to frames samples; the number read, or -1 with
  // the reason when the device is lost.
  long Read(std::int16_t* out, long frames, std::string* why);
  int Rate() const { return rate_; }
  void Close();

 private:
  void* pcm_ = nullptr;  // snd_pcm_t
  int rate_ = 0;
  long read_ = 0;
  std::int64_t startNs_ = 0;
};
