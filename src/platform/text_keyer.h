// A keyer that takes characters and times the elements itself: a keyer chip
// on a serial line, a keying daemon on the network, the rig's own keyer. It
// stands behind a keying port name as the line ports do (Ports.ini maps the
// name to it); the program hands it one character at a time, a little ahead
// of its sending, and follows how far it has come. The keyer keys PTT around
// what it sends, with the lead time it was given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class TextKeyer {
 public:
  virtual ~TextKeyer() = default;

  // Hands over one character, written as its elements ("1" a dot, "3" a
  // dash, as in the Morse table), or a word space when elements is empty.
  // False when the keyer has no way to send that character (nothing was
  // handed over then).
  virtual bool Send(std::string_view elements) = 0;
  // The speed of what is handed over from now on, in words per minute.
  virtual void Speed(int wpm) = 0;
  // The PTT lead time before the first element after PTT goes on.
  virtual void PttLead(int ms) = 0;
  // Stops at once: what was handed over and not yet sent is dropped, PTT
  // goes off as the keyer lets it go.
  virtual void Stop() = 0;

  // Reads what the keyer reported and, while it is away, tries to reach it
  // again now and then. Never waits; the program calls it often.
  virtual void Poll() = 0;
  // How many of the characters handed over since the last Stop are still to
  // be sent, or -1 when the keyer does not count them (the program then
  // estimates from the speed).
  virtual int Pending() = 0;
  // Whether the keyer has sent everything handed over: true, false while it
  // is still at it, nullopt when it does not say.
  virtual std::optional<bool> Done() = 0;
  // True once after the keyer dropped what it had been given on its own (an
  // operator's paddle breaking in).
  virtual bool Interrupted() = 0;
  // Empty while the keyer can be used; otherwise a short reason ("no
  // answer", "unplugged"), and the program keys nothing until it is back.
  virtual std::string Trouble() = 0;
  // What stands behind the port, for the setup screen: "keyer chip on
  // /dev/ttyUSB1, version 23".
  virtual std::string Describe() = 0;
  // The dot units a word space adds to the gap after a character, as this
  // keyer keys it (4 make the seven of the Morse standard).
  virtual int WordSpaceUnits() { return 4; }
};
