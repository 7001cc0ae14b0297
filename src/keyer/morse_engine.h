// The Morse keying engine: the dot lengths of the 25 speed steps and their
// calibration, the keying port with its three bytes, the delay every element
// is timed with, and the primitives that key one character (the table of
// patterns is keyer/morse_table). The setup's speed check lives here too;
// its port step is setup/port_step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "keyer/morse_table.h"
#include "shell/shell_calls.h"


// Waits the given number of delay units (1 ms each). Successive delays run
// to one chain of absolute deadlines, so the work done between them does not
// lengthen the signal; a delay that begins well after the last one ended
// (idle time, or a hold-up of the machine longer than half the delay)
// starts from now.
void Delay(std::uint32_t units);
// The same wait (not looking at the keyboard) when the byte written at its
// end is known (-1: not known): the port is told it beforehand, so that it
// can be written on time should the program be held up.
void DelayThenWrite(std::uint32_t units, int byte);
// The same wait, running onKey for every key that comes meanwhile (it must
// read the key), so that a key is noticed at once.
void DelayPolled(std::uint32_t units, void (*onKey)());
// The next delay counts from now: a message's lead time from the moment PTT
// is switched on (the chain starts before the write, which on a USB adapter
// takes a while to reach the line, as every later edge's write does).
void RestartDelayChain();
// The dot unit of a speed step (outside 1..25 the nearest step).
std::uint16_t DotUnits(int step);

// Keys entry 1..89 at the message's CurrentStep; with poll, keys pressed
// meanwhile go to the sending-time key handler. An element that has begun
// runs to its end: the stop test comes after each element's gap.
// after: the byte written straight after the character's gap (the key-down
// of the next character, PTT off at the end of the message) unless the
// sending stops, or -1 when it is not known; asked as the last unit of the
// gap begins (keys handled before may have changed it), and the port is
// told it then.
void KeyCharacter(int entry, bool poll, const std::function<int()>& after = {});
// c keys at least one element (a sign without a pattern keys none).
bool KeysElements(unsigned char c);
// What comes at the end of a dot unit of a character: another unit, the
// key going up (the end of an element), the key going down (the next
// element, unless the sending stops), or the end of the character.
enum class UnitThen { kWait, kKeyUp, kKeyDown, kCharacterEnd };
// The elements of one character in Morse: for each digit of the pattern the
// key is down (down) for that many dot units (waitUnit) and up (up) for one;
// after the last the clock ticks and the character ends with two more units.
// Stops when stopped() says so after an element or a unit of the gap; true
// when the character was keyed whole. The keyer keys its own characters
// with it and the trainer the simulated station's. A waitUnit that takes a
// UnitThen is told what follows the unit.
template <class Down, class Up, class WaitUnit, class Stopped>
bool KeyElements(std::string_view pattern, Down down, Up up, WaitUnit waitUnit, Stopped stopped) {
  auto wait = [&waitUnit](UnitThen then) {
    if constexpr (std::is_invocable_v<WaitUnit&, UnitThen>) {
      waitUnit(then);
    } else {
      (void)then;
      waitUnit();
    }
  };
  for (std::size_t e = 0; e < pattern.size(); ++e) {
    down();
    const int units = pattern[e] - '0';
    for (int i = 0; i < units; ++i) wait(i + 1 < units ? UnitThen::kWait : UnitThen::kKeyUp);
    up();
    wait(e + 1 < pattern.size() ? UnitThen::kKeyDown : UnitThen::kWait);
    if (stopped()) return false;
  }
  WaitTick();
  for (int i = 0; i < 2; ++i) {
    wait(i == 0 ? UnitThen::kWait : UnitThen::kCharacterEnd);
    if (stopped()) return false;
  }
  return true;
}
// Keys entry 1..89 at speedIndex without looking at the keyboard.
void KeyBareCharacter(int entry);

// Writes one byte to the keying port (nothing for NONE or a port that could
// not be opened) and remembers whether PTT is on; where PTT is the rig's, a
// change of PTT goes to the rig. From the moment the transmitter goes on
// until it goes off the clock keeps strict time. A write that fails (a USB
// adapter pulled out) closes the port and says so on the status line.
void WritePort(std::uint8_t value);
// Run as a transmission begins (a message, the keyboard sender), before PTT
// goes on: the clock keeps strict time from here, and a chosen port that is
// not open (lost in use, or not there at the setup) is opened again, with a
// notice on the status line until the next transmission.
void BeginTransmission();
// Stops the sidetone and switches the transmitter off if it is on.
void ReleasePtt();

// Opens port 1..7 (COM1-COM4, LPT1, LPT2, NONE), forms its three bytes and
// writes the idle byte. False with the reason in notice when the port could
// not be opened: the keyer then keys nothing, as with NONE. The notice may
// also carry a word on the port's settings file with either result.
bool SetKeyingPort(int port, std::string* notice);
// Measures the delay (or takes the stored calibration) and fills DotTable.
void CheckCwSpeed();
// DotTable from MeasuredCentis.
void FillDotTable();
// PttDelayUnits and AutoCqStepUnits from the calibration.
void ScaleTimings();
