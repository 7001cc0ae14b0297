// The speaker's record read back as Morse at one pitch, so that a simulated
// station is heard apart from the sidetone and from other stations: each
// transmission (closed by a silence longer than a word space and a half) as
// text, with a blank for every word space.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "support/morse_decode.h"

namespace morse {

// Tone at hz starts an interval; silence or another pitch ends it.
inline std::vector<KeyDown> ToneAt(const std::vector<FakeSpeaker::Event>& events, int hz) {
  std::vector<KeyDown> out;
  bool on = false;
  for (const auto& e : events) {
    if (e.hz == hz && !on) {
      out.push_back({e.at, e.at});
      on = true;
    } else if (e.hz != hz && on) {
      out.back().end = e.at;
      on = false;
    }
  }
  if (on) out.pop_back();  // still sounding: not a whole element
  return out;
}

struct Heard {
  std::string text;
  MonoNs start = 0;  // first key-down
  MonoNs end = 0;    // end of the last element
  MonoNs unit = 0;   // the dot unit of its first character
};

// The key-downs of the trainer's voices at hz as they sound: each voice's
// keying from the moment it counts from, cut where it was stopped.
inline std::vector<KeyDown> VoiceDowns(const std::vector<FakeSpeaker::VoiceRecord>& voices, int hz) {
  std::vector<KeyDown> out;
  for (const auto& r : voices) {
    if (r.v.hz != hz) continue;
    for (const auto& [down, up] : r.v.keyDowns) {
      const MonoNs a = r.at + down, b = std::min(r.at + up, r.End());
      if (a < b) out.push_back({a, b});
    }
  }
  std::sort(out.begin(), out.end(), [](const KeyDown& x, const KeyDown& y) { return x.start < y.start; });
  return out;
}

// Key-downs read as transmissions, sent with the dot units given.
inline std::vector<Heard> Transmissions(const std::vector<KeyDown>& downs, const std::vector<MonoNs>& units) {
  std::vector<Heard> out;
  if (downs.empty()) return out;
  const std::vector<Symbol> symbols = Decode(downs, units, std::numeric_limits<MonoNs>::max() / 2);
  std::size_t element = 0;
  bool open = false;
  for (const Symbol& s : symbols) {
    if (!open) {
      out.push_back({"", s.start, 0, s.unit});
      open = true;
    }
    out.back().text += s.c;
    element += s.pattern.size();
    out.back().end = downs[element - 1].end;
    if (s.gapAfter > 7 * s.unit) {
      open = false;
    } else if (s.gapAfter > 3 * s.unit) {
      out.back().text += ' ';
    }
  }
  return out;
}

// The transmissions at hz, sent with the dot units given.
inline std::vector<Heard> Transmissions(const std::vector<FakeSpeaker::Event>& events, int hz,
                                        const std::vector<MonoNs>& units) {
  return Transmissions(ToneAt(events, hz), units);
}
inline std::vector<Heard> Transmissions(const std::vector<FakeSpeaker::VoiceRecord>& voices, int hz,
                                        const std::vector<MonoNs>& units) {
  return Transmissions(VoiceDowns(voices, hz), units);
}

inline std::vector<std::string> Texts(const std::vector<Heard>& heard) {
  std::vector<std::string> out;
  for (const Heard& h : heard) out.push_back(h.text);
  return out;
}

}  // namespace morse
