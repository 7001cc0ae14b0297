/*
 * Plays the keyer chip on a thread of its own, which polls the pty master and feeds what it reads
 * through Byte, which gathers whole commands, to Command, which logs them and queues letters and
 * speed changes. Advance then works through the queue against the monotonic clock: StartNext lays
 * out all key-downs of one item ahead of time, and once its end has passed they are moved to the
 * record and the letters echoed. The private steps run on that thread, those that change state
 * with mutex_ held, and the public readers take the same mutex and return copies. BreakIn only
 * raises a flag for the thread.
 */
#include "support/winkeyer_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

MonoNs Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<MonoNs>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A dot in nanoseconds: 20 wpm gives 60 ms. The lower bound of 1 keeps a zero speed from dividing
// by zero.
MonoNs UnitOf(int wpm) { return 1'200'000'000LL / std::max(wpm, 1); }

// International Morse Code, the chip's own table.
std::string PatternOf(char c) {
  static const char* const kLetters[] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                                         ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                                         "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
  static const char* const kDigits[] = {"-----", ".----", "..---", "...--", "....-",
                                        ".....", "-....", "--...", "---..", "----."};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '/') return "-..-.";
  if (c == '?') return "..--..";
  // An unknown character has no elements, so it keys nothing but still takes up time and is
  // echoed.
  return "";
}

// Parameter bytes of each command below 0x20 (admin commands apart).
int Arguments(std::uint8_t cmd) {
  // A wrong count here would put the parser out of step: a parameter would be taken for the next
  // command, or a command for a parameter.
  switch (cmd) {
    case 0x01: case 0x02: case 0x03: case 0x06: case 0x09: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
    case 0x10: case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
    case 0x1C: case 0x1D:
      return 1;
    case 0x04: case 0x1B: return 2;
    case 0x05: return 3;
    case 0x0F: return 15;
    default: return 0;
  }
}

}  // namespace

WinkeyerEmulator::WinkeyerEmulator() : WinkeyerEmulator(Options{}) {}

WinkeyerEmulator::WinkeyerEmulator(Options options) : options_(options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // On failure the device name stays empty and no thread starts; the destructor copes with both.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  slave_ = ptsname(master_);
  // Raw on the chip's side too, so that no byte is changed on the way.
  termios t{};
  if (tcgetattr(master_, &t) == 0) {
    // With the terminal's echo left on, replies written to the master would come back to it and be
    // parsed as commands.
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
  }
  thread_ = std::thread([this] { Run(); });
}

WinkeyerEmulator::~WinkeyerEmulator() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
}

void WinkeyerEmulator::Unplug() {
  running_ = false;
  // The thread must be gone before the descriptor it polls is closed. It looks at running_ at
  // least about every 20 ms, so the join is short.
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
  // Keeps the destructor from closing the same number a second time.
  master_ = -1;
}

void WinkeyerEmulator::BreakIn() { breakInRequested_ = true; }

std::vector<std::string> WinkeyerEmulator::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::vector<MonoNs> WinkeyerEmulator::CommandTimes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commandTimes_;
}

std::vector<morse::KeyDown> WinkeyerEmulator::Keying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<morse::KeyDown> out = downs_;
  // The letter in progress is included with its whole schedule, so the last key-downs may still
  // lie in the future.
  out.insert(out.end(), currentDowns_.begin(), currentDowns_.end());
  return out;
}

std::vector<morse::KeyDown> WinkeyerEmulator::Ptt() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<morse::KeyDown> out = ptt_;
  // Only the copy is changed. The list can't be empty here, as StartNext adds an interval before
  // it sets pttOn_.
  if (pttOn_) out.back().end = kStillOn;
  return out;
}

std::vector<MonoNs> WinkeyerEmulator::Units() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_;
}

bool WinkeyerEmulator::Idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !keying_ && buffer_.empty() && !pttOn_;
}

void WinkeyerEmulator::Log(const std::string& what, MonoNs now) {
  // Both lists grow together, so an index means the same command in each.
  commands_.push_back(what);
  commandTimes_.push_back(now);
}

void WinkeyerEmulator::Reply(std::uint8_t b) {
  if (!options_.answers || master_ < 0) return;
  [[maybe_unused]] const ssize_t n = write(master_, &b, 1);
}

// 0xC0 when idle, 0xC4 when busy, 0xC6 when busy with break-in.
void WinkeyerEmulator::Status() { Reply(static_cast<std::uint8_t>(0xC0 | (busy_ ? 0x04 : 0) | (breakIn_ ? 0x02 : 0))); }

