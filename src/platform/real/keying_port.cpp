#include "platform/real/keying_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>
#include <sched.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/real/ending_signals.h"
#include "platform/real/files.h"
#include "platform/real/text_keyer_factory.h"
#include "platform/ports_ini.h"

namespace {

// How long the setup waits for a keyer that takes text to answer.
constexpr int kTextKeyerWaitMs = 1500;

// The untranslated text, so a notice stays plain ASCII whatever the locale.
std::string ErrorText(int error) {
  const char* text = strerrordesc_np(error);
  return text ? text : "error " + std::to_string(error);
}

int Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

int SerialLines(std::uint8_t value) { return ((value & 1) ? TIOCM_DTR : 0) | ((value & 2) ? TIOCM_RTS : 0); }

// How long after an armed edge's deadline the backup writes it. The keying
// thread with realtime priority writes within a few microseconds of it. The
// backup's own wake-up comes late too, on an idle virtual CPU 20-100 us and
// more (the CPU is halted and the host wakes it), so it wakes this long
// before its time and spins to it: a held-up keying thread then costs its
// edge the margin and the write, about 35 us. The spin ends when the keying
// thread takes the edge back, a few microseconds after the deadline, so it
// costs about 0.1-0.15% of a core at the fastest speed.
constexpr MonoNs kBackupMarginNs = 30'000;
constexpr MonoNs kBackupSpinNs = 120'000;

// The write of one edge, by the keying thread or by its backup. Serial:
// only the line that changes is set, since on a USB adapter every call is a
// round trip to the device, which the edge would wait for. Parallel: the
// byte goes to the control register.
int WriteEdge(const EdgeBackup::Edge& edge, int* lines) {
  if (edge.parallel) {
    std::uint8_t value = edge.value;
    return Ioctl(edge.fd, PPWCONTROL, &value);
  }
  const int want = SerialLines(edge.value);
  int on = want & ~*lines;
  int off = *lines & ~want;
  int error = 0;
  if (off != 0) error = Ioctl(edge.fd, TIOCMBIC, &off);
  if (error == 0 && on != 0) error = Ioctl(edge.fd, TIOCMBIS, &on);
  if (error == 0) *lines = want;
  return error;
}

bool HasGroup(gid_t gid) {
  if (getegid() == gid) return true;
  const int n = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(n > 0 ? n : 0));
  if (n > 0 && getgroups(n, groups.data()) == n)
    for (gid_t g : groups)
      if (g == gid) return true;
  return false;
}

// Whether the group lists the user, as /etc/group says (the process gains
// it only at the next login).
bool ListedInGroup(gid_t gid) {
  const passwd* user = getpwuid(geteuid());
  if (!user) return false;
  int n = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &n) < 0) {
    groups.resize(static_cast<std::size_t>(n));
    if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &n) < 0) return false;
  }
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// What a refused device needs: the group that may read and write it (dialout
// for serial ports and lp for parallel ports on Debian), which the user
// joins or, already listed, gains by logging in again.
std::string PermissionHint(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return "";
  if (HasGroup(st.st_gid)) return "";
  const group* g = getgrgid(st.st_gid);
  if (!g || g->gr_gid == 0) return "";
  return ListedInGroup(st.st_gid) ? std::string(": log in again for group ") + g->gr_name
                                  : std::string(": join group ") + g->gr_name;
}

// A signal that ends the program (the terminal closed, a kill, a crash) must
// not leave the transmitter keyed: a parallel port keeps its control
// register after the program is gone, and HUPCL alone does not reach every
// serial device. While a port is open its handlers put the lines down and
// then hand the signal to the handler that was there before (the terminal's,
// which gives the screen back and ends the program).
EndingSignalLink gSignalLink;
// The backup of the edges: held before the lines go down, so that no edge
// it writes can follow them.
std::atomic<EdgeBackup*> gSignalBackup{nullptr};
volatile sig_atomic_t gSignalFd = -1;
volatile sig_atomic_t gSignalParallel = 0;
volatile sig_atomic_t gSignalIdle = 0;
bool gHandlersInstalled = false;

void OnEndingSignal(int sig) {
  const int saved = errno;
  const int fd = gSignalFd;
  gSignalFd = -1;
  EdgeBackup* backup = gSignalBackup.load();
  if (backup) backup->Hold();
  if (fd >= 0) {
    if (gSignalParallel) {
      unsigned char idle = static_cast<unsigned char>(gSignalIdle);
      ioctl(fd, PPWCONTROL, &idle);
    } else {
      int lines = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd, TIOCMBIC, &lines);
    }
  }
  // A handler that let the program go on: watch again.
  if (gSignalLink.PassOn(sig)) {
    gSignalFd = fd;
    if (backup) backup->Resume();
  }
  errno = saved;
}

