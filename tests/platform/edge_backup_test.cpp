// The hand over of an armed edge between the keying thread and its backup,
// with a write that only counts (the thread at normal priority: the hand
// over is the same at any).
#include "platform/real/edge_backup.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <random>

namespace {

std::atomic<int> gWrites{0};
std::atomic<bool> gWriting{false};
std::atomic<MonoNs> gWriteTakes{0};  // how long a write takes
std::atomic<MonoNs> gWrittenAt{0};   // when the last write began

MonoNs Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<MonoNs>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepTo(MonoNs at) {
  const timespec ts{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

int CountingWrite(const EdgeBackup::Edge& edge, int* lines) {
  gWrittenAt = Now();
  gWriting = true;
  if (gWriteTakes > 0) SleepTo(Now() + gWriteTakes);
  *lines = edge.value;
  ++gWrites;
  gWriting = false;
  return edge.fd == -2 ? 5 : 0;
}

// The parameter: how long the backup spins before its time (0: it sleeps
// to it). A spinning backup watches the word from 70 us before the deadline.
class EdgeBackupTest : public ::testing::TestWithParam<MonoNs> {
 protected:
  void SetUp() override {
    gWrites = 0;
    gWriteTakes = 0;
    ASSERT_TRUE(backup.Start(0));
  }
  static EdgeBackup::Edge Edge(std::uint8_t value, int fd = 1) { return {fd, false, value, 0}; }
  static constexpr MonoNs kMargin = 50'000;
  EdgeBackup backup{&CountingWrite, kMargin, GetParam()};
};

// Taken back at any moment around the deadline, each edge is written by one
// of the two: by the backup exactly when Take says so, and never before the
// deadline and its margin.
TEST_P(EdgeBackupTest, ExactlyOneWritesEachEdge) {
  std::mt19937 random(14);
  int byBackup = 0;
  for (int i = 0; i < 400; ++i) {
    const int before = gWrites;
    const MonoNs deadline = Now() + 100'000;
    backup.Arm(deadline, Edge(static_cast<std::uint8_t>(i & 3)));
    // From well before the deadline to well after its margin; every fourth
    // long after, when even a thread of normal priority on a busy machine
    // has been woken.
    SleepTo(i % 4 == 1 ? deadline + 3'000'000 : deadline - 100'000 + static_cast<MonoNs>(random() % 400'000));
    const EdgeBackup::Taken taken = backup.Take();
    EXPECT_EQ(gWrites - before, taken.written ? 1 : 0) << i;
    if (taken.written) {
      ++byBackup;
      // never before its margin, spinning or not
      EXPECT_GE(gWrittenAt, deadline + kMargin) << i;
      EXPECT_EQ(taken.value, i & 3);
      EXPECT_EQ(taken.lines, i & 3);
    }
  }
  // Both happened.
  EXPECT_GT(byBackup, 0);
  EXPECT_LT(byBackup, 400);
  const int total = gWrites;
  SleepTo(Now() + 1'000'000);
  EXPECT_EQ(gWrites, total);  // nothing written after the last Take
}

// An edge taken back before its deadline never comes; one armed again
// replaces the one before; the backup's error comes back with the edge.
TEST_P(EdgeBackupTest, AnEdgeTakenBackBeforeItsDeadlineNeverComes) {
  backup.Arm(Now() + 5'000'000, Edge(3));
  EXPECT_FALSE(backup.Take().written);
  backup.Arm(Now() + 5'000'000, Edge(3));
  backup.Arm(Now() + 1'000'000, Edge(2));
  SleepTo(Now() + 20'000'000);
  EXPECT_EQ(gWrites, 1);
  const EdgeBackup::Taken taken = backup.Take();
  EXPECT_TRUE(taken.written);
  EXPECT_EQ(taken.value, 2);
  EXPECT_EQ(taken.error, 0);
  EXPECT_FALSE(backup.Take().written);  // taken once

  backup.Arm(Now(), Edge(3, -2));
  SleepTo(Now() + 20'000'000);
  EXPECT_EQ(backup.Take().error, 5);
}

// Taking back (or a signal handler holding the backup) while the backup
// writes waits for its write to end, so the lines put down after it stay
// down; while held nothing is armed.
TEST_P(EdgeBackupTest, AWriteUnderWayIsWaitedForAndAHoldStopsTheBackup) {
  gWriteTakes = 20'000'000;
  backup.Arm(Now(), Edge(3));
  while (!gWriting) SleepTo(Now() + 100'000);
  const EdgeBackup::Taken taken = backup.Take();
  EXPECT_FALSE(gWriting);
  EXPECT_TRUE(taken.written);
  EXPECT_EQ(gWrites, 1);

  backup.Arm(Now(), Edge(3));
  while (!gWriting) SleepTo(Now() + 100'000);
  backup.Hold();
  EXPECT_FALSE(gWriting);
  EXPECT_EQ(gWrites, 2);
  EXPECT_TRUE(backup.Take().written);

  gWriteTakes = 0;
  backup.Arm(Now() + 2'000'000, Edge(3));  // cancelled by the hold
  backup.Hold();
  backup.Arm(Now(), Edge(3));  // not armed while held
  SleepTo(Now() + 20'000'000);
  EXPECT_EQ(gWrites, 2);
  EXPECT_FALSE(backup.Take().written);
  backup.Resume();
  backup.Arm(Now(), Edge(3));
  SleepTo(Now() + 20'000'000);
  EXPECT_TRUE(backup.Take().written);
  EXPECT_EQ(gWrites, 3);
}

INSTANTIATE_TEST_SUITE_P(SleepsOrSpins, EdgeBackupTest, ::testing::Values(MonoNs{0}, MonoNs{120'000}),
                         [](const ::testing::TestParamInfo<MonoNs>& info) {
                           return info.param == 0 ? "Sleeping" : "Spinning";
                         });

}  // namespace