void WinkeyerEmulator::Run() {
  while (running_) {
    const MonoNs now = Now();
    // Read without the lock, since this thread alone writes these fields.
    const MonoNs next = NextEvent();
    int timeoutMs = 20;
    // An event already past gives 0, and the cap of 20 ms lets a stop or a break-in be noticed
    // while nothing is due.
    if (next != 0) timeoutMs = static_cast<int>(std::clamp<MonoNs>((next - now) / 1'000'000, 0, 20));
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
      std::uint8_t buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      // Taken after the wait, so readers aren't held up by it, and released before the lock below,
      // as the mutex can't be taken twice.
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) Byte(buf[i], Now());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (breakInRequested_.exchange(false)) {
      // The paddle takes over: the buffer is dropped and the chip says so
      // while the paddle keys, then idle.
      busy_ = false;  // no word of the host's letters stopping first
      Clear(Now());
      busy_ = breakIn_ = true;
      Status();
      busy_ = breakIn_ = false;
      Status();
    }
    Advance(Now());
  }
}

void WinkeyerEmulator::Byte(std::uint8_t b, MonoNs now) {
  // What is incomplete stays in pending_ across reads. For 00 04 55 (hex) the need is 2, then 3
  // once the 04 is seen, and the third byte completes "echo 85".
  pending_.push_back(b);
  const std::uint8_t cmd = pending_[0];
  std::size_t need = 1;
  if (cmd == 0x00) {
    need = 2;
    if (pending_.size() >= 2 && pending_[1] == 0x04) need = 3;
  } else if (cmd < 0x20) {
    need = 1 + static_cast<std::size_t>(Arguments(cmd));
  }
  // Command relies on this when it indexes its parameters without checking their number.
  if (pending_.size() < need) return;
  const std::vector<std::uint8_t> args(pending_.begin() + 1, pending_.end());
  pending_.clear();
  Command(cmd, args, now);
}

void WinkeyerEmulator::Command(std::uint8_t cmd, const std::vector<std::uint8_t>& a, MonoNs now) {
  if (cmd == 0x00) {
    switch (a[0]) {
      case 0x02:
        Log("open", now);
        open_ = true;
        Reply(static_cast<std::uint8_t>(options_.version));
        break;
      case 0x03:
        Log("close", now);
        open_ = false;
        // Drops the queue and the buffered speed; the base speed and the PTT times outlast a
        // close.
        Clear(now);
        break;
      case 0x04:
        Log("echo " + std::to_string(a[1]), now);
        Reply(a[1]);
        break;
      default: Log("admin " + std::to_string(a[0]), now); break;
    }
    return;
  }
  if (cmd == 0x13) {
    Log("null", now);
    return;
  }
  // The chip takes nothing else before the host has opened it.
  if (!open_) {
    Log("refused " + std::to_string(cmd), now);
    return;
  }
  switch (cmd) {
    case 0x02:
      Log("speed " + std::to_string(a[0]), now);
      // Zero is logged but changes nothing. A new speed counts from the next item started, and a
      // buffered speed goes before it.
      if (a[0] != 0) baseWpm_ = a[0];
      break;
    case 0x03: Log("weight " + std::to_string(a[0]), now); break;
    case 0x04:
      Log("ptt " + std::to_string(a[0]) + " " + std::to_string(a[1]), now);
      // The parameters count tens of milliseconds: "ptt 4 0" is a lead of 40 ms and no tail.
      leadMs_ = 10 * a[0];
      tailMs_ = 10 * a[1];
      break;
    case 0x09: Log("pins " + std::to_string(a[0]), now); break;
    case 0x0A:
      Log("clear", now);
      Clear(now);
      break;
    case 0x0E: Log("mode " + std::to_string(a[0]), now); break;
    case 0x15:
      Log("status?", now);
      Status();
      break;
    case 0x1B:
      Log(std::string("merge ") + static_cast<char>(a[0]) + static_cast<char>(a[1]), now);
      // One item for both letters, so that StartNext leaves no letter space between them.
      buffer_.push_back({Item::kLetter, {static_cast<char>(a[0]), static_cast<char>(a[1])}, 0});
      break;
    case 0x1C:
      Log("bufspeed " + std::to_string(a[0]), now);
      buffer_.push_back({Item::kSpeed, "", a[0]});
      break;
    case 0x1E:
      Log("cancelspeed", now);
      buffer_.push_back({Item::kCancelSpeed, "", 0});
      break;
    default:
      if (cmd >= 0x20) {
        const char c = static_cast<char>(cmd);
        Log(std::string(1, c), now);
        buffer_.push_back({c == ' ' ? Item::kSpace : Item::kLetter, std::string(1, c), 0});
      } else {
        Log("command " + std::to_string(cmd), now);
      }
      break;
  }
}