void InstallSignalRelease(int fd, bool parallel, std::uint8_t idle) {
  gSignalParallel = parallel;
  gSignalIdle = idle;
  gSignalFd = fd;
  if (gHandlersInstalled) return;
  gSignalLink.Install(OnEndingSignal);
  gHandlersInstalled = true;
}

// The handlers stay, passing the signal on: a handler installed after them
// (the rig's) is not lost when the port closes.
void RemoveSignalRelease() { gSignalFd = -1; }

}  // namespace

RealKeyingPort::RealKeyingPort(std::string directory) : directory_(std::move(directory)) {}

PortDevices RealKeyingPort::Devices() const {
  PortDevices devices;
  RealFileSystem dir(directory_);
  int readError = 0;
  if (auto text = dir.ReadFile(kPortsIniName, &readError)) {
    devices = ParsePortsIni(*text);
  } else if (readError != 0) {
    devices.notices.push_back(std::string(kPortsIniName) + ": " + ErrorText(readError));
  }
  return devices;
}

std::string RealKeyingPort::Device(int port) {
  if (port < 1 || port > 6) return {};
  const PortDevices devices = Devices();
  const TextKeyerMap& keyer = devices.keyer[static_cast<std::size_t>(port - 1)];
  if (keyer.kind != TextKeyerMap::Kind::kNone) return "= " + DescribeKeyer(keyer);
  return devices.device[static_cast<std::size_t>(port - 1)];
}

bool RealKeyingPort::Named(int port) {
  return port >= 1 && port <= 6 && Devices().named[static_cast<std::size_t>(port - 1)];
}

RealKeyingPort::~RealKeyingPort() {
  Close();
  EdgeBackup* mine = backup_.get();
  if (mine) gSignalBackup.compare_exchange_strong(mine, nullptr);
}

std::string RealKeyingPort::Describe(int error) const {
  std::string text = PortName(port_) + " (" + device_ + "): " + ErrorText(error);
  if (error == EACCES || error == EPERM) text += PermissionHint(device_);
  return text;
}

bool RealKeyingPort::Select(int port, std::string* notice) {
  std::string note;
  auto addNote = [&note](const std::string& s) { note += (note.empty() ? "" : "; ") + s; };

  PortDevices devices;
  if (port >= 1 && port <= 6) devices = Devices();

  bool ok = true;
  const TextKeyerMap keyer = port >= 1 && port <= 6 ? devices.keyer[port - 1] : TextKeyerMap{};
  if (!(keyer.kind != TextKeyerMap::Kind::kNone && text_ && textMap_ && keyer == *textMap_)) {
    if (text_) text_->Close();
    text_.reset();
    textSelected_ = false;
  }
  if (keyer.kind != TextKeyerMap::Kind::kNone) {
    CloseLines();
    port_ = port;
    if (!text_) {
      text_ = MakeTextKeyer(keyer, directory_, rig_);
      textMap_ = std::make_unique<TextKeyerMap>(keyer);
    }
    textSelected_ = text_ != nullptr;
    if (!text_) {
      addNote(PortName(port) + ": no keyer of that kind in this program");
      ok = false;
    } else if (!text_->Connect(kTextKeyerWaitMs)) {
      // It is looked for again while the program runs.
      addNote(PortName(port) + " (" + text_->Describe() + "): " + text_->Trouble());
      ok = false;
    }
  } else if (port < 1 || port > 7) {
    CloseLines();
    addNote(PortName(port) + ": no such keying port");
    ok = false;
  } else if (port == 7) {
    CloseLines();
    port_ = 7;
  } else {
    std::string path = devices.device[port - 1];
    if (!path.empty() && path.front() != '/' && directory_ != ".") path = directory_ + "/" + path;
    const Kind kind = port <= 4 ? Kind::kSerial : Kind::kParallel;
    // The same device again stays open: closing and opening a serial port
    // would pulse its lines.
    if (!(fd_ >= 0 && port_ == port && device_ == path)) {
      CloseLines();
      port_ = port;
      device_ = path;
      if (const int error = Open(kind, path); error != 0) {
        addNote(Describe(error));
        ok = false;
      }
    } else if (kind == Kind::kParallel) {
      Ioctl(fd_, PPRCONTROL, &control_);
      InstallSignalRelease(fd_, true, static_cast<std::uint8_t>((control_ & 0xF0) | 0x08));
    }
  }
  failure_.clear();

  if (!devices.notices.empty()) {
    std::string first = devices.notices.front();
    if (devices.notices.size() > 1) first += " (and " + std::to_string(devices.notices.size() - 1) + " more)";
    addNote(first);
  }
  if (notice) *notice = note;
  return ok;
}

