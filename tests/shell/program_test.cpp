#include <gtest/gtest.h>

#include "log/qso_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(FreeMemoryScreen, ReportsKilobytesAndCapacity) {
  Scenario sc;
  Heap().Reset(400000);
  sc.Type("q");
  const RunResult r = sc.RunPart([] { CheckFreeMemory(); });
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(gQso.QsoCapacity, 5000);
}

}  // namespace
