#include "platform/real/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace {

constexpr MonoNs kNsPerSecond = 1'000'000'000;

// Contest logs are kept in UTC (the log's time column says so), whatever
// time zone the machine shows its users.
tm UtcNow(long* nanos) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  gmtime_r(&ts.tv_sec, &t);
  if (nanos) *nanos = ts.tv_nsec;
  return t;
}

}  // namespace

void UseFineTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

MonoNs RealClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<MonoNs>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

CalendarDate RealClock::Today() {
  const tm t = UtcNow(nullptr);
  return CalendarDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

TimeOfDay RealClock::Time() {
  long nanos = 0;
  const tm t = UtcNow(&nanos);
  // A leap second shows as :59.
  return TimeOfDay{t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec, static_cast<int>(nanos / 10'000'000)};
}

void RealClock::SleepUntil(MonoNs deadline) {
  if (beforeSleep) beforeSleep();
  if (deadline <= Now()) return;
  const timespec ts{static_cast<time_t>(deadline / kNsPerSecond), static_cast<long>(deadline % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}