// Drops the buffer and stops keying at once.
void WinkeyerEmulator::Clear(MonoNs now) {
  buffer_.clear();
  bufferedWpm_ = 0;
  if (keying_) {
    std::vector<morse::KeyDown> kept;
    for (morse::KeyDown d : currentDowns_) {
      // The schedule runs ahead of the clock: elements not yet begun are dropped and one under way
      // is cut. A dash from 120 to 300 ms cleared at 150 is kept as 120 to 150.
      if (d.start >= now) break;
      d.end = std::min(d.end, now);
      kept.push_back(d);
    }
    downs_.insert(downs_.end(), kept.begin(), kept.end());
    currentDowns_.clear();
    keying_ = false;
  }
  if (pttOn_) {
    ptt_.back().end = now;
    pttOn_ = false;
  }
  // A chip that wasn't busy sends no status on a clear.
  if (busy_) {
    busy_ = false;
    Status();
  }
}

MonoNs WinkeyerEmulator::NextEvent() const {
  if (keying_) return currentEnd_;
  if (pttOn_) return pttOffAt_;
  return 0;
}

// Takes the next letter or space from the buffer, the buffered speed
// changes before it applied.
void WinkeyerEmulator::StartNext(MonoNs now) {
  while (!buffer_.empty() && (buffer_.front().kind == Item::kSpeed || buffer_.front().kind == Item::kCancelSpeed)) {
    // A buffered speed of 0 works as a cancel: the base speed applies again.
    bufferedWpm_ = buffer_.front().kind == Item::kSpeed ? buffer_.front().wpm : 0;
    buffer_.pop_front();
  }
  if (buffer_.empty()) return;
  const Item item = buffer_.front();
  buffer_.pop_front();
  const int wpm = bufferedWpm_ != 0 ? bufferedWpm_ : baseWpm_;
  const MonoNs unit = UnitOf(wpm);
  if (std::find(units_.begin(), units_.end(), unit) == units_.end()) units_.push_back(unit);
  MonoNs t = now;
  if (!pttOn_) {
    ptt_.push_back({now, now});
    pttOn_ = true;
    // The lead is given only when PTT has just come on; letters that follow with it on start at
    // once.
    t = now + leadMs_ * 1'000'000LL;
  }
  if (!busy_) {
    busy_ = true;
    Status();
  }
  currentDowns_.clear();
  if (item.kind == Item::kSpace) {
    // The letter before already ended with 3 units of silence, so 4 more make the word space of 7.
    currentEnd_ = t + 4 * unit;
  } else {
    for (std::size_t i = 0; i < item.letters.size(); ++i) {
      for (char e : PatternOf(item.letters[i])) {
        const MonoNs length = (e == '-' ? 3 : 1) * unit;
        currentDowns_.push_back({t, t + length});
        t += length + unit;
      }
    }
    // Each element brought one unit of gap, so 2 more make 3. For A at 60 ms units: dot 0 to 60,
    // dash 120 to 300, end at 480.
    currentEnd_ = t + 2 * unit;
  }
  current_ = item.letters;
  keying_ = true;
}

void WinkeyerEmulator::Advance(MonoNs now) {
  // Several items may have ended since the last pass, so it loops to catch up, with a bound on the
  // work done in one call.
  for (int guard = 0; guard < 1000; ++guard) {
    if (keying_) {
      if (now < currentEnd_) return;
      // Sent: echoed, and the next follows without a gap.
      downs_.insert(downs_.end(), currentDowns_.begin(), currentDowns_.end());
      currentDowns_.clear();
      keying_ = false;
      for (char c : current_) Reply(static_cast<std::uint8_t>(c));
      const MonoNs end = currentEnd_;
      if (!buffer_.empty()) {
        // Counted from the scheduled end and not from now, or each late wake-up would stretch the
        // gaps.
        StartNext(end);
        continue;
      }
      busy_ = false;
      Status();
      // The tail starts after the letter space, not at the last key-up.
      pttOffAt_ = end + tailMs_ * 1'000'000LL;
      continue;
    }
    if (!buffer_.empty()) {
      StartNext(pttOn_ ? std::max(now, currentEnd_) : now);
      // The buffer held only speed changes, now applied, and there is nothing to key.
      if (!keying_) return;
      continue;
    }
    if (pttOn_ && now >= pttOffAt_) {
      // The scheduled moment is recorded, not the slightly later one at which the thread noticed
      // it.
      ptt_.back().end = pttOffAt_;
      pttOn_ = false;
    }
    return;
  }
}
