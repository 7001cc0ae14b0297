/*
 * Puts a Scenario straight into the state of a station ready to operate: settings and fake files
 * first, then the tables and lists built from them, then the port and the screen. The main loop is
 * left to the caller.
 */
#include "support/live_station.h"

#include <cstdint>
#include <string>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "logfile/mistakes_list.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/station_file.h"
#include "stations/station_list.h"

void StartLiveCwStation(Scenario& sc, int mode, int emission, std::string_view stations, std::string_view messages) {
  ContestSettings& st = Settings();
  st.ownCall = "UA3AAA";
  st.locator = "KO85";
  st.operatingMode = static_cast<std::int8_t>(mode);
  st.emissionMode = static_cast<std::int8_t>(emission);
  st.band = 4;
  st.speedIndex = 14;
  st.pttDelayMs = 40;
  st.calibration = 100;
  StepSerial(0, false);
  // Must name the same square as st.locator above, since the position in radians is held apart
  // from the settings.
  LocatorToRadians("KO85", gScoring.OwnLatitude, gScoring.OwnLongitude);
  sc.fake.files.Put("Stns.lst", std::string(stations));
  sc.fake.files.Put("Texts.lst", std::string(messages));
  // Long enough for any message to end before the run stops.
  sc.fake.keyboard.SetIdleLimitMs(20000);
  BuildKeyTable();
  BuildMorseTable();
  ReadMessageFile();
  // Loading drops keys already waiting, so a test types its keys after this function returns.
  LoadStationList();
  // Fixed by hand before the dot table and timings are worked out, so no measurement run affects
  // them.
  gKeyer.MeasuredCentis = 300;
  FillDotTable();
  ScaleTimings();
  SetKeyingPort(1, nullptr);
  // Forgets anything written so far, so the recorded keying starts with the run itself.
  sc.fake.port.writes.clear();
  if (mode == kTraining) OpenMistakesList();
  gShell.BarColour = 0;
  DrawMainScreen();
  FormDate();
  // As after a logged contact: the first pass raises the serial number that
  // the main screen lowered.
  gShell.LoopRequest = 3;
}
