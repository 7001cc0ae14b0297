// The real clock: monotonic nanoseconds for every wait and delay, and the
// wall clock in UTC for the date and the time of day.
#pragma once

#include <functional>

#include "platform/platform.h"

class RealClock : public Clock {
 public:
  MonoNs Now() override;
  CalendarDate Today() override;
  TimeOfDay Time() override;
  // Sleeps to the absolute deadline, so the work done before the call does
  // not add up from one delay to the next.
  void SleepUntil(MonoNs deadline) override;

  // Run before each sleep: the screen is brought up to date, as a DOS
  // screen was at once.
  std::function<void()> beforeSleep;
};

// Asks the kernel for the finest timer slack, so that sleeps end on time.
void UseFineTimerSlack();
