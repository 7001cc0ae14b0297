// What keys the transmitter for the voice messages of a phone run, as the
// PTT= line of Ports.ini says: kPttVox (no line: the transmitter's VOX), 1..4
// (the RTS line of COM1..COM4) or kPttRig.
#pragma once

#include <string>

inline constexpr int kVoicePttVox = 0, kVoicePttRig = 8;

int VoicePttSetting();
// The rig for PTT=RIG: the one the setup opened from Rig.ini. False with
// the reason when there is none.
bool PttRigReady(std::string* why);
