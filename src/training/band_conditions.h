// The band around the simulated stations: the noise floor (NOISE), the
// slow fading of each station (QSB) and now and then an unrelated signal
// close by (QRM: another station's CQ or a contest exchange). The noise and
// the interference sound on their own in the sound stream; the trainer only
// starts them on the clock tick.
#pragma once

#include "platform/platform.h"
#include "training/sim_station.h"

// The voice the interference sounds on (the stations take the others).
inline constexpr int kQrmVoice = kStationVoices - 1;

// The clock tick in TRAINING: starts the run's clock, keeps the speaker's
// noise at the setting and starts the interference when it is due.
void TickTrainer();
// When the run began (the first tick; now if none has come yet).
MonoNs RunStart();
// Gives a new station its fading (none unless QSB is on).
void DrawFading(SimStationRecord& station);
// The interference ends now (QRM switched off).
void StopQrm();
