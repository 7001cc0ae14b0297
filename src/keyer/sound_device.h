// The sidetone's sound device: the one Ports.ini names (SOUND=hw:1), else
// ALSA's default. Chosen at start-up, before anything sounds, and again at
// the port step, where it is shown.
#pragma once

// Reads Ports.ini of the working folder and makes its sound device the one
// the speaker sounds on (opened again only when it changes).
void SelectSoundDevice();
