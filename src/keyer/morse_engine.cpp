#include "keyer/morse_engine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "keyer/keyer_data.h"
#include "keyer/status_line.h"
#include "keyer/text_keying.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr MonoNs kUnitNs = kNsPerMs;
// A delay that begins late catches up on the chain while it keeps at least
// half its length (and always for wake-up jitter under 2 ms); after a longer
// hold-up it starts from now, so that no element is clipped to nothing.
constexpr MonoNs kJitterNs = 2 * kNsPerMs;

constexpr MonoNs kLastStretchNs = 2 * kNsPerMs;

MonoNs NextDeadline(std::uint32_t units) {
  KeyerData& k = gKeyer;
  const MonoNs now = Sys().clock->Now();
  const MonoNs length = static_cast<MonoNs>(units) * kUnitNs;
  if (!k.DelayDeadlineSet || now - k.DelayDeadline > std::max(kJitterNs, length / 2)) k.DelayDeadline = now;
  k.DelayDeadlineSet = true;
  k.DelayDeadline += length;
  return k.DelayDeadline;
}

// then: the byte written at the deadline, armed at the port (or -1). A key
// handled meanwhile may stop the sending or change what is sent, so it
// disarms anything but a key-up, which always follows: the element runs to
// its end.
void WaitUntil(MonoNs deadline, void (*onKey)(), int then = -1) {
  Clock& clock = *Sys().clock;
  KeyerData& k = gKeyer;
  bool armed = then >= 0 && k.PortOpen;
  if (armed) Sys().port->ArmWrite(deadline, static_cast<std::uint8_t>(then));
  const bool keyUp = then == k.TransmitByte;
  auto handle = [&] {
    onKey();
    if (armed && !keyUp) {
      Sys().port->Disarm();
      armed = false;
    }
  };
  if (onKey != nullptr) {
    // The kernel lets a long poll wake up to a thousandth of its timeout
    // late (177 us in a slow dot); the last stretch is waited as a short
    // poll of its own, which is woken on time. While the clock is strict the
    // keyboard is watched until its spin begins; a key that comes in the
    // spin is handled after the edge.
    Keyboard& keyboard = *Sys().keyboard;
    const MonoNs watchUntil = deadline - clock.SpinLead(deadline);
    const MonoNs lastStretch = deadline - kLastStretchNs;
    if (lastStretch > clock.Now()) {
      while (keyboard.WaitKeyUntil(std::min(lastStretch, watchUntil))) handle();
    }
    while (keyboard.WaitKeyUntil(watchUntil)) handle();
  }
  clock.SleepUntil(deadline);
}

void ShowPortNotice(KeyerData::PortNote note) {
  KeyerData& k = gKeyer;
  k.PortNotice = note;
  const std::string port(PortName[static_cast<std::size_t>(std::clamp(k.PortChosen, 1, kPortCount))].substr(1));
  if (note == KeyerData::PortNote::kLost) {
    OpenWindow(layout::kStatusLine, kRed, kWhite);
    Screen().Write(port + " lost: keying off");
  } else {
    // The status area is a bar in CW, part of the panel in phone runs.
    OpenWindow(layout::kStatusLine, CwMode() ? Shell().BarColour : Shell().PanelColour, kWhite);
    if (note == KeyerData::PortNote::kBack) Screen().Write(port + " back: keying on");
    // The notice covered the half-baud one.
    if (note == KeyerData::PortNote::kNone) ShowHalfBaudNote();
  }
  ReturnToEntryField();
}

// A dot unit of a character, the byte that follows it armed.
void WaitDotUnit(bool poll, int then) {
  WaitUntil(NextDeadline(DotUnits(gKeyer.CurrentStep)), poll ? &KeyWhileSounding : nullptr, then);
}

// The byte a unit of a character ends with, or -1 when another wait or
// something yet unknown follows.
int ByteAfter(UnitThen then, const std::function<int()>& after) {
  const KeyerData& k = gKeyer;
  switch (then) {
    case UnitThen::kKeyUp: return k.TransmitByte;
    case UnitThen::kKeyDown: return k.KeyDownByte;
    case UnitThen::kCharacterEnd: return after ? after() : -1;
    case UnitThen::kWait: break;
  }
  return -1;
}

