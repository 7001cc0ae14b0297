/*
 * Runs the exit handler in death-test child processes, where the restore callback puts a marker on
 * the same stderr as the message, so one pattern proves their order. Also checks the random
 * source's range.
 */
#include "platform/real/random_exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "platform/cp866.h"

namespace {

void SayRestored() { std::fputs("[restored]", stderr); }

TEST(RealExitDeathTest, FatalRestoresTheTerminalBeforeTheMessageAndEndsWithOne) {
  EXPECT_EXIT(
      {
        RealExitHandler exit(SayRestored);
        exit.Fatal(std::string("Ошибка 28: UA3A.CBR"_cp866));
      },
      ::testing::ExitedWithCode(1), "\\[restored\\]tamrod: Ошибка 28: UA3A.CBR\n");
}

TEST(RealExitDeathTest, ExitRestoresTheTerminalAndEndsWithTheCode) {
  EXPECT_EXIT(
      {
        RealExitHandler exit(SayRestored);
        exit.Exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[restored\\]");
}

TEST(RealRandom, StaysBelowTheBoundAndVaries) {
  RealRandom r;
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Below(10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    seen.insert(v);
  }
  // With 1000 even draws from ten values, the chance of missing one is about 2 in 10^45.
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(r.Below(0), 0);
  EXPECT_EQ(r.Below(-5), 0);
  EXPECT_EQ(r.Below(1), 0);
}

}  // namespace
