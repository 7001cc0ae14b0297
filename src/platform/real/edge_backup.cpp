#include "platform/real/edge_backup.h"

#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "platform/real/clock.h"

namespace {

// The thread only sleeps and writes a line: a small stack, touched little.
constexpr std::size_t kStackBytes = 512 * 1024;

std::uint32_t* Address(std::atomic<std::uint32_t>& word) { return reinterpret_cast<std::uint32_t*>(&word); }

// Sleeps while the word holds the value, until woken (or, with a deadline,
// until that monotonic time).
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t value, MonoNs deadline = 0) {
  if (deadline == 0) {
    syscall(SYS_futex, Address(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
    return;
  }
  // The bitset wait takes an absolute time on the monotonic clock.
  const timespec at = TimespecOf(deadline);
  syscall(SYS_futex, Address(word), FUTEX_WAIT_BITSET_PRIVATE, value, &at, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWake(std::atomic<std::uint32_t>& word, int count) {
  syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

}  // namespace

EdgeBackup::~EdgeBackup() {
  if (!started_) return;
  stop_.store(true);
  // A new count, so that a wait begun on the word before stop_ ends at once.
  word_.fetch_add(kCountStep);
  FutexWake(word_, INT_MAX);
  pthread_join(thread_, nullptr);
}

bool EdgeBackup::Start(int priority) {
  if (started_) return true;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
  pthread_attr_setschedpolicy(&attr, priority > 0 ? SCHED_FIFO : SCHED_OTHER);
  sched_param p{};
  p.sched_priority = priority > 0 ? priority : 0;
  pthread_attr_setschedparam(&attr, &p);
  // Signals go to the other threads: a handler that waits for the backup's
  // write must never run on the backup.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  started_ = pthread_create(&thread_, &attr, &EdgeBackup::Run, this) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attr);
  return started_;
}

void* EdgeBackup::Run(void* self) {
  static_cast<EdgeBackup*>(self)->Loop();
  return nullptr;
}

void EdgeBackup::Loop() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  tid_.store(ThreadId());
  for (;;) {
    std::uint32_t w = word_.load(std::memory_order_acquire);
    if (stop_.load()) return;
    if ((w & kStateMask) != kArmed) {
      waitsUntil_.store(0);
      FutexWait(word_, w);
      continue;
    }
    const MonoNs deadline = deadline_.load(std::memory_order_relaxed);
    const MonoNs due = deadline + margin_;
    const MonoNs wake = WakeFor(deadline);
    const MonoNs now = MonotonicNow();
    if (now < wake) {
      waitsUntil_.store(wake);
      FutexWait(word_, w, wake);
      continue;
    }
    if (now < due) {
      // Any change of the word (taken back, held, stopped, armed again)
      // ends the spin; an edge armed meanwhile is found without a wake, as
      // waitsUntil_ gives a time already past.
      waitsUntil_.store(wake);
      while (word_.load(std::memory_order_acquire) == w && MonotonicNow() < due) SpinPause();
      continue;
    }
    // Still armed past the deadline: the keying thread has not come.
    if (!word_.compare_exchange_strong(w, (w & ~kStateMask) | kWriting, std::memory_order_acq_rel)) continue;
    const Edge edge{fd_.load(std::memory_order_relaxed), parallel_.load(std::memory_order_relaxed),
                    value_.load(std::memory_order_relaxed), lines_.load(std::memory_order_relaxed)};
    int lines = edge.lines;
    const int error = write_(edge, &lines);
    error_.store(error, std::memory_order_relaxed);
    linesAfter_.store(lines, std::memory_order_relaxed);
    // Nobody else changes the word while it says writing.
    word_.store((w & ~kStateMask) | kWritten, std::memory_order_release);
    FutexWake(word_, INT_MAX);
  }
}

void EdgeBackup::Arm(MonoNs deadline, const Edge& edge) {
  if (!started_) return;
  Take();
  deadline_.store(deadline, std::memory_order_relaxed);
  fd_.store(edge.fd, std::memory_order_relaxed);
  parallel_.store(edge.parallel, std::memory_order_relaxed);
  value_.store(edge.value, std::memory_order_relaxed);
  lines_.store(edge.lines, std::memory_order_relaxed);
  std::uint32_t w = word_.load(std::memory_order_relaxed);
  do {
    // Held by a signal handler: nothing is armed until it lets go.
    if ((w & kHeld) || (w & kStateMask) != kIdle) return;
  } while (!word_.compare_exchange_weak(w, ((w & ~kStateMask) + kCountStep) | kArmed, std::memory_order_seq_cst,
                                        std::memory_order_relaxed));
  // The backup waits for a wake, or its wait ends after it should wake for
  // this edge: it is woken. (Its wait cannot begin unseen: the futex sleeps
  // only while the word is as the backup read it before saying how it
  // waits.)
  const MonoNs waits = waitsUntil_.load();
  if (waits == 0 || waits > WakeFor(deadline)) FutexWake(word_, 1);
}

EdgeBackup::Taken EdgeBackup::Take() {
  for (;;) {
    std::uint32_t w = word_.load(std::memory_order_acquire);
    switch (w & kStateMask) {
      case kIdle:
        return {};
      case kArmed:
        if (word_.compare_exchange_strong(w, w & ~kStateMask, std::memory_order_acq_rel)) return {};
        break;
      case kWriting:
        FutexWait(word_, w);
        break;
      case kWritten: {
        const Taken taken{true, error_.load(std::memory_order_relaxed), linesAfter_.load(std::memory_order_relaxed),
                          value_.load(std::memory_order_relaxed)};
        if (word_.compare_exchange_strong(w, w & ~kStateMask, std::memory_order_acq_rel)) return taken;
        break;
      }
    }
  }
}

void EdgeBackup::AvoidCpu(int cpu) {
  const pid_t tid = tid_.load();
  if (!started_ || cpu < 0 || cpu == avoided_ || tid == 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  CPU_CLR(cpu, &set);
  if (CPU_COUNT(&set) == 0) return;
  if (sched_setaffinity(tid, sizeof set, &set) == 0) avoided_ = cpu;
}

bool EdgeBackup::OnBackupThread() const { return started_ && ThreadId() == tid_.load(); }

void EdgeBackup::Hold() {
  if (!started_) return;
  const bool self = OnBackupThread();
  for (;;) {
    std::uint32_t w = word_.load(std::memory_order_acquire);
    if ((w & kStateMask) == kWriting && !self) {
      FutexWait(word_, w);
      continue;
    }
    const std::uint32_t held = ((w & kStateMask) == kArmed ? w & ~kStateMask : w) | kHeld;
    if (word_.compare_exchange_strong(w, held, std::memory_order_acq_rel)) return;
  }
}

void EdgeBackup::Resume() {
  if (started_) word_.fetch_and(~kHeld);
}
