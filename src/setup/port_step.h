// The setup step that chooses the keying port and the sidetone, and shows
// the sound device named in Ports.ini, or why there is no sound.
#pragma once

void SelectSoundAndPort();
