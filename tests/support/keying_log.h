// Keying recorded as line changes, one a line, as the modem-line shim logs
// them ("<ns> lines DTR=<0|1> RTS=<0|1>"; other lines are skipped): the
// key-down (DTR) and PTT (RTS) intervals, and the text decoded at a known
// speed with real timing, each element and gap taken as the nearest whole
// dot units (a word space five or more).
#pragma once

#include <algorithm>
#include <climits>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "support/morse_decode.h"

namespace keying {

struct Change {
  MonoNs at = 0;
  bool dtr = false, rts = false;
};

inline std::vector<Change> Read(std::istream& in, MonoNs since = 0) {
  std::vector<Change> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    long long at = 0;
    std::string what, dtr, rts;
    l >> at >> what >> dtr >> rts;
    if (what == "lines" && at >= since) out.push_back({at, dtr == "DTR=1", rts == "RTS=1"});
  }
  return out;
}

inline std::vector<morse::KeyDown> Intervals(const std::vector<Change>& log, bool Change::*line) {
  std::vector<morse::KeyDown> out;
  bool on = false;
  for (const Change& c : log) {
    if (c.*line && !on) out.push_back({c.at, c.at});
    if (!(c.*line) && on) out.back().end = c.at;
    on = c.*line;
  }
  return out;
}

inline std::string Decode(const std::vector<morse::KeyDown>& downs, int wpm) {
  const double unit = 1.2e9 / wpm;
  std::string out, pattern;
  for (std::size_t i = 0; i < downs.size(); ++i) {
    pattern += static_cast<double>(downs[i].end - downs[i].start) < 2 * unit ? '.' : '-';
    const double gap = i + 1 < downs.size() ? static_cast<double>(downs[i + 1].start - downs[i].end) : 1e18;
    if (gap < 2 * unit) continue;
    out += morse::CharacterOf(pattern);
    pattern.clear();
    if (gap >= 5 * unit && i + 1 < downs.size()) out += ' ';
  }
  return out;
}

// The same intervals written as the shim writes them; an interval that
// ends at INT64_MAX is still on.
inline std::string Lines(const std::vector<morse::KeyDown>& keying, const std::vector<morse::KeyDown>& ptt) {
  struct Edge {
    MonoNs at;
    int line;  // 0 key, 1 PTT
    bool on;
  };
  std::vector<Edge> edges;
  for (const auto& d : keying) edges.push_back({d.start, 0, true}), edges.push_back({d.end, 0, false});
  for (const auto& p : ptt) {
    edges.push_back({p.start, 1, true});
    if (p.end != INT64_MAX) edges.push_back({p.end, 1, false});
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
  std::string out;
  bool dtr = false, rts = false;
  for (const Edge& e : edges) {
    (e.line == 0 ? dtr : rts) = e.on;
    out += std::to_string(e.at) + " lines DTR=" + (dtr ? "1" : "0") + " RTS=" + (rts ? "1" : "0") + "\n";
  }
  return out;
}

}  // namespace keying
