#include "platform/real/rig_keyer.h"

#include <poll.h>

#include "platform/morse_text.h"

RigTextKeyer::RigTextKeyer(Rig* rig, int retryMs) : rig_(rig), retryNs_(retryMs * 1'000'000LL) {}

bool RigTextKeyer::Connect(int waitMs) {
  // The rig was opened with the setup's rig row and its first answer waited
  // for there; a little more time for a rig that is just coming up.
  const std::int64_t until = TextKeyerNow() + waitMs * 1'000'000LL;
  while (!Trouble().empty() && rig_ && rig_->IsOpen() && TextKeyerNow() < until) ::poll(nullptr, 0, 20);
  return Trouble().empty();
}

void RigTextKeyer::Close() {
  if (rig_ && rig_->IsOpen() && lastMorse_ != 0) rig_->StopMorse();
  spaceWaiting_ = false;
}

std::string RigTextKeyer::Trouble() {
  if (!rig_ || !rig_->IsOpen()) return "no rig (Rig.ini)";
  const RigReading r = rig_->Reading();
  if (!r.answering) return "no answer";
  if (!refused_.empty()) return refused_;
  return {};
}

void RigTextKeyer::Poll() {
  if (!rig_ || !rig_->IsOpen()) return;
  const RigReading r = rig_->Reading();
  // A refusal is tried again after a while, or at once when the rig's mode
  // has changed (switched to CW).
  if (!refused_.empty() && (TextKeyerNow() - refusedAt_ > retryNs_ || r.mode != refusedMode_)) {
    refused_.clear();
    firstMorse_ = 0;
  }
  // A rig whose keyer refuses the text (no send_morse in its Hamlib
  // backend, or not in CW) says so; only a refusal of Morse handed over
  // since it was last tried counts, not an older one the reading still
  // names.
  if (refused_.empty() && firstMorse_ != 0 && r.requestFailed >= firstMorse_ &&
      r.requestFailure.rfind("send Morse", 0) == 0) {
    refused_ = "refuses CW";
    refusedAt_ = TextKeyerNow();
    refusedMode_ = r.mode;
  }
}

bool RigTextKeyer::Send(std::string_view elements) {
  if (!Trouble().empty()) return false;
  if (elements.empty()) {
    spaceWaiting_ = true;
    return true;
  }
  const char letter = MorseLetter(elements);
  if (letter == 0) return false;
  std::string text(1, letter);
  if (spaceWaiting_) text.insert(0, 1, ' ');
  spaceWaiting_ = false;
  lastMorse_ = rig_->SendMorse(text);
  if (firstMorse_ == 0) firstMorse_ = lastMorse_;
  return true;
}

void RigTextKeyer::Speed(int wpm) {
  if (rig_ && rig_->IsOpen()) rig_->SetKeyerSpeed(wpm);
}

void RigTextKeyer::Stop() {
  spaceWaiting_ = false;
  if (rig_ && rig_->IsOpen()) rig_->StopMorse();
}
