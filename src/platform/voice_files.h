// The names of the recordings of a phone run in the Voice folder: the
// messages of the function keys and "+" (Voice/F1.wav .. Voice/F10.wav,
// Voice/SF1.wav .. Voice/SF10.wav, Voice/TU.wav) and the letters, digits and
// "/" of a call or an exchange (Voice/letters). The voice keyer and the
// --record and --play commands name the same files.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kVoiceFolder = "Voice";

// The recording of message slot 1..20 or 21 (TU), e.g. "Voice/SF3.wav";
// empty for the other slots.
std::string VoiceFileName(int slot);
// The file of a voice message named on the command line: F1..F10,
// SF1..SF10, TU, a letter, a digit, "/" or SLASH, in any letter case; empty
// for another name.
std::string VoiceFileOfName(std::string_view name);
// The recording of a character of a call or an exchange ("Voice/letters/
// A.wav", "Voice/letters/slash.wav"); empty for a character without one.
std::string LetterFileName(char c);
