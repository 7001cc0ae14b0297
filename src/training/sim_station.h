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
  // Serial number, a blank and the locator with the station's zeros sent as
  // its cut letter, e.g. "T45 KO74": what the station sends.
  std::string replyExchange;
  int toneHz = 0;  // pitch of its signal, 300..699
  // The station closed the contact with its courtesy: it answers no more,
  // and the next transmission that wants an answer brings a new station,
  // but it is still there to judge the contact it closed when that is
  // logged.
  bool finished = false;
  // Its last answer to the exchange asked for a repeat ("?", "NR ?"): a
  // contact logged now is one it never confirmed.
  bool askedRepeat = false;
};
