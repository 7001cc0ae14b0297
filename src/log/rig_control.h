// The run follows the rig of Rig.ini: the band steps to wherever the rig is
// tuned, the status line shows its frequency, a band step by the operator
// tunes the rig, and a contact logged while it answers carries its
// frequency. Without Rig.ini none of this happens; in WRITELOG the rig is
// not used (the paper log's bands are typed).
#pragma once

#include <cstdint>
#include <string>

// Reads Rig.ini and opens its rig for a live run, and shows on the setup
// form, on a row of its own below the operating mode, what the rig is and
// whether it answers, or why there is none. Without Rig.ini no row is
// shown and any rig opened before is let go.
void StartRig();

// Takes in the rig's last reading: steps the band when the rig is tuned
// into another of the six bands, and keeps the status line up to date.
// From the clock tick, so only in the live modes.
void RigTick();

// The frequency on the bottom edge of the QSO list frame (kHz with one
// decimal, marked when outside every band, or "no rig answer"), and a
// notice when the rig's mode plainly disagrees with the run's; written when
// it changed, or always on a redraw of the main screen.
void ShowRigStatus(bool redraw = false);

// After the operator stepped the band: the rig is tuned to the last
// frequency it had there, or to a start frequency of the band for the run's
// mode.
void TuneRigToBand(int band);

// The frequency column of a contact logged now on the band: the rig's
// frequency in whole kHz while it answers on that band; empty (the band's
// own text) otherwise.
std::string RigFrequencyColumn(int band);

// The start frequency of a band (1..6) for CW or phone, in Hz.
std::int64_t BandStartHz(int band, bool cw);
// The rig's frequency as shown: kHz with one decimal ("14025.0 kHz").
std::string KhzText(std::int64_t hz);
