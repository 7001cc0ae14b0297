/*
 * Turns bytes from the terminal into queued key codes and lets the caller test for, wait for or
 * take them. Pump does the waiting and feeds the decoder, Ready moves decoded keys into ready_,
 * and the public calls alternate the two. The screen is drawn before a wait, so it is current
 * while the program sleeps.
 */
#include "platform/real/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "platform/real/clock.h"

namespace {

constexpr MonoNs kForever = std::numeric_limits<MonoNs>::max();
// A wait for ever is still cut into days, so a far deadline is met.
constexpr MonoNs kLongestWait = 86'400 * kNsPerSecond;

}  // namespace

bool RealKeyboard::Pump(MonoNs timeoutNs, bool forever) {
  pollfd fds[2] = {{terminal_.InputFd(), POLLIN, 0}, {terminal_.ResizeFd(), POLLIN, 0}};
  timespec ts{};
  timespec* timeout = nullptr;
  if (!forever) {
    timeoutNs = std::clamp<MonoNs>(timeoutNs, 0, kLongestWait);
    ts = TimespecOf(timeoutNs);
    timeout = &ts;
  }
  const int ready = ppoll(fds, 2, timeout, nullptr);
  if (ready == 0) return true;
  if (ready < 0) return false;  // a signal
  if (fds[1].revents & POLLIN) {
    terminal_.HandleResize();
    terminal_.Render(screen_);
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buf[4096];
    const ssize_t n = read(terminal_.InputFd(), buf, sizeof buf);
    if (n > 0) {
      // Decoded also while the screen cannot be seen, when all but a watched
      // Esc is dropped as it is taken.
      decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), clock_.Now());
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      const int e = n == 0 ? 0 : errno;
      FatalError(e == 0 ? std::string("the terminal was closed")
                        : std::string("cannot read the terminal: ") + std::strerror(e));
    }
  }
  // Input, a resize or a signal ends the wait early, so callers must check Ready again and work
  // out the time left.
  return false;
}

bool RealKeyboard::Ready() {
  // A key can deliver no codes at all, so the loop goes on until one does or the decoder is empty.
  while (ready_.empty() && decoder_.HasKey()) {
    const std::vector<std::uint8_t> codes = decoder_.PopKey().Deliver(watch_, terminal_.TooSmall());
    ready_.insert(ready_.end(), codes.begin(), codes.end());
  }
  return !ready_.empty();
}

// Hands back the previous watch, so a caller can restore it later; codes already in ready_ are
// unaffected.
StopWatchKeys RealKeyboard::WatchForStop(StopWatchKeys watch) {
  std::swap(watch, watch_);
  return watch;
}

bool RealKeyboard::KeyPressed() {
  terminal_.Render(screen_);
  if (Ready()) return true;
  Pump(0);
  decoder_.Expire(clock_.Now());
  return Ready();
}

bool RealKeyboard::WaitKeyUntil(MonoNs deadline) {
  terminal_.Render(screen_);
  bool lookedAtDeadline = false;  // the tty was polled until the deadline
  for (;;) {
    if (Ready()) return true;
    const MonoNs now = clock_.Now();
    decoder_.Expire(now);
    if (Ready()) return true;
    if (now >= deadline) {
      if (!lookedAtDeadline) {
        Pump(0);
        decoder_.Expire(clock_.Now());
      }
      return Ready();
    }
    MonoNs wake = deadline;
    if (const auto pending = decoder_.Deadline()) wake = std::min(wake, *pending);
    // A pending decoder deadline can end the wait first, for Expire to settle. Unless the wait ran
    // out at the caller's own deadline, the tty gets one last poll without waiting, so a key that
    // came in meanwhile still counts.
    lookedAtDeadline = Pump(wake - now, deadline == kForever && !decoder_.Deadline()) && wake == deadline;
  }
}

std::uint8_t RealKeyboard::ReadKey() {
  while (!WaitKeyUntil(kForever)) {
  }
  const std::uint8_t c = ready_.front();
  ready_.pop_front();
  return c;
}
