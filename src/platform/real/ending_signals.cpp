/*
 * Chains signal handlers by swapping dispositions: Install saves what it replaces, and PassOn puts
 * that back for one signal.
 */
#include "platform/real/ending_signals.h"

void EndingSignalLink::Install(void (*handler)(int)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  // Keeps sig unblocked inside its own handler, so the raise in PassOn is delivered before ours is
  // restored; blocked, it would come back to ours.
  sa.sa_flags = SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &sa, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN && !(previous_[i].sa_flags & SA_SIGINFO))
      sigaction(kEndingSignals[i], &previous_[i], nullptr);
  }
}

bool EndingSignalLink::PassOn(int sig) {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != sig) continue;
    struct sigaction ours {};
    sigaction(sig, &previous_[i], &ours);
    // A fault comes back when the instruction runs again; the others are
    // sent again.
    if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) return false;
    raise(sig);
    sigaction(sig, &ours, nullptr);
    return true;
  }
  // A signal outside the list changes nothing.
  return false;
}
