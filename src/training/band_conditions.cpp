#include "training/band_conditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "keyer/keyer_state.h"
#include "keyer/morse_engine.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "stations/call_area_tables.h"
#include "stations/station_list.h"
#include "training/station_keying.h"
#include "training/training_data.h"

namespace {

constexpr MonoNs kSecond = 1'000'000'000;

int Draw(int n) { return Sys().random->Below(n); }

void StartRun() {
  TrainingData& t = gTraining;
  if (t.RunStarted) return;
  t.RunStarted = true;
  t.RunStart = Sys().clock->Now();
  const CalendarDate d = Sys().clock->Today();
  const TimeOfDay time = Sys().clock->Time();
  t.RunStartText = std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day) + " " +
                   TwoDigits(time.hour) + ":" + TwoDigits(time.minute);
}

// What an unrelated station sends: a CQ, or its part of a contact with
// someone the operator does not hear ("@" its call, "#" a serial and
// locator as stations send them).
constexpr std::array<std::string_view, 6> kQrmTexts = {
    "CQ TEST @", "CQ CQ TEST @ @ TEST", "TU @ TEST", "UR #", "@ NR #", "QSL TU @",
};

// A serial and locator as a station would send them.
std::string QrmExchange(const std::string& call) {
  std::string serial = std::to_string(1 + Draw(400));
  if (serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  std::string text = serial + " " + GuessLocator(call);
  std::replace(text.begin(), text.end(), '0', 'T');
  return text;
}

// The pitch of the interference: close to a station being heard (40 to 150
// Hz off it), or anywhere in the stations' range when none is.
int QrmPitch() {
  const SimStationRecord& worked = gTraining.SimStation;
  int near = 0;
  if (!worked.call.empty() && worked.toneHz > 0) near = worked.toneHz;
  else if (!gTraining.Pile.empty()) near = gTraining.Pile[static_cast<std::size_t>(Draw(static_cast<int>(gTraining.Pile.size())))].toneHz;
  if (near == 0) return 300 + Draw(400);
  const int off = 40 + Draw(111);
  return std::clamp(Draw(2) == 0 ? near - off : near + off, 250, 850);
}

void StartQrm() {
  TrainingData& t = gTraining;
  const MonoNs now = Sys().clock->Now();
  const std::string call = RandomStationCall();
  if (call.empty()) {
    t.NextQrmAt = now + 30 * kSecond;
    return;
  }
  std::string text(kQrmTexts[static_cast<std::size_t>(Draw(static_cast<int>(kQrmTexts.size())))]);
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, call);
  if (const auto at = text.find('#'); at != std::string::npos) text.replace(at, 1, QrmExchange(call));

  SimStationRecord qrm;
  qrm.call = call;
  qrm.toneHz = QrmPitch();
  qrm.level = StationLevel();
  qrm.voice = kQrmVoice;
  DrawFading(qrm);
  const int step = std::max(1, TheSettings().simSpeedIndex - Draw(11));
  StationVoice v = StationSound(qrm, step, text, 0);
  const MonoNs end = now + v.Length();
  Sys().speaker->StartVoice(kQrmVoice, std::move(v), now);
  // Now and then: 5 to 30 s of quiet before the next.
  t.NextQrmAt = end + (5 + Draw(26)) * kSecond;
}

}  // namespace

MonoNs RunStart() {
  StartRun();
  return gTraining.RunStart;
}

void TickTrainer() {
  StartRun();
  TrainingData& t = gTraining;
  const bool band = BandTrainerOn();
  const int noise = band ? t.Trainer.noise : 0;
  if (noise != t.NoiseSounding) {
    Sys().speaker->SetNoise(noise, kSidetoneHz);
    t.NoiseSounding = noise;
  }
  if (!band || !t.Trainer.qrm) return;
  const MonoNs now = Sys().clock->Now();
  // The first a few seconds after it is switched on.
  if (t.NextQrmAt == 0) t.NextQrmAt = now + (3 + Draw(10)) * kSecond;
  if (now >= t.NextQrmAt) StartQrm();
}

void DrawFading(SimStationRecord& st) {
  st.fadeDepth = 0;
  st.fadePeriod = st.fadeOrigin = 0;
  if (!gTraining.Trainer.qsb) return;
  // From a dip of 4 dB to one of 26 dB, over 3 to 12 seconds.
  st.fadeDepth = 0.4 + Draw(56) / 100.0;
  st.fadePeriod = (3000 + Draw(9001)) * kNsPerMs;
  st.fadeOrigin = Sys().clock->Now() - Draw(static_cast<int>(st.fadePeriod / kNsPerMs)) * kNsPerMs;
}

void StopQrm() {
  Sys().speaker->StopVoice(kQrmVoice);
  gTraining.NextQrmAt = 0;
}

bool BandTrainerOn() {
  const TrainerSettings& s = gTraining.Trainer;
  return s.callers > 1 || s.noise > 0 || s.qsb || s.qrm || s.lids;
}

StationVoice StationSound(const SimStationRecord& st, int step, std::string_view text, MonoNs delay) {
  StationVoice v;
  v.hz = st.toneHz;
  v.level = st.level;
  v.fadeDepth = st.fadeDepth;
  v.fadePeriod = st.fadePeriod;
  v.fadeOrigin = st.fadeOrigin;
  v.text = std::string(text);
  v.keyDowns = StationKeying(text, static_cast<MonoNs>(DotUnits(step)) * kNsPerMs, st.keying);
  for (auto& [down, up] : v.keyDowns) {
    down += delay;
    up += delay;
  }
  return v;
}

double StationLevel() { return 0.12 * std::pow(10.0, -Draw(13) / 20.0); }
