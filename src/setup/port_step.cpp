#include "setup/port_step.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "keyer/keyer_state.h"
#include "keyer/morse_engine.h"
#include "keyer/sound_device.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/score_table.h"
#include "setup/setup_data.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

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
  const int bar = Shell().BarColour;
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
        OpenWindow(6 * i + 11, r, 6 * i + 16, r, current ? 3 : bar, current ? 15 : Shell().TextColour);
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
        SwitchSidetone(!Keyer().SidetoneOn);
        soundToggled = true;
        if (Keyer().SidetoneOn) {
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
  if (Sys().port->Text() != nullptr && !soundToggled) SwitchSidetone(false);
  if (!note.empty()) {
    // The free row between the serial number and the final question.
    const NoticePlace at = PortStepNotices(r, 17);
    OpenWindow(at.x, at.row, 76, at.row, bar, kYellow);
    screen.Write(Cut(note, static_cast<std::size_t>(76 - at.x)));
  }
}
