// The real keyers that take text, behind the keying port: a WinKeyer-
// compatible chip on a serial device, the cwdaemon keying daemon over UDP,
// the rig's own keyer. Each is reached (or found away) by Connect, tries
// again by itself from Poll while it is away, and lets the transmitter go
// on Close.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_keyer.h"

class RealTextKeyer : public TextKeyer {
 public:
  // Reaches the keyer, waiting at most waitMs for its answer; false (with
  // Trouble telling why) when it cannot be reached now.
  virtual bool Connect(int waitMs) = 0;
  // Stops anything under way and gives the keyer back.
  virtual void Close() = 0;
};

// Monotonic nanoseconds, as the real clock reads them.
std::int64_t TextKeyerNow();
// A short reason for a system error, for the status line.
std::string TextKeyerTrouble(int error);