// Waits until the hundredths of the time of day change, so that a delay
// measured from there by the clock's hundredths is not cut short by up to
// one hundredth.
TimeOfDay StartOfHundredth() {
  Clock& clock = *Sys().clock;
  const TimeOfDay first = clock.Time();
  TimeOfDay t = first;
  for (int i = 0; i < 200 && t.hundredths == first.hundredths && t.second == first.second; ++i) {
    clock.SleepUntil(clock.Now() + kNsPerMs / 4);
    t = clock.Time();
  }
  return t;
}

std::uint16_t MeasureDelay() {
  const TimeOfDay t1 = StartOfHundredth();
  RestartDelayChain();
  Delay(3000);
  const TimeOfDay t2 = Sys().clock->Time();
  int ds = t2.second >= t1.second ? t2.second - t1.second : t2.second + 60 - t1.second;
  int dh = t2.hundredths - t1.hundredths;
  if (t2.hundredths < t1.hundredths) {
    dh = t2.hundredths + 100 - t1.hundredths;
    --ds;
  }
  const int centis = 100 * ds + dh;
  // A delay that did not wait at all would divide by zero.
  return static_cast<std::uint16_t>(std::clamp(centis, 1, 0xFFFF));
}

}  // namespace

void RestartDelayChain() {
  gKeyer.DelayDeadline = Sys().clock->Now();
  gKeyer.DelayDeadlineSet = true;
}

void Delay(std::uint32_t units) { WaitUntil(NextDeadline(units), nullptr); }

void DelayThenWrite(std::uint32_t units, int byte) { WaitUntil(NextDeadline(units), nullptr, byte); }

void DelayPolled(std::uint32_t units, void (*onKey)()) { WaitUntil(NextDeadline(units), onKey); }

std::uint16_t DotUnits(int step) {
  return gKeyer.DotTable[static_cast<std::size_t>(std::clamp(step, kFastestSpeedStep, kSlowestSpeedStep))];
}

bool KeysElements(unsigned char c) {
  const int entry = MorseEntry(c);
  return entry != 0 && !gKeyer.MorseTable[static_cast<std::size_t>(entry)].empty();
}

void KeyCharacter(int entry, bool poll, const std::function<int()>& after) {
  CallChangeSeen();
  if (entry < 1 || entry > kMorseEntries) return;
  // A keyer that takes text times the elements itself.
  if (TextKeyerSends() && TextKeyCharacter(entry, poll)) return;
  const KeyerData& k = gKeyer;
  // A copy: the table never changes, but a key handler run meanwhile must
  // not be able to pull the pattern from under the loop.
  const std::string pattern = k.MorseTable[static_cast<std::size_t>(entry)];
  const bool whole = KeyElements(
      pattern,
      [] {
        WritePort(gKeyer.KeyDownByte);
        if (gKeyer.SidetoneOn) Sys().speaker->Sound(kSidetoneHz);
      },
      [] {
        WritePort(gKeyer.TransmitByte);
        Sys().speaker->NoSound();
      },
      [poll, &after](UnitThen then) { WaitDotUnit(poll, ByteAfter(then, after)); },
      [] { return Qso().StopFlag; });
  if (!whole) return;
  if (Qso().CallChanged) {
    ShowPartialMatches();
    CallChangeSeen();
  }
}

void KeyBareCharacter(int entry) {
  if (entry < 1 || entry > kMorseEntries) return;
  if (TextKeyerTakes() && TextKeyBareCharacter(entry)) return;
  const KeyerData& k = gKeyer;
  const std::uint32_t unit = DotUnits(TheSettings().speedIndex);
  const std::string& pattern = k.MorseTable[static_cast<std::size_t>(entry)];
  for (std::size_t e = 0; e < pattern.size(); ++e) {
    WritePort(k.KeyDownByte);
    if (gKeyer.SidetoneOn) Sys().speaker->Sound(kSidetoneHz);
    WaitUntil(NextDeadline(static_cast<std::uint32_t>(pattern[e] - '0') * unit), nullptr, k.TransmitByte);
    WritePort(k.TransmitByte);
    Sys().speaker->NoSound();
    WaitUntil(NextDeadline(unit), nullptr, e + 1 < pattern.size() ? k.KeyDownByte : -1);
  }
  Delay(2 * unit);
}

