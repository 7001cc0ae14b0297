#include "training/simulator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keyer/keyer_panels.h"
#include "keyer/keyer_state.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "stations/call_area_tables.h"
#include "stations/station_list.h"
#include "training/operators.h"
#include "training/trainer_settings.h"
#include "training/training_data.h"

namespace {

constexpr std::size_t kAnswerLength = 18;
constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;
constexpr std::size_t kCallFieldNeeded = 3;
constexpr int kSilentDraw = 10;  // of 15: nobody answers this time

// The closing answers in S&P by the draw k; "@" stands for the call. The
// first two ask for a repeat, the others end the station.
constexpr std::array<std::string_view, 16> kClosings = {
    "?",          "NR ?",          "TU",           "CFM",           "QSL",        "CFM TU",
    "QSL TU",     "TU TEST @",     "CFM @ TEST",   "QSL TEST @",    "CFM TU @ TEST", "QSL TU @ TEST",
    "TU 73 TEST @", "CFM 73 @ TEST", "73 TEST @",  "CFM GL @ TEST",
};

int Draw(int n) { return Sys().random->Below(n); }
SimStationRecord& Station() { return gTraining.SimStation; }

std::string WithCall(std::string_view pattern, const std::string& call) {
  std::string out(pattern);
  if (const auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, call);
  return out;
}

// Three digits at least, as the operator's own serial goes out.
std::string SerialText(int serial) {
  std::string s = std::to_string(serial);
  if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
  return s;
}

void WaitSimUnits(int n) {
  DelayPolled(static_cast<std::uint32_t>(n) * DotUnits(Shell().Pass.SimSpeedStep), &HandleSimKey);
}

void StopAnswer() {
  Speaker& speaker = *Sys().speaker;
  speaker.NoSound();
  // On the band every station of the answer is a voice of its own.
  for (int voice : gTraining.AnswerVoices) speaker.StopVoice(voice);
  gTraining.AnswerStopped = true;
}

bool BreaksIn(std::uint8_t c) { return c == '"' || c == '+' || c == ',' || c == '-' || c == '=' || c == '_'; }

bool Keyable(char x) { return x == '"' || (x >= '/' && x <= 'Z'); }

// The answer to the state the operator left, with the state it moves to.
bool EndsWithExchange(const std::string& answer, const std::string& exchange) {
  return !exchange.empty() && answer.size() >= exchange.size() &&
         answer.compare(answer.size() - exchange.size(), exchange.size(), exchange) == 0;
}

std::string Answer(int& cwState, SimStationRecord& sim, int k) {
  const ContestSettings& st = TheSettings();
  switch (cwState) {
    case kCwCqCalled:
      cwState = kCwCallerHeard;
      return k <= 2 ? "DE " + sim.call : sim.call;
    case kCwReportSent:
      cwState = kCwReportHeard;
      sim.askedRepeat = k >= 14;
      switch (k) {
        case 0: return "NR " + sim.replyExchange;
        case 1: return "UR " + sim.replyExchange;
        case 2: return "TU " + sim.replyExchange;
        case 3: return "CFM " + sim.replyExchange;
        case 14: cwState = kCwCallerHeard; return "?";
        case 15: cwState = kCwCallerHeard; return "NR ?";
        default: return sim.replyExchange;
      }
    case kCwStationCalled:
      if (k == 0) {
        // It did not copy the operator.
        cwState = kCwReportHeard;
        return "QRZ? " + sim.call;
      }
      cwState = kCwStationAnswered;
      sim.askedRepeat = false;
      return st.ownCall + " " + sim.replyExchange;
    case kCwClosingSent: {
      const std::string text = WithCall(kClosings[static_cast<std::size_t>(k)], sim.call);
      sim.askedRepeat = k <= 1;
      if (k <= 1) {
        cwState = kCwStationAnswered;
      } else {
        cwState = kCwIdle;
        sim.finished = true;
      }
      return text;
    }
    default: return {};
  }
}

}  // namespace

void RefreshChangedCall() {
  if (!Qso().CallChanged) return;
  ShowPartialMatches();
  CallChangeSeen();
}

std::string NextSimAnswer(int& cwState, SimStationRecord& sim) {
  // Answers are cut to 18 characters, but never inside the exchange: the
  // operator is judged on all of it.
  std::string answer = Answer(cwState, sim, Draw(16));
  if (!EndsWithExchange(answer, sim.replyExchange)) answer = Cut(answer, kAnswerLength);
  return answer;
}

void CreateSimStation() {
  // A call typed before the transmission is the station called in S&P.
  FillSimStation(Station(), Qso().CallField.size() < kCallFieldNeeded ? RandomStationCall() : Qso().CallField);
  if (!Station().call.empty()) SetSimSpeedStep(Station().speedStep);
}

