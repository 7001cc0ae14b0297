// The keying port on Linux. COM1-COM4 are serial devices whose DTR line keys
// the transmitter and whose RTS line is PTT (bit 0 and bit 1 of the byte the
// keyer writes to the modem control register); LPT1 and LPT2 are parallel
// ports through ppdev, written as their control register. The devices are
// /dev/ttyS0-3 and /dev/parport0-1 unless Ports.ini in the working directory
// maps them elsewhere (USB serial adapters, best by their stable
// /dev/serial/by-id/ names). A port that fails while the program runs (a USB
// adapter pulled out) is closed and works as NONE until Reopen finds the
// device again. A device refused for lack of permission is named with the
// group that may open it. While a port is open, a signal that ends the
// program (the terminal closed, a kill, a crash) first lets the transmitter
// go. A name that Ports.ini maps to a keyer that takes text (a keyer chip,
// cwdaemon) opens that keyer instead (platform/real/text_keyers.h). While
// the keying thread has realtime priority an armed edge is kept on time by
// a second thread should the keying thread be held up past its deadline
// (platform/real/edge_backup.h).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/ports_ini.h"
#include "platform/real/edge_backup.h"
#include "platform/real/text_keyers.h"

class RealKeyingPort : public KeyingPort {
 public:
  // Ports.ini and relative device paths are looked up in the directory.
  explicit RealKeyingPort(std::string directory = ".");
  ~RealKeyingPort() override;
  RealKeyingPort(const RealKeyingPort&) = delete;
  RealKeyingPort& operator=(const RealKeyingPort&) = delete;

  // Opens the port (1..6) or none (7). The notice names the device and the
  // system error when the port cannot be opened (false), and carries the
  // lines of Ports.ini that were ignored (also with true).
  bool Select(int port, std::string* notice) override;
  // Serial: DTR := bit 0, RTS := bit 1, the other bits are ignored.
  // Parallel: the byte goes to the control register.
  void Write(std::uint8_t value) override;
  // With realtime priority, the backup writes the byte if Write has not
  // come shortly after the deadline; Write and Disarm take it back.
  void ArmWrite(MonoNs deadline, std::uint8_t value) override;
  void Disarm() override;
  // The parallel control register as read when the port was selected; 0 for
  // a serial port or none.
  std::uint8_t ReadControl() override;
  // The default device or the one Ports.ini maps the port to.
  std::string Device(int port) override;
  bool Named(int port) override;
  TextKeyer* Text() override { return textSelected_ ? text_.get() : nullptr; }
  bool Failed() override { return fd_ < 0; }
  bool Reopen() override;

  // The rig whose own keyer a port mapped to "rig" keys through.
  void UseRig(Rig* rig) { rig_ = rig; }

  // Transmitter off (serial lines down; parallel: the idle pattern over the
  // upper bits read at selection) and the device given back. Safe to repeat.
  void Close();
  // The port in use (1..6), or 7 when none is.
  int Active() const { return fd_ >= 0 ? port_ : 7; }
  // The backup of the armed edges runs (realtime priority was had at the
  // first edge armed, and there is a second CPU).
  bool BackupRunning() const { return backup_ && backup_->Running(); }
  // Why the port stopped while in use, empty when it did not.
  const std::string& Failure() const { return failure_; }

 private:
  enum class Kind { kNone, kSerial, kParallel };

  // The devices of COM1..LPT2 with Ports.ini read over the defaults.
  PortDevices Devices() const;
  int Open(Kind kind, const std::string& path);
  void CloseLines();
  void Fail(int error);
  // Takes an armed edge back; true when the backup has written it (then
  // *value is what it wrote), false also when its write failed and the port
  // was closed.
  bool TakeBack(std::uint8_t* value);
  // The backup of the edges, started at the first edge armed while this
  // thread has realtime priority.
  bool BackupReady();
  std::string Describe(int error) const;

  std::string directory_;
  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  int port_ = 7;
  std::string device_;
  std::uint8_t control_ = 0;
  int lines_ = 0;  // the serial lines as last set
  std::string failure_;
  // The keyer that takes text, kept while its port stays selected.
  std::unique_ptr<RealTextKeyer> text_;
  Rig* rig_ = nullptr;
  std::unique_ptr<TextKeyerMap> textMap_;
  bool textSelected_ = false;
  std::unique_ptr<EdgeBackup> backup_;
  bool armed_ = false;
};
