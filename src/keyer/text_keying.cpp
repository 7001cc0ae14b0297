#include "keyer/text_keying.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "keyer/keyer_data.h"
#include "keyer/status_line.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/morse_text.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

// How often the keyer's reports are read while the program waits on it.
constexpr MonoNs kPollNs = 5 * kNsPerMs;
// Characters outstanding (the one being keyed included) before the next is
// handed over: a keyer that reports each character sent gets one more in
// reserve, one that does not two, against an estimate running behind it.
constexpr int kReportedAhead = 2;
constexpr int kEstimatedAhead = 3;
// A keyer that says nothing this long after the estimate of its end is not
// waited for any longer.
constexpr MonoNs kGiveUpNs = 5000 * kNsPerMs;

TextKeyer* PortTextKeyer() {
  if (!gKeyer.TextPort || Sys().port == nullptr) return nullptr;
  return Sys().port->Text();
}

MonoNs Now() { return Sys().clock->Now(); }

// The words per minute a speed step is labelled with, which a keyer that
// takes text is told.
int WpmOfStep(int step) {
  const std::string_view label = SpeedLabels[static_cast<std::size_t>(std::clamp(step, kFastestSpeedStep, kSlowestSpeedStep))];
  int wpm = 0;
  std::from_chars(label.data(), label.data() + label.size(), wpm);
  return wpm;
}

// PARIS timing: a dot of 1200 ms divided by the speed.
MonoNs UnitNs(int wpm) { return 1200 * kNsPerMs / std::max(wpm, 1); }

void ToneOff() {
  if (!gKeyer.TextToneOn) return;
  Sys().speaker->NoSound();
  gKeyer.TextToneOn = false;
}

// The sidetone as the estimate has the keyer keying at now; the time of
// the next change (0 when nothing is due).
MonoNs FollowTone(MonoNs now) {
  auto& handed = gKeyer.Handed;
  bool down = false;
  MonoNs next = 0;
  for (const auto& h : handed) {
    if (h.start > now) {
      next = h.start;
      break;
    }
    if (h.end <= now) continue;
    MonoNs t = h.start;
    for (char e : h.elements) {
      const MonoNs up = t + (e - '0') * h.unit;
      if (now < t) {
        next = t;
        break;
      }
      if (now < up) {
        down = true;
        next = up;
        break;
      }
      t = up + h.unit;
    }
    if (next == 0) next = h.end;
    break;
  }
  const bool want = down && gKeyer.SidetoneOn;
  if (want && !gKeyer.TextToneOn) Sys().speaker->Sound(kSidetoneHz);
  if (!want && gKeyer.TextToneOn) Sys().speaker->NoSound();
  gKeyer.TextToneOn = want;
  return next;
}

// The characters the keyer still has, by its own count where it keeps one,
// else by the estimate (cleared when the keyer says it is done). A count
// that is further on than the estimate moves the rest of the estimate
// forward.
int Outstanding(TextKeyer& keyer, MonoNs now) {
  auto& handed = gKeyer.Handed;
  const int counted = keyer.Pending();
  if (counted < 0) {
    if (keyer.Done() == true) handed.clear();
    while (!handed.empty() && handed.front().end <= now) handed.pop_front();
    return static_cast<int>(handed.size());
  }
  bool dropped = false;
  while (static_cast<int>(handed.size()) > counted) {
    handed.pop_front();
    dropped = true;
  }
  if (dropped && !handed.empty() && handed.front().start > now) {
    const MonoNs early = handed.front().start - now;
    for (auto& h : handed) {
      h.start -= early;
      h.end -= early;
    }
  }
  return counted;
}

void ShowTrouble(const std::string& trouble) {
  if (trouble.empty()) {
    ClearStatusLine(layout::kStatusLine.x1);
  } else {
    // A character short of the row: filling it would scroll the text off.
    OpenWindow(layout::kStatusLine, kRed, kWhite);
    const std::size_t port = static_cast<std::size_t>(std::clamp<int>(TheSettings().cwPort, kPortCom1, kPortNone));
    Screen().Write(Cut(std::string(PortName[port].substr(1)) + " keyer: " + trouble, 24));
  }
  PlaceEntryCursor();
}

// The keyer went away: what it had is forgotten and the program keys on
// without it.
void Lost() {
  gKeyer.TextLost = true;
  gKeyer.Handed.clear();
  gKeyer.TextWpm = 0;
  ToneOff();
  ServiceTextKeyer();
}

void StopKeyer(TextKeyer& keyer) {
  keyer.Stop();
  gKeyer.Handed.clear();
  gKeyer.TextWpm = 0;
  ToneOff();
}

enum class Waited { kRoom, kStopped, kLost };

