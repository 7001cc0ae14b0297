// The real keyboard: bytes read from the tty, decoded into DOS key codes.
// Every wait is one ppoll on the tty and the resize pipe with a nanosecond
// timeout, so the program sleeps until a key, a resize or its deadline.
#pragma once

#include <deque>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/real/terminal.h"

class RealKeyboard : public Keyboard {
 public:
  RealKeyboard(Terminal& terminal, Clock& clock, const TextScreen& screen)
      : terminal_(terminal), clock_(clock), screen_(screen) {}

  bool KeyPressed() override;
  bool WaitKeyUntil(MonoNs deadline) override;
  std::uint8_t ReadKey() override;
  StopWatchKeys WatchForStop(StopWatchKeys watch) override;
  bool ScreenHidden() override { return terminal_.TooSmall(); }

 private:
  // Takes the decoded keys as the program gets them now (sending or not,
  // the screen seen or not) until a code is ready.
  bool Ready();
  // Waits up to timeoutNs (for ever when forever) for input or a resize and
  // takes in what came; true when the time ran out with nothing.
  bool Pump(MonoNs timeoutNs, bool forever = false);

  Terminal& terminal_;
  Clock& clock_;
  const TextScreen& screen_;
  KeyDecoder decoder_;
  std::deque<std::uint8_t> ready_;
  StopWatchKeys watch_;
};
