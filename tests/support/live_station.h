// A live CW station on the fake platform, from the main screen on, as the
// setup leaves it: UA3AAA in KO85 on 14 MHz at 28 WpM (38 ms dots) with a
// 40 ms PTT lead, keying COM1, the given stations list and messages.
#pragma once

#include <string_view>

#include "support/scenario.h"

// Settings a test wants other than these are set before the call; mode is
// OPERATING or TRAINING (which opens the mistakes list).
void StartLiveCwStation(Scenario& sc, int mode, int emission, std::string_view stations, std::string_view messages);
