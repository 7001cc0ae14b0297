// The rig's own keyer, through the rig of Rig.ini (the Rig service and its
// Hamlib thread): each character goes out with Hamlib's send_morse (a word
// space with the letter after it, as rigs take no text of spaces alone),
// the speed as its keyer-speed level, Esc as stop_morse where the rig has
// it. The rig does not say how far it has come, so the program estimates
// from the speed; it keys the transmitter with its own break-in. Letters
// the rig's keyer has no sign for (the understood sign, some Cyrillic) are
// left out. A rig that stops answering keys nothing until it answers again;
// one that refuses the Morse, until its mode changes or a while has passed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/real/text_keyers.h"

class RigTextKeyer : public RealTextKeyer {
 public:
  // retryMs: how long a refusal of send_morse keeps the keyer away before
  // the rig is tried again.
  explicit RigTextKeyer(Rig* rig, int retryMs = 30000);

  bool Connect(int waitMs) override;
  void Close() override;

  bool Send(std::string_view elements) override;
  void Speed(int wpm) override;
  void PttLead(int) override {}
  void Stop() override;
  void Poll() override;
  int Pending() override { return -1; }
  std::optional<bool> Done() override { return std::nullopt; }
  bool Interrupted() override { return false; }
  std::string Trouble() override;
  std::string Describe() override { return "the rig's keyer"; }

 private:
  Rig* rig_;
  std::int64_t retryNs_;
  bool spaceWaiting_ = false;
  std::uint64_t lastMorse_ = 0;
  // The first Morse request since the rig's keyer was (again) taken to
  // accept it.
  std::uint64_t firstMorse_ = 0;
  std::string refused_;
  std::int64_t refusedAt_ = 0;
  RigMode refusedMode_ = RigMode::kUnknown;
};
