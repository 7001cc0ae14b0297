#include "keyer/morse_engine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "keyer/keyer_data.h"
#include "keyer/operating_styles.h"
#include "keyer/sound_device.h"
#include "keyer/text_keying.h"
#include "log/dupe_check.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/score_table.h"
#include "setup/setup_data.h"
#include "shell/shell_calls.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"

namespace {

constexpr MonoNs kUnitNs = kNsPerMs;
// A delay that begins late catches up on the chain while it keeps at least
// half its length (and always for wake-up jitter under 2 ms); after a longer
// hold-up it starts from now, so that no element is clipped to nothing.
constexpr MonoNs kJitterNs = 2 * kNsPerMs;

constexpr MonoNs kLastStretchNs = 2 * kNsPerMs;

constexpr int kPortCount = 7;

struct Pattern {
  unsigned char c;
  std::string_view digits;
};

// International Morse Code for the digits, letters, "/" and "?"; both
// quotes carry the understood sign.
constexpr auto kLatinPatterns = std::to_array<Pattern>({
    {'"', "11131"},  {'\'', "11131"}, {'/', "31131"}, {'?', "113311"}, {'0', "33333"}, {'1', "13333"},
    {'2', "11333"},  {'3', "11133"},  {'4', "11113"}, {'5', "11111"},  {'6', "31111"}, {'7', "33111"},
    {'8', "33311"},  {'9', "33331"},  {'A', "13"},    {'B', "3111"},   {'C', "3131"},  {'D', "311"},
    {'E', "1"},      {'F', "1131"},   {'G', "331"},   {'H', "1111"},   {'I', "11"},    {'J', "1333"},
    {'K', "313"},    {'L', "1311"},   {'M', "33"},    {'N', "31"},     {'O', "333"},   {'P', "1331"},
    {'Q', "3313"},   {'R', "131"},    {'S', "111"},   {'T', "3"},      {'U', "113"},   {'V', "1113"},
    {'W', "133"},    {'X', "3113"},   {'Y', "3133"},  {'Z', "3311"},
});

// The 32 Cyrillic capitals from А (128) to Я (159) in code order.
constexpr std::array<std::string_view, 32> kCyrillicPatterns = {
    "13",   "3111", "133",  "331",  "311",  "1",    "1113", "3311", "11",   "1333",  "313",
    "1311", "33",   "31",   "333",  "1331", "131",  "111",  "3",    "113",  "1131",  "1111",
    "3131", "3331", "3333", "3313", "3113", "3133", "3113", "11311", "1133", "1313",
};

MonoNs NextDeadline(std::uint32_t units) {
  KeyerData& k = gKeyer;
  const MonoNs now = Sys().clock->Now();
  const MonoNs length = static_cast<MonoNs>(units) * kUnitNs;
  if (!k.DelayDeadlineSet || now - k.DelayDeadline > std::max(kJitterNs, length / 2)) k.DelayDeadline = now;
  k.DelayDeadlineSet = true;
  k.DelayDeadline += length;
  return k.DelayDeadline;
}

void WaitUntil(MonoNs deadline, void (*onKey)()) {
  Clock& clock = *Sys().clock;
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
      while (keyboard.WaitKeyUntil(std::min(lastStretch, watchUntil))) onKey();
    }
    while (keyboard.WaitKeyUntil(watchUntil)) onKey();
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
    OpenWindow(layout::kStatusLine, CwMode() ? gShell.BarColour : gShell.PanelColour, kWhite);
    if (note == KeyerData::PortNote::kBack) Screen().Write(port + " back: keying on");
    // The notice covered the half-baud one.
    if (note == KeyerData::PortNote::kNone && k.HalfBaudOn) {
      OpenWindow(layout::kStatusNote, gShell.BarColour, gShell.TextColour);
      Screen().Write("Half-baud sending");
    }
  }
  ReturnToEntryField();
}

void WaitDotUnit(bool poll) { DelayPolled(DotUnits(gKeyer.CurrentStep), poll ? &HandleSendingKey : nullptr); }

