#include "training/station_keying.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "keyer/keyer_state.h"
#include "keyer/morse_table.h"

namespace {

bool Keyable(char x) { return x == '"' || (x >= '/' && x <= 'Z'); }

// A small generator of the lid's own, so that one station's unevenness is
// one draw of the program's random source, not one per element.
struct Wobble {
  std::uint32_t state;
  explicit Wobble(std::uint32_t seed) : state(seed ? seed : 1) {}
  double Next() {  // -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

}  // namespace

KeySpans StationKeying(std::string_view text, MonoNs dot, const KeyingHabit& habit) {
  KeySpans spans;
  MonoNs t = 0;
  const bool exact = habit.Exact();
  Wobble wobble(habit.seed);
  // A length of `dots` dots as the hand makes it; never shorter than a
  // third of a dot, which no ear would take for an element.
  auto hand = [&](double dots, double weight) {
    if (exact) return static_cast<MonoNs>(std::lround(dots)) * dot;
    const double d = dots + weight + habit.jitter * wobble.Next();
    return static_cast<MonoNs>(std::llround(std::max(d, 1.0 / 3) * static_cast<double>(dot)));
  };
  for (char x : text) {
    if (x == ' ') {
      t += exact ? 2 * dot : static_cast<MonoNs>(std::llround(2 * habit.spacing * static_cast<double>(dot)));
      continue;
    }
    if (!Keyable(x)) continue;
    const std::string& pattern = Keyer().MorseTable[static_cast<std::size_t>(MorseEntry(static_cast<unsigned char>(x)))];
    if (pattern.empty()) continue;
    for (char digit : pattern) {
      const double length = digit == '3' ? habit.dashRatio : digit - '0';
      const MonoNs down = hand(length, habit.weight);
      spans.push_back({t, t + down});
      t += down + hand(1, -habit.weight);
    }
    // The end of a character: two more dots after the element's gap.
    t += exact ? 2 * dot : static_cast<MonoNs>(std::llround(2 * habit.spacing * static_cast<double>(dot)));
  }
  return spans;
}
