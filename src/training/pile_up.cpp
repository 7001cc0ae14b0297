#include "training/pile_up.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "keyer/keyer_state.h"
#include "keyer/morse_engine.h"
#include "log/qso_state.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "stations/station_list.h"
#include "training/band_conditions.h"
#include "training/operators.h"
#include "training/simulator.h"
#include "training/training_data.h"

namespace {

constexpr int kSilentDraw = 10;  // of 15: nobody answers this time
// Callers are heard apart by their pitch, as on a real band.
constexpr int kPitchGapHz = 60;
// A caller starts 0 to 660 ms after the operator's PTT lead, in steps of 60.
constexpr int kDelaySteps = 12;
constexpr MonoNs kDelayStep = 60 * kNsPerMs;
// While an answer sounds the clock is ticked as often as when waiting for
// a key.
constexpr MonoNs kTickNs = 40 * kNsPerMs;
constexpr std::uint32_t kWaitUnits = 10;

int Draw(int n) { return Sys().random->Below(n); }
SimStationRecord& Worked() { return gTraining.SimStation; }
bool Working() { return !Worked().call.empty() && !Worked().finished; }
std::vector<SimStationRecord>& Pile() { return gTraining.Pile; }

// One station's part of what the trainer plays after a transmission.
struct Transmission {
  SimStationRecord station;
  int step = 0;
  std::string text;
  MonoNs delay = 0;
};

constexpr std::size_t kDepartedKept = 3;

bool Taken(const std::string& call) {
  if (Working() && Worked().call == call) return true;
  const auto& gone = gTraining.Departed;
  if (std::find(gone.begin(), gone.end(), call) != gone.end()) return true;
  return std::any_of(Pile().begin(), Pile().end(), [&](const SimStationRecord& s) { return s.call == call; });
}

// The distance to the nearest pitch of another station on the band.
int PitchRoom(int hz, const SimStationRecord* self) {
  int room = 1000;
  auto take = [&](const SimStationRecord& s) {
    if (&s != self) room = std::min(room, std::abs(s.toneHz - hz));
  };
  if (Working()) take(Worked());
  for (const SimStationRecord& s : Pile()) take(s);
  return room;
}

// A pitch of the stations' range (300 to 699 Hz) at least kPitchGapHz from
// every other station's, drawn evenly among those free; where no such pitch
// is left (five callers and more), one as far from the others as any.
int FreePitch(const SimStationRecord* self) {
  std::vector<int> free;
  int best = 300, bestRoom = -1;
  for (int hz = 300; hz <= 699; ++hz) {
    const int room = PitchRoom(hz, self);
    if (room >= kPitchGapHz) free.push_back(hz);
    if (room > bestRoom) {
      bestRoom = room;
      best = hz;
    }
  }
  if (free.empty()) return best;
  return free[static_cast<std::size_t>(Draw(static_cast<int>(free.size())))];
}

// The lowest voice no station on the band holds (the interference has its
// own).
int FreeVoice() {
  for (int v = 0; v < kQrmVoice; ++v) {
    const bool used = (Working() && Worked().voice == v) ||
                      std::any_of(Pile().begin(), Pile().end(), [v](const SimStationRecord& s) { return s.voice == v; });
    if (!used) return v;
  }
  return 0;
}

void GiveBandTraits(SimStationRecord& st) {
  st.level = StationLevel();
  // Two to five calls before it gives up and goes elsewhere.
  st.patience = 2 + Draw(4);
  DrawOperator(st);
  DrawFading(st);
  st.voice = FreeVoice();
}

// A new caller from the stations list (never one already on the band), at
// a pitch apart from the others'.
void NewCaller() {
  std::string call;
  for (int i = 0; i < 5 && (call.empty() || Taken(call)); ++i) call = RandomStationCall();
  if (call.empty() || Taken(call)) return;
  SimStationRecord st;
  FillSimStation(st, call);
  if (PitchRoom(st.toneHz, nullptr) < kPitchGapHz) st.toneHz = FreePitch(nullptr);
  GiveBandTraits(st);
  Pile().push_back(st);
}

// The worked station goes back to waiting with the others.
void Unpick() {
  if (!Working()) return;
  Pile().push_back(Worked());
  Worked().call.clear();
}

void PickFromPile(std::size_t i) {
  Unpick();
  Worked() = Pile()[i];
  Pile().erase(Pile().begin() + static_cast<long>(i));
  Worked().finished = false;
  SetSimSpeedStep(Worked().speedStep);
}

// The worked station's own steps and the words a lid adds.
Transmission WorkedSays(std::string text) {
  const SimStationRecord& w = Worked();
  if (w.repeatsExchange && !w.replyExchange.empty() && text.size() >= w.replyExchange.size() &&
      text.compare(text.size() - w.replyExchange.size(), w.replyExchange.size(), w.replyExchange) == 0)
    text += " " + w.replyExchange;
  return {w, Shell().Pass.SimSpeedStep, std::move(text), 0};
}

// The dialogue of the single station, with the station being worked.
void WorkedAnswers(std::vector<Transmission>& out) {
  const int before = Keyer().CwState;
  int cwState = before;
  std::string text = NextSimAnswer(cwState, Worked());
  SetContactState(cwState);
  if (text.empty()) return;
  if (before == kCwCqCalled && Worked().callsTwice) text += " " + Worked().call;
  out.push_back(WorkedSays(std::move(text)));
}

// A caller's call, sometimes after "DE", twice from a lid.
std::string CallText(const SimStationRecord& st) {
  std::string text = Draw(16) <= 2 ? "DE " + st.call : st.call;
  if (st.callsTwice) text += " " + st.call;
  return text;
}

// Everyone waiting calls (again): a fresh pile-up of 1 to CALLERS stations
// (or, one time in 15, nobody), or the callers still there, less those
// that gave up, with new ones joining up to CALLERS.
void PileCalls(std::vector<Transmission>& out) {
  const int callers = gTraining.Trainer.callers;
  std::vector<SimStationRecord>& pile = Pile();
  if (pile.empty()) {
    if (Draw(15) == kSilentDraw) return;
    const int n = 1 + Draw(callers);
    for (int i = 0; i < n; ++i) NewCaller();
  } else {
    std::erase_if(pile, [](const SimStationRecord& s) {
      if (s.patience > 0) return false;
      auto& gone = gTraining.Departed;
      gone.push_back(s.call);
      if (gone.size() > kDepartedKept) gone.erase(gone.begin());
      return true;
    });
    if (pile.size() > static_cast<std::size_t>(callers)) pile.resize(static_cast<std::size_t>(callers));
    const int room = callers - static_cast<int>(pile.size()) - (Working() ? 1 : 0);
    if (room > 0) {
      const int join = Draw(room + 1);
      for (int i = 0; i < join; ++i) NewCaller();
    }
  }
  for (SimStationRecord& st : pile) {
    out.push_back({st, st.speedStep, CallText(st), Draw(kDelaySteps) * kDelayStep});
    --st.patience;
  }
  if (!out.empty()) SetContactState(kCwCallerHeard);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The station picked by a part of its call sends the call whole, then its
// exchange when the operator sent his.
void Corrects(std::vector<Transmission>& out, bool withExchange) {
  SimStationRecord& w = Worked();
  std::string text = w.call;
  if (withExchange) {
    text += " " + w.replyExchange;
    w.askedRepeat = false;
    SetContactState(kCwReportHeard);
    out.push_back(WorkedSays(std::move(text)));
    return;
  }
  if (w.callsTwice) text += " " + w.call;
  out.push_back({w, Shell().Pass.SimSpeedStep, text, 0});
}

// A station of the single dialogue when there is none on the band: the
// call typed (in S&P) or one from the list, as the single station comes.
bool CreateWorked() {
  if (Draw(15) == kSilentDraw) return false;
  CreateSimStation();
  if (Worked().call.empty()) return false;
  GiveBandTraits(Worked());
  if (PitchRoom(Worked().toneHz, &Worked()) < kPitchGapHz) Worked().toneHz = FreePitch(&Worked());
  return true;
}

// The operator sent a call (with his exchange, or alone): the stations it
// matches answer.
void Pick(std::vector<Transmission>& out, bool withExchange) {
  const std::string sent = Trimmed(Qso().CallField);
  std::vector<SimStationRecord>& pile = Pile();
  if (!sent.empty()) {
    if (Working() && Worked().call == sent) {
      if (withExchange) WorkedAnswers(out);
      else Corrects(out, false);
      return;
    }
    for (std::size_t i = 0; i < pile.size(); ++i) {
      if (pile[i].call != sent) continue;
      PickFromPile(i);
      if (withExchange) WorkedAnswers(out);
      else Corrects(out, false);
      return;
    }
  }
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < pile.size(); ++i)
    if (CallMatches(sent, pile[i].call)) matches.push_back(i);
  const bool workedMatches = Working() && CallMatches(sent, Worked().call);
  const std::size_t count = matches.size() + (workedMatches ? 1 : 0);
  if (count == 1) {
    if (!workedMatches) PickFromPile(matches.front());
    Corrects(out, withExchange);
    return;
  }
  if (count > 1) {
    // Several fit: they all send their calls again, the others wait.
    Unpick();
    for (const SimStationRecord& st : pile)
      if (CallMatches(sent, st.call)) out.push_back({st, st.speedStep, CallText(st), Draw(kDelaySteps) * kDelayStep});
    SetContactState(kCwCallerHeard);
    return;
  }
  // Nobody fits. The station being worked takes it for itself; without one
  // the callers call again, and with none calling a station comes as to the
  // single trainer.
  if (Working()) {
    if (withExchange) WorkedAnswers(out);
    return;
  }
  if (!pile.empty()) {
    PileCalls(out);
    return;
  }
  if (withExchange && CreateWorked()) WorkedAnswers(out);
}

void WaitForAnswer(MonoNs end) {
  Clock& clock = *Sys().clock;
  MonoNs lastTick = clock.Now();
  while (!gTraining.AnswerStopped && Keyer().DelayDeadline < end) {
    const MonoNs left = end - Keyer().DelayDeadline;
    const auto units = static_cast<std::uint32_t>(std::clamp<MonoNs>((left + kNsPerMs - 1) / kNsPerMs, 1, kWaitUnits));
    DelayPolled(units, &HandleSimKey);
    RefreshChangedCall();
    if (clock.Now() - lastTick >= kTickNs) {
      WaitTick();
      lastTick = clock.Now();
    }
  }
}

// Everything the stations send after the operator's PTT lead time, each on
// its own voice; keys pressed meanwhile go to the entry line, and the keys
// that send cut every station of the answer off.
void Play(const std::vector<Transmission>& out) {
  if (out.empty()) return;
  Delay(Keyer().PttDelayUnits);
  const MonoNs at = Keyer().DelayDeadline;
  DropPendingKey();
  gTraining.AnswerStopped = false;
  gTraining.Answering = true;
  gTraining.AnswerVoices.clear();
  const StopWatch stop(kSpeedKeysWhileSending, kAltKeysAfterStop);
  MonoNs end = at;
  for (const Transmission& t : out) {
    StationVoice v = StationSound(t.station, t.step, t.text, t.delay);
    if (v.keyDowns.empty()) continue;
    end = std::max(end, at + v.Length());
    gTraining.AnswerVoices.push_back(t.station.voice);
    Sys().speaker->StartVoice(t.station.voice, std::move(v), at);
  }
  WaitForAnswer(end);
  gTraining.Answering = false;
  gTraining.AnswerVoices.clear();
  RefreshChangedCall();
}

}  // namespace

