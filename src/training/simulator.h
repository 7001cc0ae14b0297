// The trainer: in TRAINING one simulated station at a time answers the
// operator's transmissions in Morse on the speaker, at its own pitch and
// speed, and holds what it really sent so that the logged contact can be
// judged.
#pragma once

#include <string>

#include "keyer/keyer_state.h"
#include "training/sim_station.h"

// The single station's answer to what the operator just did (CwState 1, 3,
// 5 or 7), played at once; moves CwState on. A station is created when there
// is none. SimReply (training/sim_reply) gives it when the trainer's band is
// off.
void SingleStationReply();
// A new station: the call typed in the call field (3 characters or more) or
// a random one from the stations list, its serial number, locator, cut
// letter for zero, pitch and speed. No station when there is no call to
// take.
void CreateSimStation();
// A new station with the given call (none when it is empty): its serial,
// locator, cut letter, pitch and its own speed step (speedStep).
void FillSimStation(SimStationRecord& station, const std::string& call);
// The station's answer to the state the operator left (CwState 1, 3, 5 or
// 7; empty for the others), drawn as SimReply draws it, cut to 18 characters
// but never inside the exchange; moves CwState on.
std::string NextSimAnswer(int& cwState, SimStationRecord& station);
// After keys typed during an answer: the partial-call display follows a
// changed call field.
void RefreshChangedCall();
// Keys one character of the answer on the speaker at the station's pitch
// and speed; keys pressed meanwhile go to HandleSimKey.
void SimKeyCharacter(char x);
// One key pressed while the station's answer is played: the entry line
// takes it, and the keys that send something cut the answer off.
void HandleSimKey();
// The contact was cleared (Alt+W, Ctrl+W) while something was sounding: the
// station is gone, so the next transmission brings a new one and no contact
// is judged against it, and nothing is pending (CwState 0). Cleared during
// its answer, it falls silent.
void EndSimStation();
// Ctrl+F9 (slower) and Ctrl+F10 (faster): the slowest step of the stations
// that come next moves within 10..25, and the range of their speeds is
// shown on the status line for a moment.
void StepSimSpeed(SpeedStep direction);
// A key of the trainer's pressed while something sounds: Ctrl+F9 and
// Ctrl+F10 in TRAINING (StepSimSpeed) and the keys of the trainer's band
// (TrainerSettingKey). True when it was one of them.
bool TrainerKeyWhileSounding(std::uint8_t scan);
// The stations' speeds in WpM, slowest first: "20-40".
std::string SimSpeedRange();