// A notice cut to width in its middle: a long device path (the by-id names
// of USB adapters) must not push the reason at its end off the screen. The
// reason after the device is kept whole while the port's name still shows.
std::string FitNotice(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  constexpr std::size_t kHead = 9;  // "COM1 (/de"
  std::size_t tail = std::min<std::size_t>(36, width - 3);
  if (const std::size_t reason = text.find("): "); reason != std::string::npos)
    tail = std::max(tail, std::min(text.size() - reason, width - 3 - kHead));
  return text.substr(0, width - 3 - tail) + "..." + text.substr(text.size() - tail);
}

int ClampPort(int port) { return port >= 1 && port <= kPortCount ? port : 1; }

std::int8_t FirstNamedPort() {
  for (int port = 1; port < kPortNone; ++port)
    if (Sys().port->Named(port)) return static_cast<std::int8_t>(port);
  return kPortNone;
}

// What a choice of the port step stands for: "COM1 /dev/ttyS0", or the
// device Ports.ini names.
std::string PortDeviceText(int port) {
  const std::string name(PortName[static_cast<std::size_t>(port)].substr(1));
  if (port == kPortNone) return name + "  nothing is keyed";
  const std::string device = Sys().port->Device(port);
  return device.empty() ? name : name + " " + device;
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

int MorseEntry(unsigned char c) {
  if (c >= 34 && c <= 90) return c - 33;
  if (c >= 128 && c <= 159) return c - 70;
  if (c >= 160 && c <= 175) return c - 102;
  if (c >= 224 && c <= 239) return c - 150;
  return 0;
}

void BuildMorseTable() {
  auto& table = gKeyer.MorseTable;
  for (auto& entry : table) entry.clear();
  for (const Pattern& p : kLatinPatterns) table[static_cast<std::size_t>(MorseEntry(p.c))] = p.digits;
  for (std::size_t i = 0; i < kCyrillicPatterns.size(); ++i) table[58 + i] = kCyrillicPatterns[i];
}

void RestartDelayChain() {
  gKeyer.DelayDeadline = Sys().clock->Now();
  gKeyer.DelayDeadlineSet = true;
}

void Delay(std::uint32_t units) { WaitUntil(NextDeadline(units), nullptr); }

void DelayPolled(std::uint32_t units, void (*onKey)()) { WaitUntil(NextDeadline(units), onKey); }

std::uint16_t DotUnits(int step) {
  return gKeyer.DotTable[static_cast<std::size_t>(std::clamp(step, kFastestSpeedStep, kSlowestSpeedStep))];
}

void KeyCharacter(int entry, bool poll) {
  gQso.CallChanged = false;
  if (entry < 1 || entry > kMorseEntries) return;
  // A keyer that takes text times the elements itself.
  if (TextKeyerSends() && TextKeyCharacter(entry, poll)) return;
  const KeyerData& k = gKeyer;
  // A copy: the table never changes, but a key handler run meanwhile must
  // not be able to pull the pattern from under the loop.
  const std::string pattern = k.MorseTable[static_cast<std::size_t>(entry)];
  const bool whole = KeyElements(
      pattern,
      [&k] {
        WritePort(k.KeyDownByte);
        if (gQso.SidetoneOn) Sys().speaker->Sound(kSidetoneHz);
      },
      [&k] {
        WritePort(k.TransmitByte);
        Sys().speaker->NoSound();
      },
      [poll] { WaitDotUnit(poll); }, [] { return gQso.StopFlag; });
  if (!whole) return;
  if (gQso.CallChanged) {
    ShowPartialMatches();
    gQso.CallChanged = false;
  }
}

void KeyBareCharacter(int entry) {
  if (entry < 1 || entry > kMorseEntries) return;
  if (TextKeyerTakes() && TextKeyBareCharacter(entry)) return;
  const KeyerData& k = gKeyer;
  const std::uint32_t unit = DotUnits(Settings().speedIndex);
  for (char digit : k.MorseTable[static_cast<std::size_t>(entry)]) {
    WritePort(k.KeyDownByte);
    if (gQso.SidetoneOn) Sys().speaker->Sound(kSidetoneHz);
    Delay(static_cast<std::uint32_t>(digit - '0') * unit);
    WritePort(k.TransmitByte);
    Sys().speaker->NoSound();
    Delay(unit);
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
  k.PortOpen = opened && port >= 1 && port <= 6 && !k.TextPort;
  k.Handed.clear();
  k.TextTroubleShown.clear();
  TextKeyerLead();
  k.PortWanted = port >= 1 && port <= 6 && !k.TextPort;
  k.PortChosen = port;
  k.PortNotice = KeyerData::PortNote::kNone;
  if (port == 5 || port == 6) {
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

namespace {

// The notices of the port step go on the row below the serial number,
// except where that is the row of the submission address (the form at its
// deepest): then beside the final question, on the row after it.
struct NoticePlace {
  int row, x;
};
NoticePlace PortStepNotices(int portRow, int x) {
  if (portRow + 2 != kAddressRow) return {portRow + 2, x};
  return {portRow + 3, 29};
}

}  // namespace

void SelectSoundAndPort() {
  SetupState& st = gSetup.state;
  ContestSettings& s = Settings();
  TextScreen& screen = Screen();
  const int bar = gShell.BarColour;
  ++st.formRow;
  const int r = st.formRow;
  s.cwPort = static_cast<std::int8_t>(ClampPort(s.cwPort));

  OpenWindow(15, r + 2, 27, r + 3, bar, kWhite);
  screen.WriteLn("  Ctrl+S =");
  screen.Write("Sound On/Off");
  // A machine without sound says so beside the hint; the sidetone is then
  // silent but keying works. A device named in Ports.ini is shown when it
  // sounds, so a second sound card is seen to be the one in use.
  SelectSoundDevice();
  std::string soundNotice = Sys().speaker->Notice();
  if (soundNotice.empty() && Sys().speaker->Device() != "default") soundNotice = "Sound: " + Sys().speaker->Device();
  if (!soundNotice.empty()) {
    // A character short of the window's edge: filling its one row would
    // scroll the text away.
    const NoticePlace at = PortStepNotices(r, 29);
    OpenWindow(at.x, at.row, 76, at.row, bar, kYellow);
    screen.Write(Cut(soundNotice, static_cast<std::size_t>(76 - at.x)));
  }
  OpenWindow(5, r, 17, r, bar, kWhite);
  screen.Write("  CW port :");

  bool soundToggled = false;
  if (!(st.previousSetupAvailable && st.usePreviousSetup)) {
    // With nothing stored, a port Ports.ini does not name is unknown: a
    // serial line may be unused or the console, and raising DTR and RTS on
    // it is not what a new user asked for. The first port it names is
    // offered, or NONE.
    if (!st.portOffered && !st.RestoreMarks[kMarkPort]) s.cwPort = FirstNamedPort();
    st.portOffered = true;
    for (bool done = false; !done;) {
      for (int i = 1; i <= kPortCount; ++i) {
        const bool current = i == s.cwPort;
        OpenWindow(6 * i + 11, r, 6 * i + 16, r, current ? 3 : bar, current ? 15 : gShell.TextColour);
        screen.Write(PortName[static_cast<std::size_t>(i)]);
      }
      // A character short of the window's edge, which would scroll it.
      OpenWindow(29, r + 1, 76, r + 1, bar, kWhite);
      screen.Write(FitNotice(PortDeviceText(s.cwPort), 47));
      OpenWindow(16, r, 16, r, bar, bar);
      int port = s.cwPort;
      const std::uint8_t c = ReadKey();
      if (c == key::kEnter) {
        done = true;
      } else if (c == key::kCtrlEnter) {
        if (st.previousSetupAvailable) st.usePreviousSetup = true;
        done = true;
      } else if (c == key::kCtrlS) {
        OpenWindow(15, r + 1, 27, r + 1, bar, kWhite);
        gQso.SidetoneOn = !gQso.SidetoneOn;
        soundToggled = true;
        if (gQso.SidetoneOn) {
          screen.Write("  Ctrl+S =");
          screen.WriteLn();
          screen.Write("Sound On/Off");
        }
      } else if (c == 0) {
        switch (ReadKey()) {
          case key::kLeft: port = port == 1 ? kPortCount : port - 1; break;
          case key::kRight: port = port == kPortCount ? 1 : port + 1; break;
          case key::kHome:
          case key::kPgUp:
          case key::kCtrlHome:
          case key::kCtrlPgUp: port = 1; break;
          case key::kEnd:
          case key::kPgDn:
          case key::kCtrlEnd:
          case key::kCtrlPgDn: port = kPortCount; break;
          case key::kAltX: LeaveAtStartUp();
          default: break;
        }
      }
      s.cwPort = static_cast<std::int8_t>(port);
    }
  }

  OpenWindow(15, r + 2, 27, r + 3, bar, bar);
  OpenWindow(29, r + 1, 76, r + 1, bar, bar);
  OpenWindow(17, r, 76, r, bar, kWhite);
  screen.Write(PortName[static_cast<std::size_t>(s.cwPort)]);
  std::string notice;
  std::string note;  // on Ports.ini
  const bool opened = SetKeyingPort(s.cwPort, &notice);
  if (opened && s.cwPort != kPortNone && Sys().port->Text() == nullptr) {
    // The device opened, after its name.
    const std::string device = Sys().port->Device(s.cwPort);
    if (!device.empty()) screen.Write(" " + FitNotice(device, 53));
  }
  if (!opened) {
    // The port stays chosen (and saved); this run keys nothing. The reason
    // goes beside the name; a note on Ports.ini follows it after "; ".
    const std::size_t split = notice.find("; ");
    const std::string reason = notice.substr(0, split);
    if (split != std::string::npos) note = notice.substr(split + 2);
    screen.TextColor(kYellow);
    screen.Write("  " + FitNotice(reason.empty() ? std::string("cannot be opened: keying off") : reason, 52));
  } else {
    // An ignored line may be the one meant for this port, whose default
    // device was opened instead.
    note = notice;
    if (TextKeyer* text = Sys().port->Text()) screen.Write(" = " + FitNotice(text->Describe(), 54));
  }
  // A keyer that takes text has its own sidetone; the program's stays off
  // unless it was switched on here.
  if (Sys().port->Text() != nullptr && !soundToggled) gQso.SidetoneOn = false;
  if (!note.empty()) {
    // The free row between the serial number and the final question.
    const NoticePlace at = PortStepNotices(r, 17);
    OpenWindow(at.x, at.row, 76, at.row, bar, kYellow);
    screen.Write(Cut(note, static_cast<std::size_t>(76 - at.x)));
  }
}

void FillDotTable() {
  const std::uint32_t x = 5 * (64000u / std::max<std::uint16_t>(gKeyer.MeasuredCentis, 1));
  for (std::uint32_t i = 3; i <= 27; ++i) gKeyer.DotTable[28 - i] = static_cast<std::uint16_t>(x / (2 * i));
}

void ScaleTimings() {
  const std::uint32_t calibration = Settings().calibration;
  gKeyer.PttDelayUnits = static_cast<std::uint32_t>(Settings().pttDelayMs) * calibration / 100;
  gKeyer.AutoCqStepUnits = static_cast<std::uint32_t>(gKeyer.AutoCqPauseSec) * calibration / 10;
  TextKeyerLead();
}

void CheckCwSpeed() {
  const int row = gSetup.state.formRow;
  OpenWindow(18, row, 45, row, gShell.BarColour, kWhite);
  Screen().Write("Checking CW speed. Wait...");
  ContestSettings& s = Settings();
  KeyerData& k = gKeyer;
  if (gSetup.state.calibrationKnown && s.calibration > 0) {
    k.MeasuredCentis = static_cast<std::uint16_t>(std::max(30000 / s.calibration, 1));
  } else {
    k.MeasuredCentis = MeasureDelay();
    s.calibration = static_cast<std::uint16_t>(30000 / k.MeasuredCentis);
  }
  ScaleTimings();
  FillDotTable();
  while (KeyPressed()) ReadKey();
}
