// The keyer ready to send for a measurement: CW, OPERATING, COM1, an exact
// delay (the dot table of a 300-hundredths measurement) at the speed step and
// PTT lead given, on whatever platform is installed.
#pragma once

#include <cstdint>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "setup/setup_data.h"
#include "shell/program.h"

inline void PrepareKeyer(int step, int pttMs = 40) {
  ResetProgramState();
  BuildKeyTable();
  BuildMorseTable();
  ContestSettings& s = Settings();
  s.emissionMode = kCw;
  s.operatingMode = kOperating;
  s.speedIndex = static_cast<std::uint8_t>(step);
  s.pttDelayMs = static_cast<std::uint16_t>(pttMs);
  gKeyer.MeasuredCentis = 300;
  FillDotTable();
  ScaleTimings();
  SetKeyingPort(1, nullptr);
}
