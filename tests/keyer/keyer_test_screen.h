// The main screen of a CW contest for the keyer's panel tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/entry_editor.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "support/scenario.h"

// The main screen of a CW contest on 14 MHz with three stations listed, the
// main loop running; keys are added before Run.
struct MainScreen {
  explicit MainScreen(int mode = kOperating) {
    ContestSettings& st = Settings();
    st.ownCall = "UA3AAA";
    st.locator = "KO85";
    st.operatingMode = static_cast<std::int8_t>(mode);
    st.emissionMode = kCw;
    st.band = 4;
    LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude);
    sc.fake.files.Put("Stns.lst", "UA3ABC\r\nUA3ABD\r\nUA9XX\r\n");
    sc.fake.keyboard.SetIdleLimitMs(200);
    BuildKeyTable();
    LoadStationList();
    gShell.BarColour = 0;
    DrawMainScreen();
    FormDate();
    gShell.LoopRequest = 3;
  }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  // The right-hand panels, rows 1 to 20 from column 56.
  std::vector<std::string> RightSide() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 20; ++row) rows.push_back(sc.Text(56, row, 25));
    return rows;
  }
  Scenario sc;
};
