// The keying port. This version keys nothing: NONE works, and a serial or
// parallel port is refused with a notice, so the keyer runs as NONE.
#pragma once

#include "platform/platform.h"

class RealKeyingPort : public KeyingPort {
 public:
  bool Select(int port, std::string* notice) override;
  void Write(std::uint8_t value) override;
  std::uint8_t ReadControl() override;
};
