// A simulated station's Morse as key-down spans: the text the station sends
// turned into the moments its key goes down and up, for the speaker to
// sound as a voice. With an exact hand the timing is the keyer's own
// (element gaps of a dot, three between characters, five between words, as
// the single station keys); a lid's hand is off by its habit.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "training/sim_station.h"

using KeySpans = std::vector<std::pair<MonoNs, MonoNs>>;

// The spans of text keyed with a dot of `dot`, from 0; characters without a
// Morse pattern are skipped, a blank is a word space.
KeySpans StationKeying(std::string_view text, MonoNs dot, const KeyingHabit& habit = {});
