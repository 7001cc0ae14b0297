/*
 * Feeds whole Rig.ini texts to ParseRigIni and compares the settings and notices that come back.
 * Each row of one table is parsed on its own, so no state passes between rows. A rejected line
 * costs only itself: it adds a notice and the lines around it still count.
 */
#include "platform/rig_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RigIni, Table) {
  struct Case {
    const char* name;
    std::string text;
    bool hasModel;
    int model;
    std::string device;
    // A speed of 0 and a poll of 250 are what remains when no valid line sets them: POLL=10 and
    // POLL=20000 both fall outside 50 to 10000, so that row still expects 250.
    int speed, pollMs;
    // Compared whole, so wording, number and order all matter. The notice about a missing MODEL=
    // has no line number and comes last.
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {"rigctld on this machine", "MODEL=2\r\nDEVICE=127.0.0.1:4532\r\n", true, 2, "127.0.0.1:4532", 0, 250, {}},
      {"a serial rig with its speed and poll, comments, any case", "# IC-7300\n\nmodel = 3073\ndevice=/dev/ttyUSB0\n"
       "Speed=19200\npoll=100\n", true, 3073, "/dev/ttyUSB0", 19200, 100, {}},
      {"a later line wins", "MODEL=1\nMODEL=2\n", true, 2, "", 0, 250, {}},
      {"malformed lines are named, the rest is used",
       "MODEL=2\nDEVICE\nSPEED=fast\nPOLL=10\nPOLL=20000\nBAUD=9600\nDEVICE=\n", true, 2, "", 0, 250,
       {"Rig.ini line 2 ignored: NAME=VALUE expected", "Rig.ini line 3 ignored: SPEED must be a baud rate",
        "Rig.ini line 4 ignored: POLL must be 50 to 10000 milliseconds",
        "Rig.ini line 5 ignored: POLL must be 50 to 10000 milliseconds",
        "Rig.ini line 6 ignored: unknown setting \"BAUD\"",
        "Rig.ini line 7 ignored: no device after DEVICE="}},
      // Named in the order of the file, whatever is wrong with each.
      {"a line without = after a bad value", "MODEL=2\nSPEED=fast\njunk\nFOO=1\n", true, 2, "", 0, 250,
       {"Rig.ini line 2 ignored: SPEED must be a baud rate", "Rig.ini line 3 ignored: NAME=VALUE expected",
        "Rig.ini line 4 ignored: unknown setting \"FOO\""}},
      {"no model: no rig", "DEVICE=/dev/ttyUSB0\nMODEL=IC-7300\nMODEL=0\n", false, 0, "/dev/ttyUSB0", 0, 250,
       {"Rig.ini line 2 ignored: MODEL must be a Hamlib model number",
        "Rig.ini line 3 ignored: MODEL must be a Hamlib model number", "Rig.ini has no MODEL= line: no rig used"}},
      {"an empty file", "", false, 0, "", 0, 250, {"Rig.ini has no MODEL= line: no rig used"}},
      {"control bytes in a device", std::string("MODEL=1\nDEVICE=/dev/\x1b[2J\n"), true, 1, "", 0, 250,
       {"Rig.ini line 2 ignored: control character in the device name"}},
  };
  for (const Case& c : cases) {
    // The expectations are shared by all rows, so a failure needs the row's name to be traceable.
    SCOPED_TRACE(c.name);
    const RigIni got = ParseRigIni(c.text);
    EXPECT_EQ(got.hasModel, c.hasModel);
    EXPECT_EQ(got.settings.model, c.model);
    EXPECT_EQ(got.settings.device, c.device);
    EXPECT_EQ(got.settings.speed, c.speed);
    EXPECT_EQ(got.settings.pollMs, c.pollMs);
    EXPECT_EQ(got.notices, c.notices);
  }
}

}  // namespace
