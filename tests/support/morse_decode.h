// Reads recorded keying back as text: the key-down intervals from the port
// writes (or the sidetone), split into characters by their gaps and
// decoded with a Morse table of its own. Timing on the virtual clock is
// exact, so elements and gaps are whole dot units; the dot units that may
// occur are given, which settles the rare case where a dash at one speed is
// a dot at another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace morse {

struct KeyDown {
  MonoNs start = 0, end = 0;
};

// A write of keyDown starts an interval, any other byte ends it.
inline std::vector<KeyDown> KeyDowns(const std::vector<FakeKeyingPort::Event>& writes, std::uint8_t keyDown) {
  std::vector<KeyDown> out;
  bool down = false;
  for (const auto& w : writes) {
    if (w.value == keyDown && !down) {
      out.push_back({w.at, w.at});
      down = true;
    } else if (w.value != keyDown && down) {
      out.back().end = w.at;
      down = false;
    }
  }
  return out;
}

// The same from the speaker: a tone starts an interval, silence ends it.
inline std::vector<KeyDown> ToneOn(const std::vector<FakeSpeaker::Event>& events) {
  std::vector<KeyDown> out;
  bool on = false;
  for (const auto& e : events) {
    if (e.hz != 0 && !on) {
      out.push_back({e.at, e.at});
      on = true;
    } else if (e.hz == 0 && on) {
      out.back().end = e.at;
      on = false;
    }
  }
  return out;
}

// International Morse Code ("." dot, "-" dash); the quote is the
// understood sign the keyer gives both quotes.
inline char CharacterOf(std::string_view pattern) {
  struct Entry {
    char c;
    std::string_view p;
  };
  static constexpr Entry kTable[] = {
      {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
      {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
      {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
      {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
      {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
      {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
      {'/', "-..-."}, {'?', "..--.."}, {'"', "...-."},
  };
  for (const Entry& e : kTable)
    if (e.p == pattern) return e.c;
  return '*';
}

struct Symbol {
  char c = '*';            // '*' when the pattern is not in the table
  std::string pattern;     // "." and "-"
  MonoNs unit = 0;         // the dot unit it was sent with
  MonoNs start = 0;
  MonoNs gapAfter = 0;     // key up after its last element, to the next one or to end
};

// Splits the intervals into characters: within one the elements are one or
// three units long and one unit apart. end closes the last gap (the PTT
// release, say).
inline std::vector<Symbol> Decode(const std::vector<KeyDown>& downs, const std::vector<MonoNs>& units, MonoNs end) {
  std::vector<Symbol> out;
  auto gapAfter = [&](std::size_t i) { return (i + 1 < downs.size() ? downs[i + 1].start : end) - downs[i].end; };
  std::size_t i = 0;
  while (i < downs.size()) {
    const MonoNs first = downs[i].end - downs[i].start;
    MonoNs unit = 0;
    for (MonoNs u : units) {
      if (first != u && first != 3 * u) continue;
      const MonoNs gap = gapAfter(i);
      // A unit that fits the gap too (one unit inside a character, at least
      // three after it) wins over one that only fits the element.
      if (gap == u || gap >= 3 * u) {
        unit = u;
        break;
      }
      if (unit == 0) unit = u;
    }
    Symbol s;
    s.start = downs[i].start;
    s.unit = unit != 0 ? unit : first;
    for (;;) {
      const MonoNs d = downs[i].end - downs[i].start;
      s.pattern += d == s.unit ? '.' : d == 3 * s.unit ? '-' : '?';
      s.gapAfter = gapAfter(i);
      ++i;
      if (i >= downs.size() || s.gapAfter != s.unit) break;
    }
    s.c = CharacterOf(s.pattern);
    out.push_back(s);
  }
  return out;
}

inline std::string Text(const std::vector<Symbol>& symbols) {
  std::string out;
  for (const Symbol& s : symbols) out += s.c;
  return out;
}

}  // namespace morse
