// The real keyers that take text, behind the keying port: a WinKeyer-
// compatible chip on a serial device, the cwdaemon keying daemon over UDP,
// the rig's own keyer. Each is reached (or found away) by Connect, tries
// again by itself from Poll while it is away, and lets the transmitter go
// on Close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text_keyer.h"

struct TextKeyerMap;  // platform/ports_ini.h

class RealTextKeyer : public TextKeyer {
 public:
  // Reaches the keyer, waiting at most waitMs for its answer; false (with
  // Trouble telling why) when it cannot be reached now.
  virtual bool Connect(int waitMs) = 0;
  // Stops anything under way and gives the keyer back.
  virtual void Close() = 0;
};

// The keyer a Ports.ini mapping names (a relative chip device is looked
// up in directory; the rig's keyer is that of the rig given); nullptr for
// one this program cannot drive.
class Rig;
std::unique_ptr<RealTextKeyer> MakeTextKeyer(const TextKeyerMap& map, const std::string& directory, Rig* rig);

// Monotonic nanoseconds, as the real clock reads them.
std::int64_t TextKeyerNow();
// A short reason for a system error, for the status line.
std::string TextKeyerTrouble(int error);
