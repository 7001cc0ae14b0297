// The simulated station the trainer plays while a contact is worked.
#pragma once

#include <string>

struct SimStationRecord {
  std::string call;  // up to 10; empty when no station is being simulated
  // The call as it was when the station was created (up to 10): what the
  // logged call is judged against.
  std::string generatedCall;
  // Serial number followed directly by the locator, as the operator should
  // log it, e.g. "045KO74" (up to 8): what the logged exchange is judged
  // against.
  std::string expectedExchange;
};