// Waits until fewer than limit characters are outstanding (limit 1: until
// the keyer has sent everything, by its word where it gives one), the
// keyer's reports read and the sidetone followed meanwhile. With poll the
// keys pressed go to the sending-time key handler; Esc (or a paddle
// breaking in on the keyer) stops the keyer at once.
Waited WaitForRoom(int limit, bool poll, bool (*keepGoing)()) {
  for (;;) {
    TextKeyer* keyer = PortTextKeyer();
    if (keyer == nullptr) return Waited::kLost;
    keyer->Poll();
    if (!keyer->Trouble().empty()) {
      Lost();
      return Waited::kLost;
    }
    if (keyer->Interrupted()) RequestStop();
    if (Qso().StopFlag) {
      StopKeyer(*keyer);
      return Waited::kStopped;
    }
    const MonoNs now = Now();
    const bool counts = keyer->Pending() >= 0;
    const int outstanding = Outstanding(*keyer, now);
    const MonoNs toneChange = FollowTone(now);
    const bool saysBusy = limit == 1 && keyer->Done() == false;
    if (outstanding < limit && !saysBusy) return Waited::kRoom;
    if (keepGoing != nullptr && keepGoing()) return Waited::kRoom;
    if (now > gKeyer.TextEnd + kGiveUpNs) {
      gKeyer.Handed.clear();
      ToneOff();
      return Waited::kRoom;
    }
    MonoNs deadline = now + kPollNs;
    // Without a count the estimate says when there is room.
    const auto& handed = gKeyer.Handed;
    if (!counts && outstanding >= limit && !handed.empty())
      deadline = std::min(deadline, handed[handed.size() - static_cast<std::size_t>(limit)].end);
    if (toneChange > now) deadline = std::min(deadline, toneChange);
    if (deadline <= now) deadline = now + 1;
    if (poll) {
      while (Sys().keyboard->WaitKeyUntil(deadline)) KeyWhileSounding();
    } else {
      Sys().clock->SleepUntil(deadline);
    }
  }
}

int Limit(TextKeyer& keyer) { return keyer.Pending() >= 0 ? kReportedAhead : kEstimatedAhead; }

// Hands one character (or a word space) over once there is room; false when
// the keyer was lost.
bool Hand(const std::string& elements, int step, bool poll) {
  TextKeyer* keyer = PortTextKeyer();
  if (keyer == nullptr) return false;
  const Waited waited = WaitForRoom(Limit(*keyer), poll, nullptr);
  if (waited == Waited::kLost) return false;
  if (waited == Waited::kStopped) return true;
  // A speed key pressed while waiting counts for this character.
  if (step == 0) step = gKeyer.CurrentStep;
  const int wpm = WpmOfStep(step);
  if (!elements.empty() && wpm != gKeyer.TextWpm) {
    keyer->Speed(wpm);
    gKeyer.TextWpm = wpm;
  }
  const MonoNs now = Now();
  auto& handed = gKeyer.Handed;
  // The lead time comes before a character the keyer starts from idle.
  MonoNs start = handed.empty() ? now + static_cast<MonoNs>(TheSettings().pttDelayMs) * kNsPerMs : std::max(now, handed.back().end);
  if (!keyer->Send(elements)) {
    if (!keyer->Trouble().empty()) {
      Lost();
      return false;
    }
    return true;  // a character the keyer cannot send is left out
  }
  const MonoNs unit = UnitNs(gKeyer.TextWpm != 0 ? gKeyer.TextWpm : wpm);
  const int units = elements.empty() ? keyer->WordSpaceUnits() : MorseUnits(elements);
  handed.push_back({elements, start, start + units * unit, unit});
  gKeyer.TextEnd = handed.back().end;
  FollowTone(now);
  return true;
}

}  // namespace

bool TextKeyerSends() {
  TextKeyer* keyer = PortTextKeyer();
  return keyer != nullptr && !gKeyer.TextLost && keyer->Trouble().empty();
}

bool TextKeyerTakes() {
  gKeyer.TextLost = false;
  if (PortTextKeyer() == nullptr) return false;
  // A keyer lost or back since the last tick says so on the status line.
  ServiceTextKeyer();
  if (!TextKeyerSends()) {
    gKeyer.TextLost = true;
    return false;
  }
  return true;
}

bool TextKeyCharacter(int entry, bool poll) {
  const std::string elements = gKeyer.MorseTable[static_cast<std::size_t>(entry)];
  // Characters without a pattern are silent; the keyer is given nothing.
  if (!elements.empty() && !Hand(elements, 0, poll)) return false;
  WaitTick();
  if (Qso().CallChanged) {
    ShowPartialMatches();
    CallChangeSeen();
  }
  return true;
}

bool TextKeyBareCharacter(int entry) {
  const std::string elements = gKeyer.MorseTable[static_cast<std::size_t>(entry)];
  return elements.empty() || Hand(elements, TheSettings().speedIndex, false);
}

void TextWordSpace(bool poll) { Hand("", TheSettings().speedIndex, poll); }

void TextMessageStart() {
  gKeyer.TextWpm = 0;
  // A paddle used before the message does not stop it.
  if (TextKeyer* keyer = PortTextKeyer()) {
    keyer->Poll();
    keyer->Interrupted();
  }
}

void TextFinish(bool poll, bool (*keepGoing)()) {
  if (PortTextKeyer() != nullptr) WaitForRoom(1, poll, keepGoing);
  if (gKeyer.Handed.empty()) ToneOff();
}

void TextKeyerLead() {
  if (TextKeyer* keyer = PortTextKeyer()) keyer->PttLead(TheSettings().pttDelayMs);
}

void ServiceTextKeyer() {
  TextKeyer* keyer = PortTextKeyer();
  if (keyer == nullptr) return;
  keyer->Poll();
  const std::string trouble = keyer->Trouble();
  if (trouble == gKeyer.TextTroubleShown) return;
  gKeyer.TextTroubleShown = trouble;
  ShowTrouble(trouble);
}
