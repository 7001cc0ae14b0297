// WAV files of the voice messages: read from 16-bit PCM in one or two
// channels at any rate (two channels become their average), written as one
// channel. The reader takes any bytes: a file cut short keeps the whole
// frames it has, chunks it does not know are passed over, and what it
// cannot play is refused with a short reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The recording in a WAV file, or nothing with the reason in why.
std::optional<SoundClip> ParseWav(std::string_view bytes, std::string* why = nullptr);
// A mono 16-bit PCM WAV file of the clip.
std::string WavBytes(const SoundClip& clip);
