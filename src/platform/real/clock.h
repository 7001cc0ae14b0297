// The real clock: monotonic nanoseconds for every wait and delay, and the
// wall clock in UTC for the date and the time of day. While the transmitter
// is on the clock keeps strict time: the thread asks for realtime
// scheduling (SCHED_FIFO at a modest priority, granted to root, to
// CAP_SYS_NICE and within an RLIMIT_RTPRIO), the memory in use is locked,
// and each sleep ends a little early in a spin to its deadline, the longer
// the longer the sleep. What the system refuses is done without, quietly.
#pragma once

#include <time.h>

#include <cerrno>

#include <functional>

#include "platform/platform.h"

inline constexpr MonoNs kNsPerSecond = 1'000'000'000;

// A monotonic time as the kernel's absolute waits take it.
inline timespec TimespecOf(MonoNs t) {
  return timespec{static_cast<time_t>(t / kNsPerSecond), static_cast<long>(t % kNsPerSecond)};
}

// Sleeps to the monotonic time, however often a signal wakes it.
inline void SleepToMonotonic(MonoNs deadline) {
  const timespec ts = TimespecOf(deadline);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// The monotonic time itself, for the clock and for the threads that keep
// time without one (the keying backup).
inline MonoNs MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<MonoNs>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// One turn of a spin to a deadline: the processor's hint that it waits.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class RealClock : public Clock {
 public:
  MonoNs Now() override;
  CalendarDate Today() override;
  TimeOfDay Time() override;
  // Sleeps to the absolute deadline, so the work done before the call does
  // not add up from one delay to the next.
  void SleepUntil(MonoNs deadline) override;
  bool StrictTiming(bool on) override;
  MonoNs SpinLead(MonoNs deadline) override;

  // Run before each sleep: the screen is brought up to date, as a DOS
  // screen was at once.
  std::function<void()> beforeSleep;
  // False: strict time never asks for realtime priority (the benchmark's
  // runs without it).
  bool realtimeAllowed = true;

  // The realtime priority asked for; an RLIMIT_RTPRIO below it is used as
  // the priority instead.
  static constexpr int kRealtimePriority = 20;

 private:
  bool strict_ = false;
  bool realtime_ = false;  // SCHED_FIFO set by StrictTiming
  bool locked_ = false;
  MonoNs spinFloor_ = 0;     // the shortest spin
  MonoNs lastDeadline_ = 0;  // of the last strict sleep
};

// Asks the kernel for the finest timer slack, so that sleeps end on time.
void UseFineTimerSlack();
