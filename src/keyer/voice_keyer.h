// The voice keyer of a phone run: the function keys play the recordings of
// the Voice folder (Voice/F1.wav .. Voice/F10.wav, Voice/SF1.wav ..
// Voice/SF10.wav, Voice/TU.wav for "+"), Ins speaks the other call and the
// sent exchange from the recordings of the letters, digits and "/" in
// Voice/letters, all with the bookkeeping the CW keys have. PTT is keyed for
// the whole message with the PTT lead time (the RTS line of the COM port of
// Ports.ini's PTT= line, or the rig), or left to the transmitter's VOX.
// While a message plays the entry line works and keys are handled as while
// CW is sent: Esc stops it, a function key waits and follows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/voice_files.h"

// A phone run (phone, OPERATING or TRAINING): the sending keys speak.
bool VoiceKeyerOn();
// The slot has something to say: its file is there (25: every letter of the
// other call and the sent exchange is).
bool VoiceSlotReady(int slot);
// The duplicate answer (the other call spoken) can be given.
bool VoiceDupeReady();

// Plays slot 1..21, or 25 (the call and the exchange spoken), as SendSlot
// sends it in CW; a slot that is not ready does nothing.
void PlayVoiceSlot(int slot);
// The other call spoken, then Voice/F8.wav.
void PlayVoiceDupeAnswer();

// The clips that speak the text letter by letter, silence trimmed from each
// and a short gap between them; nothing when a letter has no recording.
std::optional<std::vector<SoundClip>> SpokenText(std::string_view text);
// The clip cut to the sound in it, with 10 ms kept on either side.
SoundClip TrimSilence(SoundClip clip);

// The setup's PTT step of a phone run: reads PTT= from Ports.ini, opens the
// line and shows it on the setup form (nothing is shown for VOX).
void SelectVoicePtt();
