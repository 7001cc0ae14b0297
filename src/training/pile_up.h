// The trainer on a band: after a CQ, one to CALLERS stations call at once,
// each at its own pitch, speed, start delay and level, mixed into one sound.
// The operator picks one by sending its call, whole or in part ("UA3?", a
// '?' for the characters not copied): the stations that match answer, the
// others wait, and when nobody matches they call again. The station whose
// call is sent is worked as the single station is (it becomes the pass's
// SimStation, against which the contact is judged); after "+" the others
// call again and new ones join. In search and pounce, and for everything
// the station says, the single station's dialogue holds; only the sound is
// the band's: every station is a voice of its own, with its fading and its
// operator's hand.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "training/sim_station.h"

// What the trainer answers to what the operator just did, on the band: as
// SimReply, played as voices; moves CwState on.
void BandReply();

// Whether a sent call picks a station: a '?' stands for characters not
// copied (any number of them), so "UA3?" is a call beginning UA3 and "?ABC"
// one ending ABC; without '?', a part of the call of two characters or more
// ("3AB"), or the call copied with one wrong character (two in a call of six
// or more).
bool CallMatches(std::string_view sent, std::string_view call);