bool CallMatches(std::string_view sent, std::string_view call) {
  if (sent.empty() || call.empty()) return false;
  if (sent.find('?') != std::string_view::npos) {
    // The pieces between the '?' in order; the first at the call's start
    // unless the text starts with '?', the last at its end likewise.
    std::size_t from = 0, pos = 0;
    bool first = true;
    while (pos <= sent.size()) {
      const std::size_t q = std::min(sent.find('?', pos), sent.size());
      const std::string_view piece = sent.substr(pos, q - pos);
      const bool last = q == sent.size();
      if (!piece.empty()) {
        if (first && pos == 0) {
          if (call.substr(0, piece.size()) != piece) return false;
          from = piece.size();
        } else if (last) {
          if (call.size() < from + piece.size() || call.substr(call.size() - piece.size()) != piece) return false;
        } else {
          const std::size_t at = call.find(piece, from);
          if (at == std::string_view::npos) return false;
          from = at + piece.size();
        }
      }
      first = false;
      if (last) break;
      pos = q + 1;
    }
    return true;
  }
  if (sent.size() >= 2 && call.find(sent) != std::string_view::npos) return true;
  // Copied with a character wrong, missing or extra: the edit distance.
  const std::size_t allowed = call.size() >= 6 ? 2 : 1;
  if (sent.size() + allowed < call.size() || call.size() + allowed < sent.size()) return false;
  std::vector<std::size_t> row(call.size() + 1);
  for (std::size_t j = 0; j <= call.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= sent.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= call.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (sent[i - 1] == call[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[call.size()] <= allowed;
}

void BandReply() {
  // A message sent since the trainer last listened.
  const bool sent = Keyer().MessagesSent != gTraining.MessagesHeard;
  gTraining.MessagesHeard = Keyer().MessagesSent;
  if (!CwMode()) return;
  // The single station being worked when a trainer key brought the band:
  // it stays, and sounds from now on as a station of the band.
  if (Working() && Worked().voice < 0) {
    GiveBandTraits(Worked());
    if (PitchRoom(Worked().toneHz, &Worked()) < kPitchGapHz) Worked().toneHz = FreePitch(&Worked());
  }
  std::vector<Transmission> out;
  switch (Keyer().CwState) {
    case kCwCqCalled:
      if (Working()) WorkedAnswers(out);
      else PileCalls(out);
      break;
    case kCwCallerHeard:
      // The call alone (F5 and the like) after the callers called.
      if (sent && !Trimmed(Qso().CallField).empty()) Pick(out, false);
      break;
    case kCwReportSent: Pick(out, true); break;
    case kCwStationCalled:
    case kCwClosingSent:
      if (Working() || CreateWorked()) WorkedAnswers(out);
      break;
    default: break;
  }
  Play(out);
}
