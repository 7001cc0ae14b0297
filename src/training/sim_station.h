// The simulated station the trainer plays while a contact is worked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// How an operator's hand keys: exact (the defaults), or a lid's uneven
// keying, with key-downs longer or shorter than the gaps (weight, in dots),
// dashes of their own length (dashRatio, in dots), letter and word spaces
// stretched or squeezed (spacing) and every element a little off (jitter,
// in dots, drawn from seed).
struct KeyingHabit {
  double weight = 0;
  double dashRatio = 3;
  double spacing = 1;
  double jitter = 0;
  std::uint32_t seed = 1;
  bool Exact() const { return weight == 0 && dashRatio == 3 && spacing == 1 && jitter == 0; }
};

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

  // On the band (pile-ups, noise, fading, operators): how it sounds and
  // behaves. Unused by the single station.
  int speedStep = 0;  // its own; the worked station's is the pass's SimSpeedStep
  double level = 0;   // peak amplitude of its signal, full scale 1.0
  int voice = -1;     // the speaker's voice it sounds on
  int patience = 0;   // calls it still makes in a pile-up before it gives up
  bool callsTwice = false;       // sends its call twice
  bool repeatsExchange = false;  // sends its exchange twice unasked
  KeyingHabit keying;
  double fadeDepth = 0;  // its slow fading (0: none)
  MonoNs fadePeriod = 0, fadeOrigin = 0;
};