bool RealKeyingPort::Reopen() {
  if (fd_ >= 0) return true;
  // A keyer that takes text looks for its device itself.
  if (textSelected_ || port_ < 1 || port_ > 6 || device_.empty()) return false;
  // The kernel gives a USB adapter plugged in again a new device; the path
  // (best a stable by-id name) leads to it.
  if (Open(port_ <= 4 ? Kind::kSerial : Kind::kParallel, device_) != 0) return false;
  failure_.clear();
  return true;
}

int RealKeyingPort::Open(Kind kind, const std::string& path) {
  const int flags = kind == Kind::kSerial ? O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC : O_RDWR | O_CLOEXEC;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return errno;
  int error = 0;
  if (kind == Kind::kSerial) {
    // The kernel raises DTR and RTS when a serial port is opened: both go
    // down at once. A device without modem lines fails here.
    int lines = TIOCM_DTR | TIOCM_RTS;
    error = Ioctl(fd, TIOCMBIC, &lines);
    // HUPCL makes the kernel drop the lines should the program end without
    // closing the port.
    termios t{};
    if (error == 0 && tcgetattr(fd, &t) == 0 && !(t.c_cflag & HUPCL)) {
      t.c_cflag |= HUPCL;
      tcsetattr(fd, TCSANOW, &t);
    }
  } else {
    error = Ioctl(fd, PPCLAIM, nullptr);
    if (error == 0) {
      error = Ioctl(fd, PPRCONTROL, &control_);
      if (error != 0) Ioctl(fd, PPRELEASE, nullptr);
    }
  }
  if (error != 0) {
    close(fd);
    return error;
  }
  fd_ = fd;
  kind_ = kind;
  lines_ = 0;
  InstallSignalRelease(fd, kind == Kind::kParallel, static_cast<std::uint8_t>((control_ & 0xF0) | 0x08));
  return 0;
}

void RealKeyingPort::Write(std::uint8_t value) {
  if (fd_ < 0) return;
  std::uint8_t written = 0;
  if (TakeBack(&written) && written == value) return;
  if (fd_ < 0) return;
  int lines = lines_;
  const int error = WriteEdge(EdgeBackup::Edge{fd_, kind_ == Kind::kParallel, value, lines_}, &lines);
  if (error != 0) {
    Fail(error);
    return;
  }
  lines_ = lines;
}

bool RealKeyingPort::BackupReady() {
  if (backup_) return backup_->Running();
  // Only a realtime thread gets one, at its own priority; it needs a CPU of
  // its own.
  const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
  if (policy != SCHED_FIFO && policy != SCHED_RR) return false;
  backup_ = std::make_unique<EdgeBackup>(&WriteEdge, kBackupMarginNs, kBackupSpinNs);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_param p{};
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2 || sched_getparam(0, &p) != 0)
    return false;
  if (backup_->Start(p.sched_priority)) gSignalBackup.store(backup_.get());
  return backup_->Running();
}

void RealKeyingPort::ArmWrite(MonoNs deadline, std::uint8_t value) {
  Disarm();
  if (fd_ < 0 || !BackupReady()) return;
  backup_->AvoidCpu(sched_getcpu());
  backup_->Arm(deadline, EdgeBackup::Edge{fd_, kind_ == Kind::kParallel, value, lines_});
  armed_ = true;
}

void RealKeyingPort::Disarm() {
  std::uint8_t written = 0;
  TakeBack(&written);
}

bool RealKeyingPort::TakeBack(std::uint8_t* value) {
  if (!armed_) return false;
  armed_ = false;
  const EdgeBackup::Taken taken = backup_->Take();
  if (!taken.written) return false;
  if (taken.error != 0) {
    Fail(taken.error);
    return false;
  }
  lines_ = taken.lines;
  *value = taken.value;
  return true;
}

std::uint8_t RealKeyingPort::ReadControl() { return kind_ == Kind::kParallel ? control_ : 0; }

void RealKeyingPort::Fail(int error) {
  const std::string why = Describe(error);
  CloseLines();
  failure_ = why;
}

void RealKeyingPort::Close() {
  if (text_) text_->Close();
  CloseLines();
}

void RealKeyingPort::CloseLines() {
  // An armed edge is taken back (one being written waited for) before the
  // lines go down, so that none can follow them.
  if (armed_) {
    armed_ = false;
    backup_->Take();
  }
  if (fd_ >= 0) {
    RemoveSignalRelease();
    if (kind_ == Kind::kSerial) {
      int lines = TIOCM_DTR | TIOCM_RTS;
      Ioctl(fd_, TIOCMBIC, &lines);
    } else {
      // Strobe and initialise off, select-in set: PTT and key released.
      std::uint8_t idle = static_cast<std::uint8_t>((control_ & 0xF0) | 0x08);
      Ioctl(fd_, PPWCONTROL, &idle);
      Ioctl(fd_, PPRELEASE, nullptr);
    }
    close(fd_);
  }
  fd_ = -1;
  kind_ = Kind::kNone;
  control_ = 0;
}
