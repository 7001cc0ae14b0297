// tamrod --record NAME and --play NAME: a voice message recorded from the
// default capture device until Enter, with a level meter, and written to its
// file in the Voice folder (Voice/F1.wav, Voice/letters/A.wav ...); or a
// message played on the sound device for checking. Run from main before the
// terminal is taken; the exit code is the program's.
#pragma once

#include <string>

// name: F1..F10, SF1..SF10, TU, a letter, a digit or "/" (slash). The
// recording comes from ALSA's default capture device; the playing goes to
// the sound device of Ports.ini's SOUND= line, as the program's sound does.
int RunRecordCommand(const std::string& name);
int RunPlayCommand(const std::string& name);
