#include "platform/real/clock.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr MonoNs kNsPerUs = 1'000;

// The spin before a strict deadline covers the lateness of a wake-up, so
// that the edge comes from the spin, not from the timer. A realtime thread
// is usually woken within tens of microseconds, but on a virtual machine
// whose host is busy the timer's interrupt itself now and then comes a few
// hundred microseconds late; a thread of normal priority on a busy machine
// waits longer still. The spin costs its length in CPU at every deadline, so
// it is a share of the time slept (1/80: 1.25% of a core), at least the usual
// lateness and at most half a millisecond, which keeps a key typed in the
// spin waiting less than a millisecond.
constexpr MonoNs kSpinShare = 80;
constexpr MonoNs kSpinLeadRealtimeNs = 150 * kNsPerUs;
constexpr MonoNs kSpinLeadPlainNs = 250 * kNsPerUs;
constexpr MonoNs kSpinLeadMaxNs = 500 * kNsPerUs;
// Deadlines this close follow each other in one chain (the dot units of a
// message); the first after a longer pause gets the longest spin.
constexpr MonoNs kChainNs = kNsPerSecond;
// The screen is drawn before a strict sleep only when this much time is left
// besides the spin, so that drawing never holds up an edge.
constexpr MonoNs kDrawRoomNs = 2000 * kNsPerUs;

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

bool IsRealtime(int policy) {
  policy &= ~SCHED_RESET_ON_FORK;
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

// SCHED_FIFO at the program's priority, or at the highest one that
// RLIMIT_RTPRIO allows below it. False when the system refuses it (no root,
// no CAP_SYS_NICE, no rtprio limit).
bool EnterRealtime() {
  sched_param p{};
  p.sched_priority = RealClock::kRealtimePriority;
  // Reset on fork: a child the program might start never inherits it.
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1) return false;
  if (limit.rlim_cur >= static_cast<rlim_t>(RealClock::kRealtimePriority)) return false;
  p.sched_priority = static_cast<int>(limit.rlim_cur);
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0;
}

}  // namespace

void UseFineTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

MonoNs RealClock::Now() { return MonotonicNow(); }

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
  if (!strict_) {
    if (beforeSleep) beforeSleep();
    if (deadline > Now()) SleepToMonotonic(deadline);
    return;
  }
  const MonoNs spin = SpinLead(deadline);
  MonoNs now = Now();
  if (beforeSleep && deadline - now > spin + kDrawRoomNs) {
    beforeSleep();
    now = Now();
  }
  if (deadline - spin > now) SleepToMonotonic(deadline - spin);
  while (Now() < deadline) SpinPause();
  lastDeadline_ = deadline;
}

MonoNs RealClock::SpinLead(MonoNs deadline) {
  if (!strict_) return 0;
  // Both the wait that watches the keyboard and the sleep after it ask for
  // the same deadline; the answer depends on nothing that changes between.
  const MonoNs slept = deadline - lastDeadline_;
  if (lastDeadline_ == 0 || slept <= 0 || slept > kChainNs) return kSpinLeadMaxNs;
  return std::clamp(slept / kSpinShare, spinFloor_, kSpinLeadMaxNs);
}

bool RealClock::StrictTiming(bool on) {
  if (on == strict_) return on && (realtime_ || IsRealtime(sched_getscheduler(0)));
  strict_ = on;
  if (on) {
    // A thread made realtime from outside (chrt) is left as it is.
    const bool already = IsRealtime(sched_getscheduler(0));
    realtime_ = !already && realtimeAllowed && EnterRealtime();
    // The pages in use stay in memory: one paged out and read back in the
    // middle of a message would hold up an edge by milliseconds. Pages are
    // locked as they are touched, never all at once.
    locked_ = mlockall(MCL_CURRENT | MCL_ONFAULT) == 0;
    spinFloor_ = realtime_ || already ? kSpinLeadRealtimeNs : kSpinLeadPlainNs;
    lastDeadline_ = 0;
    return realtime_ || already;
  }
  if (locked_) munlockall();
  if (realtime_) {
    sched_param p{};
    sched_setscheduler(0, SCHED_OTHER, &p);
  }
  realtime_ = locked_ = false;
  return false;
}
