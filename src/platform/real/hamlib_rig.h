// The rig through Hamlib's C API. Every Hamlib call runs on a thread of the
// rig's own, which opens the rig, reads its frequency and mode every POLL
// milliseconds and carries out the requests queued to it; the main loop only
// copies the last reading, under a lock that is never held across a Hamlib
// call, so a slow, stalled or vanished rig never holds a key, a Morse element
// or the clock tick up. A rig that stops answering is opened again until it
// answers; one that went away while it transmitted gets the PTT release it
// missed when it is back. Hamlib's own debug output is silenced, so nothing of it is written
// over the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/platform.h"

class HamlibRig : public Rig {
 public:
  HamlibRig();
  ~HamlibRig() override;
  HamlibRig(const HamlibRig&) = delete;
  HamlibRig& operator=(const HamlibRig&) = delete;

  bool Open(const RigSettings& settings, std::string* description) override;
  // The rig's thread is asked to release PTT and close the rig; a thread
  // stuck in a call to a rig that does not answer is left to end with the
  // program after half a second, or, while the rig may be transmitting,
  // after the time its port's timeouts give the release (at most 6 s).
  void Close() override;
  bool IsOpen() const override { return worker_.joinable(); }
  RigReading Reading() override;
  std::uint64_t SetFrequency(std::int64_t hz) override;
  std::uint64_t SetPtt(bool on) override;
  std::uint64_t SendMorse(std::string_view text) override;
  std::uint64_t StopMorse() override;
  std::uint64_t SetKeyerSpeed(int wpm) override;

  struct Shared;

 private:
  std::uint64_t Queue(int kind, std::int64_t value, std::string_view text = {});

  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

// The run's view of a Hamlib mode (an rmode_t): CW, phone (SSB, AM, FM),
// other (data modes), unknown (none).
RigMode HamlibRigMode(std::uint64_t hamlibMode);
// Whether this build drives rigs through Hamlib.
bool HamlibAvailable();