void FillSimStation(SimStationRecord& sim, const std::string& call) {
  sim = SimStationRecord{};
  sim.call = Cut(call, kCallLength);
  if (sim.call.empty()) return;
  sim.generatedCall = sim.call;

  std::string serial;
  if (gTraining.Trainer.contestSerials) {
    serial = SerialText(ContestSerial(sim.call));
  } else {
    const int own = TheSettings().serialNumber;
    const int h = Draw(own) / 2;
    // The fourth character decides the side of the operator's serial; a
    // shorter call counts as even.
    const bool above = sim.call.size() < 4 || static_cast<unsigned char>(sim.call[3]) % 2 == 0;
    serial = SerialText(above ? own + h : own - h);
  }
  const std::string locator = GuessLocator(sim.call);
  sim.expectedExchange = Cut(serial + locator, kExchangeLength);
  // Not cut to 8: a four-digit serial would lose the locator's last digit
  // that the operator is then judged on.
  sim.replyExchange = serial + " " + locator;

  const int j = Draw(6);
  const char cutZero = j <= 2 ? 'T' : j == 3 ? 'O' : '0';
  std::replace(sim.replyExchange.begin(), sim.replyExchange.end(), '0', cutZero);

  sim.toneHz = 300 + Draw(400);
  sim.speedStep = std::max(1, TheSettings().simSpeedIndex - Draw(11));
}

void SingleStationReply() {
  // Only a transmission in CW wants an answer.
  const int asked = Keyer().CwState;
  if (!CwMode() || (asked != kCwCqCalled && asked != kCwReportSent && asked != kCwStationCalled &&
                    asked != kCwClosingSent))
    return;
  SimStationRecord& sim = Station();
  if (sim.call.empty() || sim.finished) {
    if (Draw(15) == kSilentDraw) return;
    CreateSimStation();
    // An empty stations list and no call typed: nobody to answer.
    if (sim.call.empty()) return;
  }
  int cwState = Keyer().CwState;
  const std::string answer = NextSimAnswer(cwState, sim);
  SetContactState(cwState);
  if (answer.empty()) return;

  // The answer starts after the operator's PTT lead time.
  Delay(Keyer().PttDelayUnits);
  DropPendingKey();
  gTraining.AnswerStopped = false;
  gTraining.Answering = true;
  const StopWatch stop(kSpeedKeysWhileSending, kAltKeysAfterStop);
  for (char x : answer) {
    if (gTraining.AnswerStopped) break;
    if (x == ' ') {
      WaitSimUnits(2);
      // A call typed in the pause between two words would otherwise wait
      // for the next key: the next character starts afresh.
      RefreshChangedCall();
    } else if (Keyable(x)) {
      SimKeyCharacter(x);
    }
  }
  gTraining.Answering = false;
  Sys().speaker->NoSound();
  // An answer cut off in a character still shows what was typed before.
  RefreshChangedCall();
}

std::string SimSpeedRange() {
  // A station's step is drawn up to ten steps faster than the slowest.
  const int slow = std::clamp<int>(TheSettings().simSpeedIndex, kFastestSpeedStep, kSlowestSpeedStep);
  const int fast = std::max(kFastestSpeedStep, slow - 10);
  return std::string(SpeedLabels[static_cast<std::size_t>(slow)]) + "-" +
         std::string(SpeedLabels[static_cast<std::size_t>(fast)]);
}

void StepSimSpeed(SpeedStep direction) {
  const int slowest = TheSettings().simSpeedIndex;
  if (direction == kSpeedSlower && slowest <= 24) SetSimSpeedIndex(slowest + 1);
  if (direction == kSpeedFaster && slowest > 10) SetSimSpeedIndex(slowest - 1);
  ShowStatusNote("Stations: " + SimSpeedRange() + " WpM");
}

bool TrainerKeyWhileSounding(std::uint8_t scan) {
  if ((scan == key::kCtrlF9 || scan == key::kCtrlF10) && TheSettings().operatingMode == kTraining) {
    StepSimSpeed(scan == key::kCtrlF9 ? kSpeedSlower : kSpeedFaster);
    return true;
  }
  return TrainerSettingKey(scan);
}

void EndSimStation() {
  Station().call.clear();
  // Nothing is pending; a message still being sent that wants an answer
  // (a CQ) sets its state when it ends.
  SetContactState(kCwIdle);
  if (gTraining.Answering) StopAnswer();
}

void SimKeyCharacter(char x) {
  CallChangeSeen();
  const int entry = MorseEntry(static_cast<unsigned char>(x));
  if (entry < 1 || entry > kMorseEntries) return;
  const std::string pattern = Keyer().MorseTable[static_cast<std::size_t>(entry)];
  Speaker& speaker = *Sys().speaker;
  // The station is heard whatever the sidetone switch says.
  const bool whole = KeyElements(
      pattern, [&speaker] { speaker.Sound(Station().toneHz); }, [&speaker] { speaker.NoSound(); },
      [] { WaitSimUnits(1); }, [] { return gTraining.AnswerStopped; });
  if (whole) RefreshChangedCall();
}

void HandleSimKey() {
  const std::uint8_t c = ReadKey();
  if (c != 0) {
    const std::optional<std::uint8_t> up = TakeCharacterWhileSounding(c);
    if (!up) return;
    // The keys that send or log cut the answer off; their request follows.
    if (BreaksIn(*up)) StopAnswer();
    ReturnToEntryField();
    return;
  }
  const std::uint8_t scan = ReadKey();
  SendingExtendedKey(scan);
  if ((scan >= key::F(1) && scan <= key::F(10)) || scan == key::kDown || scan == key::kIns) StopAnswer();
}
