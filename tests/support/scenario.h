// The whole program on the fake platform: a script of keys on a virtual
// clock, the screen buffer read back as text and colours, the files
// written, and the way the run ended.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/keys.h"

struct RunResult {
  bool exited = false;        // the program ended (else it ran out of keys)
  int code = -1;              // its exit code
  std::string message;        // the error report of a fatal end
};

class Scenario {
 public:
  Scenario();

  // Plain characters (CP866 bytes), each delayMs after the one before.
  Scenario& Type(std::string_view text, int delayMs = 0);
  // An extended key: 0 then the scan code.
  Scenario& Ext(std::uint8_t scan, int delayMs = 0);
  Scenario& Alt(char letter, int delayMs = 0);
  // Esc and then the letter typed quickly, which the terminal hands over as
  // Alt+letter (its Meta prefix): the same bytes as Alt held with it.
  Scenario& EscThen(char letter, int delayMs = 0);
  Scenario& Wait(int ms);

  // Runs the program from start-up until it ends or waits for keys after the
  // script has run out.
  RunResult Run();
  // Runs any part of the program the same way.
  template <typename F>
  RunResult RunPart(F&& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return RunResult{true, e.code, e.message};
    } catch (const ScriptExhausted&) {
    }
    return RunResult{};
  }

  // Screen rows (1-based) as UTF-8 text, and the colours of a cell.
  std::string Row(int row) const;
  std::string Text(int col, int row, int width) const;
  std::string Dump() const;
  int Fg(int col, int row) const;
  int Bg(int col, int row) const;

  // What read gives (the text of a part of the screen, a flag) as it stood
  // at moments of virtual time: read the first time the program waits for
  // a key at or after each moment (between the dot units of a message too).
  void ReadAt(std::vector<int> ms, std::function<std::string()> read);
  // The reading at that moment; "(not reached)" when the run ended before.
  std::string SeenAt(int ms) const;

  FakePlatform fake;
  // Whole-program runs find a usual Texts.lst unless the test put its own or
  // clears this (the start-up then shows its missing-file notice).
  bool withMessageFile = true;

 private:
  int pendingDelayMs_ = 0;
  std::map<int, std::string> seen_;
};

// The alt-key scan code of a letter.
std::uint8_t AltScan(char letter);
