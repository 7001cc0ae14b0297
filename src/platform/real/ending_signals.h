// The signals that end the program (the terminal closed, a kill, a crash)
// and a link in the chain of handlers on them. Each piece that must let
// something go on any end (the keying lines, the rig's PTT) installs its
// handler once; the handler does its release and then passes the signal on
// to the handler that was there before (in the end the terminal's, which
// gives the screen back and ends the program).
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

class EndingSignalLink {
 public:
  // Puts handler on every ending signal, keeping the handlers found there
  // to pass the signal on to; a signal the program ignores (SIGHUP under
  // nohup) stays ignored.
  void Install(void (*handler)(int));
  // From the handler: hands sig to the handler found there before. True
  // when that one let the program go on, and ours watches again.
  bool PassOn(int sig);

 private:
  struct sigaction previous_[std::size(kEndingSignals)] = {};
};
