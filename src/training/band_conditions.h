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

// Any setting away from the single clean station's: stations, noise and
// interference then sound as voices of their own on the band.
bool BandTrainerOn();
// The sound of a station sending text at speed step `step`, starting `delay`
// after the voice's start.
StationVoice StationSound(const SimStationRecord& station, int step, std::string_view text, MonoNs delay);
// A signal level as stations come in: 0.03 to 0.12 of full scale (below the
// sidetone's 0.3, so that a whole pile-up with the interference and the
// noise stays under full scale), strong ones as likely as weak ones in dB.
double StationLevel();

// The clock tick in TRAINING: starts the run's clock, keeps the speaker's
// noise at the setting and starts the interference when it is due.
void TickTrainer();
// When the run began (the first tick; now if none has come yet).
MonoNs RunStart();
// Gives a new station its fading (none unless QSB is on).
void DrawFading(SimStationRecord& station);
// The interference ends now (QRM switched off).
void StopQrm();