void WritePort(std::uint8_t value) {
  KeyerData& k = gKeyer;
  const bool on = value != k.IdleByte;
  // Strict time for as long as the transmitter is on, the edges that switch
  // it on and off included.
  if (on && !k.PttOn) Sys().clock->StrictTiming(true);
  if (k.PortOpen) {
    Sys().port->Write(value);
    if (Sys().port->Failed()) {
      k.PortOpen = false;
      // A port lost in the setup is named there; in the contest the status
      // line says so at once.
      if (on || k.PttOn) ShowPortNotice(KeyerData::PortNote::kLost);
    }
  }
  if (k.RigPtt && on != k.PttOn && Sys().rig) Sys().rig->SetPtt(on);
  if (!on && k.PttOn) Sys().clock->StrictTiming(false);
  k.PttOn = on;
}

void BeginTransmission() {
  KeyerData& k = gKeyer;
  Sys().clock->StrictTiming(true);
  // A notice that the port is back has been read by the next message.
  if (k.PortNotice == KeyerData::PortNote::kBack) ShowPortNotice(KeyerData::PortNote::kNone);
  if (k.PortOpen || !k.PortWanted || !Sys().port->Reopen()) return;
  k.PortOpen = true;
  ShowPortNotice(KeyerData::PortNote::kBack);
}

void ReleasePtt() {
  if (!gKeyer.PttOn) return;
  // A keyer that takes text lets PTT go itself once it has sent what it has.
  if (TextKeyerSends()) TextFinish(false);
  Sys().speaker->NoSound();
  WritePort(gKeyer.IdleByte);
}

bool SetKeyingPort(int port, std::string* notice) {
  KeyerData& k = gKeyer;
  std::string reason;
  const bool opened = Sys().port->Select(port, &reason);
  // A port that stands for a text keyer has no lines to write.
  k.TextPort = Sys().port->Text() != nullptr;
  k.PortOpen = opened && port >= kPortCom1 && port < kPortNone && !k.TextPort;
  k.Handed.clear();
  k.TextTroubleShown.clear();
  TextKeyerLead();
  k.PortWanted = port >= kPortCom1 && port < kPortNone && !k.TextPort;
  k.PortChosen = port;
  k.PortNotice = KeyerData::PortNote::kNone;
  if (port == kPortLpt1 || port == kPortLpt2) {
    // Strobe and initialise carry PTT, select-in the key (cleared while the
    // key is down); the upper four bits are written back as read.
    const std::uint8_t high = k.PortOpen ? static_cast<std::uint8_t>(Sys().port->ReadControl() & 0xF0) : 0;
    k.IdleByte = static_cast<std::uint8_t>(high + 8);
    k.TransmitByte = static_cast<std::uint8_t>(high + 13);
    k.KeyDownByte = static_cast<std::uint8_t>(high + 5);
  } else {
    // Modem control register: RTS is PTT, DTR the key.
    k.IdleByte = 0;
    k.TransmitByte = 2;
    k.KeyDownByte = 3;
  }
  WritePort(k.IdleByte);
  if (notice) *notice = reason;
  return opened;
}

void FillDotTable() {
  const std::uint32_t x = 5 * (64000u / std::max<std::uint16_t>(gKeyer.MeasuredCentis, 1));
  for (std::uint32_t i = 3; i <= 27; ++i) gKeyer.DotTable[28 - i] = static_cast<std::uint16_t>(x / (2 * i));
}

void ScaleTimings() {
  const std::uint32_t calibration = TheSettings().calibration;
  gKeyer.PttDelayUnits = static_cast<std::uint32_t>(TheSettings().pttDelayMs) * calibration / 100;
  gKeyer.AutoCqStepUnits = static_cast<std::uint32_t>(gKeyer.AutoCqPauseSec) * calibration / 10;
  TextKeyerLead();
}

void CheckCwSpeed() {
  const int row = Setup().state.formRow;
  OpenWindow(18, row, 45, row, Shell().BarColour, kWhite);
  Screen().Write("Checking CW speed. Wait...");
  const ContestSettings& s = TheSettings();
  KeyerData& k = gKeyer;
  if (Setup().state.calibrationKnown && s.calibration > 0) {
    k.MeasuredCentis = static_cast<std::uint16_t>(std::max(30000 / s.calibration, 1));
  } else {
    k.MeasuredCentis = MeasureDelay();
    SetCalibration(30000 / k.MeasuredCentis);
  }
  ScaleTimings();
  FillDotTable();
  while (KeyPressed()) ReadKey();
}
