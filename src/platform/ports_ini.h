// Ports.ini: the optional map from the keying port names to devices, one
// NAME=DEVICE a line (COM1-COM4, LPT1, LPT2 in any letter case), and the
// ALSA device of the sidetone (SOUND=hw:1). USB serial adapters and USB
// sound cards are the usual reason for it. A PTT= line says what keys the
// transmitter for the voice messages of a phone run.
// A name may also stand for a keyer that takes text: "winkeyer:DEVICE" (a
// WinKeyer-compatible chip on that serial device), "cwdaemon[:HOST[:PORT]]"
// (the keying daemon, 127.0.0.1 and 6789 unless given) or "rig" (the rig of
// Rig.ini, through its own keyer).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPortsIniName = "Ports.ini";
// What keys the transmitter for a voice message (PTT=): nothing (the
// transmitter's VOX), the RTS line of COM1..COM4 (1..4), or the rig.
inline constexpr int kPttVox = 0, kPttRig = 8;
inline constexpr const char* kCwdaemonHost = "127.0.0.1";
inline constexpr int kCwdaemonPort = 6789;

// What a port name stands for when it is not a line device.
struct TextKeyerMap {
  enum class Kind { kNone, kChip, kDaemon, kRig };
  Kind kind = Kind::kNone;
  std::string device;                 // the chip's serial device
  std::string host = kCwdaemonHost;   // the daemon's address (IPv6 without brackets)
  int udpPort = kCwdaemonPort;
  bool operator==(const TextKeyerMap&) const = default;
};

struct PortDevices {
  // Index port - 1: COM1..COM4, LPT1, LPT2.
  std::array<std::string, 6> device{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                    "/dev/ttyS3", "/dev/parport0", "/dev/parport1"};
  // The ALSA device the sidetone sounds on.
  std::string sound = "default";
  // PTT=COM1..COM4, RIG or VOX; kPttVox without the line.
  int ptt = kPttVox;
  // The text keyer a port stands for (kind kNone: the device above).
  std::array<TextKeyerMap, 6> keyer{};
  // The file maps the port (to a device or a keyer) in a line it took.
  std::array<bool, 6> named{};
  // One line for each line of the file that was ignored.
  std::vector<std::string> notices;
};

// The devices with the lines of the file applied over the defaults. Blank
// lines and lines starting with '#' are skipped; a later line for the same
// port wins. Any bytes are survived: CR LF, LF or CR line ends, NULs, long
// lines.
PortDevices ParsePortsIni(std::string_view text);

// What a mapping to a text keyer stands for, as the setup shows it:
// "keyer chip on /dev/ttyUSB1", "cwdaemon at 127.0.0.1:6789", "the rig's
// keyer"; empty for a line device.
std::string DescribeKeyer(const TextKeyerMap& map);

// "COM1".."COM4", "LPT1", "LPT2", "NONE" for ports 1..7; "port N" otherwise.
std::string PortName(int port);
