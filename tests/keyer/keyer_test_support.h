// A keyer ready to send on the fake platform: CW, OPERATING, COM1, an exact
// delay (the dot table of a 300-hundredths measurement), and the port's
// writes read back as a timeline or as decoded Morse.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "support/morse_decode.h"
#include "support/scenario.h"

class KeyerTest : public ::testing::Test {
 protected:
  KeyerTest() { Prepare(14); }

  // A fresh program state, keying at the step on the port.
  void Prepare(int step, int port = 1) {
    ResetProgramState();
    BuildKeyTable();
    BuildMorseTable();
    ContestSettings& s = Settings();
    s.emissionMode = kCw;
    s.operatingMode = kOperating;
    s.speedIndex = static_cast<std::uint8_t>(step);
    s.ownCall = "UA3AAA";
    gKeyer.MeasuredCentis = 300;
    FillDotTable();
    ScaleTimings();
    SetKeyingPort(port, nullptr);
    gKeyer.CurrentStep = step;
    Restart();
  }
  // Forgets what was written so far; times count from now.
  void Restart() {
    sc.fake.port.writes.clear();
    sc.fake.port.arms.clear();
    sc.fake.port.disarms.clear();
    sc.fake.speaker.events.clear();
    t0 = sc.fake.clock.Now();
  }
  void PttLead(int ms) {
    Settings().pttDelayMs = static_cast<std::uint16_t>(ms);
    ScaleTimings();
  }

  static MonoNs Ms(double ms) { return static_cast<MonoNs>(ms * kNsPerMs); }
  // Every sleep from now on wakes this much after its deadline.
  void WakeLate(double ms) {
    sc.fake.clock.onSleep = [this, ms](MonoNs from, MonoNs to) {
      sc.fake.clock.Advance((to > from ? to - from : 0) + Ms(ms));
    };
  }
  double Elapsed() { return static_cast<double>(sc.fake.clock.Now() - t0) / kNsPerMs; }

  // (milliseconds since t0, byte) of every port write.
  std::vector<std::pair<double, int>> Writes() const {
    std::vector<std::pair<double, int>> out;
    for (const auto& w : sc.fake.port.writes) out.emplace_back(static_cast<double>(w.at - t0) / kNsPerMs, w.value);
    return out;
  }

  // The characters keyed so far, decoded with the dot units of the given
  // steps; the last gap runs to the last port write (the PTT release).
  std::vector<morse::Symbol> Sent(const std::vector<int>& steps) const {
    std::vector<MonoNs> units;
    for (int s : steps) units.push_back(Ms(gKeyer.DotTable[static_cast<std::size_t>(s)]));
    const auto& w = sc.fake.port.writes;
    const MonoNs end = w.empty() ? t0 : w.back().at;
    return morse::Decode(morse::KeyDowns(w, gKeyer.KeyDownByte), units, end);
  }

  // The decoded text with "{step}" where the speed changes and the silence
  // beyond each character's own three units: " " for a word space at
  // speedIndex, "%" for a three-unit pause, "<ms>" for any other.
  std::string Rendered(const std::vector<int>& steps) const {
    std::string out;
    MonoNs unit = 0;
    const MonoNs wordSpace = 2 * Ms(gKeyer.DotTable[Settings().speedIndex]);
    for (const morse::Symbol& s : Sent(steps)) {
      if (s.unit != unit) {
        for (int step : steps)
          if (Ms(gKeyer.DotTable[static_cast<std::size_t>(step)]) == s.unit) {
            out += "{" + std::to_string(step) + "}";
            break;
          }
        unit = s.unit;
      }
      out += s.c;
      const MonoNs extra = s.gapAfter - 3 * s.unit;
      if (extra == wordSpace) {
        out += ' ';
      } else if (extra == 3 * s.unit) {
        out += '%';
      } else if (extra != 0) {
        out += "<" + std::to_string(extra / kNsPerMs) + ">";
      }
    }
    return out;
  }

  Scenario sc;
  MonoNs t0 = 0;
};
