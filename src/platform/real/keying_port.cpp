#include "platform/real/keying_port.h"

bool RealKeyingPort::Select(int port, std::string* notice) {
  if (port == 7) return true;
  if (notice) {
    if (port >= 1 && port <= 4) {
      *notice = "COM" + std::to_string(port) + ": serial keying is not built yet, working as NONE";
    } else if (port >= 5 && port <= 6) {
      *notice = "LPT" + std::to_string(port - 4) + ": parallel keying is not built yet, working as NONE";
    } else {
      *notice = "no such keying port, working as NONE";
    }
  }
  return false;
}

void RealKeyingPort::Write(std::uint8_t) {}

std::uint8_t RealKeyingPort::ReadControl() { return 0; }
