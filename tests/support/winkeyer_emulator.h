// A WinKeyer-compatible keyer chip for tests, written from the host
// protocol its maker publishes, on the master side of a pty whose slave
// the program opens as the chip's serial device. It answers the echo test,
// Host Open (with its version) and status requests, keeps the commands and
// letters it was sent, and keys the letters from its buffer on the real
// clock at the speed it was given (buffered speed changes at their place),
// with PTT on a lead time before the first element and off after the last.
// Each letter is echoed once it has been sent, letter space included; the
// status byte is sent whenever busy changes. Clear Buffer stops it at once.
// The key-down times it keeps are the ideal ones of its schedule, so the
// keying decodes in whole dot units.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/morse_decode.h"

class WinkeyerEmulator {
 public:
  struct Options {
    bool answers = true;  // silent: nothing is ever sent back
    int version = 23;
  };
  WinkeyerEmulator();
  explicit WinkeyerEmulator(Options options);
  ~WinkeyerEmulator();
  WinkeyerEmulator(const WinkeyerEmulator&) = delete;
  WinkeyerEmulator& operator=(const WinkeyerEmulator&) = delete;

  // The serial device the program opens.
  const std::string& Device() const { return slave_; }
  // Closes the master, as a chip pulled out: the device goes away.
  void Unplug();
  // A paddle touched while the chip sends: the buffer is dropped and the
  // status says break-in.
  void BreakIn();

  // The commands and letters received, readably: "null", "echo 85", "open",
  // "close", "mode 4", "pins 7", "weight 50", "ptt 4 0", "speed 28",
  // "status?", "clear", "bufspeed 40", "cancelspeed", "merge EF", and each
  // letter as itself.
  std::vector<std::string> Commands() const;
  // Key-down intervals and PTT on/off intervals, on the monotonic clock; a
  // PTT still on ends at kStillOn.
  static constexpr MonoNs kStillOn = INT64_MAX;
  std::vector<morse::KeyDown> Keying() const;
  std::vector<morse::KeyDown> Ptt() const;
  // The dot units of the speeds it keyed at.
  std::vector<MonoNs> Units() const;
  // The time each command arrived, in the order of Commands().
  std::vector<MonoNs> CommandTimes() const;
  // Nothing left to key and PTT off.
  bool Idle() const;

 private:
  struct Item {
    enum Kind { kLetter, kSpace, kSpeed, kCancelSpeed } kind;
    std::string letters;  // one, or two joined
    int wpm = 0;
  };
  void Run();
  void Byte(std::uint8_t b, MonoNs now);
  void Command(std::uint8_t cmd, const std::vector<std::uint8_t>& args, MonoNs now);
  void Advance(MonoNs now);
  MonoNs NextEvent() const;
  void Reply(std::uint8_t b);
  void Status();
  void Log(const std::string& what, MonoNs now);
  void Clear(MonoNs now);
  void StartNext(MonoNs now);

  Options options_;
  int master_ = -1;
  std::string slave_;
  std::thread thread_;
  std::atomic<bool> running_{true};
  mutable std::mutex mutex_;

  // Parser.
  std::vector<std::uint8_t> pending_;
  bool open_ = false;

  // Keyer.
  int baseWpm_ = 20, bufferedWpm_ = 0;
  int leadMs_ = 0, tailMs_ = 0;
  std::deque<Item> buffer_;
  bool keying_ = false;       // a letter (or space) is being sent
  std::string current_;       // its letters, for the echo
  MonoNs currentEnd_ = 0;     // its end, letter space included
  std::vector<morse::KeyDown> currentDowns_;
  bool pttOn_ = false;
  MonoNs pttOffAt_ = 0;
  bool busy_ = false, breakIn_ = false;

  // Records.
  std::vector<std::string> commands_;
  std::vector<MonoNs> commandTimes_;
  std::vector<morse::KeyDown> downs_, ptt_;
  std::vector<MonoNs> units_;
  std::atomic<bool> breakInRequested_{false};
};
