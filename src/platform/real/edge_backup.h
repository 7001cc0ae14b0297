// A second thread that keeps a keying edge on time when the thread that
// keys is held up. Before it waits for an edge the keying thread arms it
// (the deadline and what to write); the backup sleeps to the deadline and a
// margin and, if the edge is still armed, takes it and writes it itself. The
// keying thread, when it comes, takes the edge back: it writes the edge
// unless the backup has (a write under way is waited for). The hand over is
// one atomic word, so exactly one of the two writes each edge, and a signal
// handler may cancel an armed edge without a lock. The backup's own wake-up
// comes late too (an idle virtual CPU is halted, and its host wakes it tens
// of microseconds late), so it may wake a while before its time and spin to
// it, watching the word: the edge taken back ends the spin at once. On a
// virtual machine the host now and then stops running one virtual CPU for
// several milliseconds; the backup runs on another one, at the same
// realtime priority.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

class EdgeBackup {
 public:
  // An edge as the keying port writes it.
  struct Edge {
    int fd = -1;
    bool parallel = false;
    std::uint8_t value = 0;
    int lines = 0;  // the serial lines before the edge
  };
  // Writes an edge: 0 or the system's error, and the serial lines after it.
  using WriteFn = int (*)(const Edge& edge, int* lines);
  // What taking an edge back found.
  struct Taken {
    bool written = false;  // the backup wrote the edge
    int error = 0;         // its write failed so
    int lines = 0;         // the serial lines after its write
    std::uint8_t value = 0;
  };

  // margin: how long after the deadline the backup writes; spin: how long
  // before that it stops sleeping (0: it sleeps to it).
  EdgeBackup(WriteFn write, MonoNs margin, MonoNs spin = 0) : write_(write), margin_(margin), spin_(spin) {}
  ~EdgeBackup();
  EdgeBackup(const EdgeBackup&) = delete;
  EdgeBackup& operator=(const EdgeBackup&) = delete;

  // Starts the thread at SCHED_FIFO priority (0: normal scheduling). False
  // when the system refuses it; Arm then does nothing.
  bool Start(int priority);
  bool Running() const { return started_; }

  // Keying thread. The edge to write at the deadline unless Take comes
  // first; an edge armed before and not taken back is taken back first.
  void Arm(MonoNs deadline, const Edge& edge);
  // The armed edge back, if any: written when the backup wrote it, waited
  // for while it writes. After it the backup writes nothing until the next
  // Arm.
  Taken Take();
  // Keeps the backup off this CPU (the keying thread's).
  void AvoidCpu(int cpu);

  // From a signal handler, on any thread: an armed edge is cancelled and a
  // write under way waited for; nothing is armed until Resume.
  void Hold();
  void Resume();

 private:
  static void* Run(void* self);
  void Loop();
  bool OnBackupThread() const;

  // The word: the state in the low two bits, held in bit 2, and a count of
  // the edges armed above them, so that an edge armed again is never taken
  // for the one before.
  static constexpr std::uint32_t kIdle = 0, kArmed = 1, kWriting = 2, kWritten = 3;
  static constexpr std::uint32_t kStateMask = 3, kHeld = 4, kCountStep = 8;

  // When the backup wakes for an edge armed for the deadline.
  MonoNs WakeFor(MonoNs deadline) const { return deadline + margin_ - spin_; }

  WriteFn write_;
  MonoNs margin_;
  MonoNs spin_;
  std::atomic<std::uint32_t> word_{kIdle};
  // The armed edge, written by the keying thread while nothing is armed.
  std::atomic<MonoNs> deadline_{0};
  std::atomic<int> fd_{-1};
  std::atomic<bool> parallel_{false};
  std::atomic<std::uint8_t> value_{0};
  std::atomic<int> lines_{0};
  // What the backup's write came to.
  std::atomic<int> error_{0};
  std::atomic<int> linesAfter_{0};

  // When the backup's wait ends by itself (0: it waits to be woken). An
  // edge armed for later than that is found when it ends, without a wake.
  std::atomic<MonoNs> waitsUntil_{0};
  std::atomic<bool> stop_{false};
  std::atomic<pid_t> tid_{0};
  pthread_t thread_{};
  bool started_ = false;
  int avoided_ = -1;
};
