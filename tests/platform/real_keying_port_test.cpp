// The real keying port. No real serial or parallel port is ever opened:
// COM and LPT names are mapped to ptys through Ports.ini, and the modem and
// ppdev ioctls, which a pty refuses, are answered by a preloaded shim in a
// child process that logs what the lines do.
#include "platform/real/keying_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ports_ini.h"

namespace {

TEST(PortsIni, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, std::string>> devices;  // port, device expected
    std::vector<std::string> notices;
    int ptt = kPttVox;
  };
  const std::vector<Case> cases = {
      {"empty file keeps the defaults", "", {{1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/parport0"}, {6, "/dev/parport1"}}, {}},
      {"one mapping, CR LF", "COM1=/dev/ttyUSB0\r\n", {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS1"}}, {}},
      {"any letter case, spaces around", "  com2 = /dev/ttyACM0 \nLpt2\t=\t/dev/parport3\n",
       {{2, "/dev/ttyACM0"}, {6, "/dev/parport3"}, {5, "/dev/parport0"}}, {}},
      {"comments and blank lines", "# keying\n\n   # also this\r\nCOM3=/dev/a\n", {{3, "/dev/a"}}, {}},
      {"CR-only line ends count lines", "COM1=/dev/a\rbad\rCOM4=/dev/b", {{1, "/dev/a"}, {4, "/dev/b"}},
       {"Ports.ini line 2 ignored: NAME=DEVICE expected"}},
      {"later line wins", "COM1=/dev/a\nCOM1=/dev/b\n", {{1, "/dev/b"}}, {}},
      {"device path keeps inner spaces and '='", "LPT1=/dev/my port=1\n", {{5, "/dev/my port=1"}}, {}},
      {"byte order mark", "\xEF\xBB\xBF" "COM1=/dev/u\n", {{1, "/dev/u"}}, {}},
      {"malformed lines each get a notice",
       "COM1\nCOM5=/dev/x\nCOM2=\n\nLPT1=/dev/a\x01" "b\nNONE=/dev/y\n",
       {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {5, "/dev/parport0"}},
       {"Ports.ini line 1 ignored: NAME=DEVICE expected",
        "Ports.ini line 2 ignored: unknown port \"COM5\" (COM1-COM4, LPT1, LPT2)",
        "Ports.ini line 3 ignored: no device after COM2=",
        "Ports.ini line 5 ignored: control character in the device name",
        "Ports.ini line 6 ignored: unknown port \"NONE\" (COM1-COM4, LPT1, LPT2)"}},
      {"garbage name is cut and made printable", std::string("\0\x1b[2Jxxxxxxxxxxxxxxxxxxxx=/dev/a\n", 30),
       {{1, "/dev/ttyS0"}},
       {"Ports.ini line 1 ignored: unknown port \"??[2Jxxxxxxx...\" (COM1-COM4, LPT1, LPT2)"}},
      {"a long line", "COM1=/" + std::string(5000, 'd') + "\n", {{1, "/" + std::string(5000, 'd')}}, {}},
      {"PTT on a serial port's RTS line", "ptt = com3\r\nCOM3=/dev/ttyUSB1\r\n", {{3, "/dev/ttyUSB1"}}, {}, 3},
      {"PTT through the rig, the later line wins", "PTT=COM1\nPTT=Rig\n", {}, {}, kPttRig},
      {"PTT by VOX said outright", "PTT=COM2\nPTT=vox\n", {}, {}, kPttVox},
      {"PTT elsewhere is refused and leaves VOX", "PTT=LPT1\nPTT=\nPTT=COM5\n", {{5, "/dev/parport0"}},
       {"Ports.ini line 1 ignored: PTT=LPT1 (COM1-COM4, RIG or VOX)", "Ports.ini line 2 ignored: PTT= (COM1-COM4, RIG or VOX)",
        "Ports.ini line 3 ignored: PTT=COM5 (COM1-COM4, RIG or VOX)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortDevices got = ParsePortsIni(c.text);
    for (const auto& [port, device] : c.devices) EXPECT_EQ(got.device[port - 1], device) << PortName(port);
    EXPECT_EQ(got.notices, c.notices);
    EXPECT_EQ(got.ptt, c.ptt);
  }
}

TEST(PortsIni, SoundDevice) {
  const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> cases = {
      {"", "default", {}},
      {"COM1=/dev/ttyUSB0\n", "default", {}},
      {"SOUND=hw:1\n", "hw:1", {}},
      {" sound = plughw:CARD=Device,DEV=0 \r\n", "plughw:CARD=Device,DEV=0", {}},
      {"SOUND=hw:1\nSOUND=hw:2\n", "hw:2", {}},
      {"SOUND=\nSOUND=hw:0\x07\n", "default",
       {"Ports.ini line 1 ignored: no device after SOUND=",
        "Ports.ini line 2 ignored: control character in the sound device name"}},
  };
  for (const auto& [text, sound, notices] : cases) {
    const PortDevices got = ParsePortsIni(text);
    EXPECT_EQ(got.sound, sound) << text;
    EXPECT_EQ(got.notices, notices) << text;
  }
}

TEST(PortsIni, TextKeyers) {
  using Kind = TextKeyerMap::Kind;
  struct Case {
    std::string line;
    TextKeyerMap keyer;  // of COM2
    std::string notice;
  };
  const auto chip = [](std::string d) { return TextKeyerMap{Kind::kChip, std::move(d), kCwdaemonHost, kCwdaemonPort}; };
  const auto daemon = [](std::string h, int p) { return TextKeyerMap{Kind::kDaemon, "", std::move(h), p}; };
  const std::vector<Case> cases = {
      {"COM2=winkeyer:/dev/ttyUSB1", chip("/dev/ttyUSB1"), ""},
      {"com2 = WinKeyer: /dev/serial/by-id/usb-K1EL_WKUSB-if00", chip("/dev/serial/by-id/usb-K1EL_WKUSB-if00"), ""},
      {"COM2=cwdaemon", daemon("127.0.0.1", 6789), ""},
      {"COM2=cwdaemon:", daemon("127.0.0.1", 6789), ""},
      {"COM2=CWdaemon:10.0.0.7", daemon("10.0.0.7", 6789), ""},
      {"COM2=cwdaemon:shack.local:7000", daemon("shack.local", 7000), ""},
      {"COM2=cwdaemon::6790", daemon("127.0.0.1", 6790), ""},
      {"COM2=cwdaemon:[::1]:6789", daemon("::1", 6789), ""},
      {"COM2=cwdaemon:[fe80::1]", daemon("fe80::1", 6789), ""},
      {"COM2=rig", {Kind::kRig, "", kCwdaemonHost, kCwdaemonPort}, ""},
      {"COM2=RIG", {Kind::kRig, "", kCwdaemonHost, kCwdaemonPort}, ""},
      // Names that only begin like a keyer are devices.
      {"COM2=rigctl", {}, ""},
      {"COM2=cwdaemonx", {}, ""},
      {"COM2=winkeyer:", {}, "Ports.ini line 1 ignored: no device after winkeyer:"},
      {"COM2=cwdaemon:host:0", {}, "Ports.ini line 1 ignored: bad cwdaemon address \"host:0\" (HOST:PORT)"},
      {"COM2=cwdaemon:host:65536", {}, "Ports.ini line 1 ignored: bad cwdaemon address \"host:65536\" (HOST:PORT)"},
      {"COM2=cwdaemon:a:b:c", {}, "Ports.ini line 1 ignored: bad cwdaemon address \"a:b:c\" (HOST:PORT)"},
      {"COM2=cwdaemon:[::1", {}, "Ports.ini line 1 ignored: bad cwdaemon address \"[::1\" (HOST:PORT)"},
      {"COM2=cwdaemon:my host", {}, "Ports.ini line 1 ignored: bad cwdaemon address \"my host\" (HOST:PORT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PortDevices got = ParsePortsIni(c.line + "\r\n");
    EXPECT_EQ(got.keyer[1], c.keyer);
    EXPECT_EQ(got.notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    if (c.keyer.kind == Kind::kNone && c.notice.empty()) {
      EXPECT_EQ(got.device[1], c.line.substr(5));
    }
  }
  // A later line for the port wins, whichever kind either is.
  EXPECT_EQ(ParsePortsIni("COM1=cwdaemon\nCOM1=/dev/ttyUSB0\n").keyer[0].kind, Kind::kNone);
  EXPECT_EQ(ParsePortsIni("COM1=/dev/ttyUSB0\nCOM1=winkeyer:/dev/ttyUSB1\n").keyer[0], chip("/dev/ttyUSB1"));
}

class KeyingPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tamrod-ports-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (int fd : masters_) close(fd);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // A pty slave to stand for a serial or parallel device; its master stays
  // open for the test.
  std::string NewPty() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "";
    masters_.push_back(master);
    return ptsname(master);
  }
  void PutFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Runs the driver with the shim preloaded; its output lines. The driver
  // is to end with exit code 0 unless status is given to receive how it
  // ended.
  std::vector<std::string> Drive(const std::string& commands, const std::string& env = "", int* status = nullptr) {
    const std::string out = dir_ + "/driver.out";
    const std::string cmd = "exec env LD_PRELOAD='" TAMROD_MODEM_SHIM "' MODEM_SHIM_LOG='" + Log() +
                            "' MODEM_SHIM_UNPLUG='" + dir_ + "/unplugged' "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" " +
                            env + " '" TAMROD_KEYING_PORT_DRIVER "' '" + dir_ + "' " + commands + " > '" + out + "'";
    const int ended = std::system(cmd.c_str());
    if (status) {
      *status = ended;
    } else {
      EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << cmd;
    }
    return Lines(ReadText(out), false);
  }
  std::string Log() const { return dir_ + "/shim.log"; }
  // The shim's log without the time stamps.
  std::vector<std::string> LogLines() const { return Lines(ReadText(Log()), true); }

  static std::vector<std::string> Lines(const std::string& text, bool dropStamp) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (dropStamp && line.find(' ') != std::string::npos) line = line.substr(line.find(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  }

  std::string dir_;
  std::vector<int> masters_;
};

TEST_F(KeyingPortTest, MissingDeviceGivesNoticeAndWorksAsNone) {
  PutFile("Ports.ini", "COM1=" + dir_ + "/ttyUSB0\r\n");
  RealKeyingPort port(dir_);
  std::string notice;
  EXPECT_FALSE(port.Select(1, &notice));
  EXPECT_EQ(notice, "COM1 (" + dir_ + "/ttyUSB0): No such file or directory");
  EXPECT_EQ(port.Active(), 7);
  port.Write(3);  // nothing to write to, nothing happens
  EXPECT_EQ(port.ReadControl(), 0);

  EXPECT_TRUE(port.Select(7, &notice));
  EXPECT_EQ(notice, "");
  EXPECT_FALSE(port.Select(9, &notice));
  EXPECT_EQ(notice, "port 9: no such keying port");
}

// What the setup shows for each name: the defaults, with Ports.ini's lines
// over them as written; nothing for NONE. Which names Ports.ini maps.
TEST_F(KeyingPortTest, DeviceNamesWhatEachPortStandsFor) {
  {
    RealKeyingPort port(dir_);
    EXPECT_EQ(port.Device(1), "/dev/ttyS0");
    EXPECT_EQ(port.Device(6), "/dev/parport1");
    EXPECT_EQ(port.Device(7), "");
  }
  PutFile("Ports.ini", "COM1=/dev/ttyUSB0\nlpt1=pp\nfoo\n");
  RealKeyingPort port(dir_);
  EXPECT_EQ(port.Device(1), "/dev/ttyUSB0");
  EXPECT_EQ(port.Device(2), "/dev/ttyS1");
  EXPECT_EQ(port.Device(5), "pp");
  EXPECT_EQ(port.Device(0), "");
  // Named: the ports of the lines taken (a device or a keyer), not those of
  // ignored lines nor the defaults.
  PutFile("Ports.ini", "SOUND=hw:1\nCOM2=\nCOM3=/dev/ttyUSB1\nLPT2=cwdaemon\n");
  RealKeyingPort named(dir_);
  const std::vector<bool> expected = {false, false, true, false, false, true};
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(named.Named(p), expected[static_cast<std::size_t>(p - 1)]) << PortName(p);
  EXPECT_FALSE(named.Named(7));
}

TEST_F(KeyingPortTest, RelativeDevicePathAndIgnoredLinesInTheNotice) {
  // A file name in another letter case is the same file, as for every file
  // of the program.
  PutFile("PORTS.INI", "LPT2 /dev/x\nLPT2=nodevice\nfoo=bar\n");
  RealKeyingPort port(dir_);
  std::string notice;
  EXPECT_FALSE(port.Select(6, &notice));
  EXPECT_EQ(notice, "LPT2 (" + dir_ + "/nodevice): No such file or directory; "
                    "Ports.ini line 1 ignored: NAME=DEVICE expected (and 1 more)");
}

TEST_F(KeyingPortTest, DeviceWithoutModemLinesIsRefused) {
  const std::string pty = NewPty();
  ASSERT_FALSE(pty.empty());
  PutFile("Ports.ini", "COM2=" + pty + "\nCOM3=/dev/null\n");
  RealKeyingPort port(dir_);
  std::string notice;
  EXPECT_FALSE(port.Select(2, &notice));
  EXPECT_EQ(notice, "COM2 (" + pty + "): Inappropriate ioctl for device");
  EXPECT_FALSE(port.Select(3, &notice));
  EXPECT_EQ(notice, "COM3 (/dev/null): Inappropriate ioctl for device");
  EXPECT_EQ(port.Active(), 7);
}

TEST_F(KeyingPortTest, SerialBytesDriveDtrAndRts) {
  std::vector<std::string> pty;
  for (int i = 0; i < 4; ++i) pty.push_back(NewPty());
  ASSERT_FALSE(pty[3].empty());
  PutFile("Ports.ini", "COM1=" + pty[0] + "\r\ncom2=" + pty[1] + "\r\nCom3=" + pty[2] + "\r\nCOM4=" + pty[3] + "\r\n");

  // Every COM port opens its own device with both lines down at once.
  EXPECT_EQ(Drive("select:1 select:2 select:3 select:4"),
            (std::vector<std::string>{"select 1 ok ", "select 2 ok ", "select 3 ok ", "select 4 ok "}));
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    expected.push_back("open " + pty[i] + " DTR=1 RTS=1");
    expected.push_back("lines DTR=0 RTS=0");
    expected.push_back("lines DTR=0 RTS=0");  // closed with the lines down
    expected.push_back("close DTR=0 RTS=0");
  }
  EXPECT_EQ(LogLines(), expected);

  // Each byte leaves exactly its two lines: bit 0 DTR (key), bit 1 RTS
  // (PTT); the upper bits are not lines of the port.
  unlink(Log().c_str());
  const std::vector<int> bytes = {0, 2, 3, 2, 3, 0, 1, 3, 1, 0xFE, 0xFF, 2, 0};
  std::string commands = "select:3";
  for (int b : bytes) commands += " write:" + std::to_string(b);
  commands += " read";
  EXPECT_EQ(Drive(commands).back(), "control 0");
  const std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "open " + pty[2] + " DTR=1 RTS=1");
  EXPECT_EQ(log[1], "lines DTR=0 RTS=0");
  std::string last = log[1];
  std::size_t w = 0;
  for (std::size_t i = 2; i < log.size(); ++i) {
    if (log[i].rfind("lines ", 0) == 0) last = log[i];
    if (log[i].rfind("write ", 0) != 0) continue;
    ASSERT_LT(w, bytes.size());
    const int b = bytes[w++];
    EXPECT_EQ(log[i], "write " + std::to_string(b));
    EXPECT_EQ(last, "lines DTR=" + std::to_string(b & 1) + " RTS=" + std::to_string((b >> 1) & 1)) << "byte " << b;
  }
  EXPECT_EQ(w, bytes.size());
  EXPECT_EQ(log.back(), "close DTR=0 RTS=0");
}

TEST_F(KeyingPortTest, ParallelControlRegisterReadOnceAndReleased) {
  const std::string pty = NewPty();
  ASSERT_FALSE(pty.empty());
  PutFile("Ports.ini", "LPT1=" + pty + "\n");
  EXPECT_EQ(Drive("select:5 read write:0xE8 write:0xED write:0xE5 read close read", "MODEM_SHIM_CONTROL=0xE7"),
            (std::vector<std::string>{"select 5 ok ", "control 231", "control 231", "control 0"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"open " + pty + " DTR=1 RTS=1", "claim", "control 232", "write 0xE8",
                                                  "control 237", "write 0xED", "control 229", "write 0xE5",
                                                  // closing leaves the idle pattern over the upper bits read at selection
                                                  "control 232", "release", "close DTR=1 RTS=1"}));
}

TEST_F(KeyingPortTest, AdapterPulledOutStopsThePortQuietlyAndSelectReopens) {
  const std::string pty = NewPty();
  ASSERT_FALSE(pty.empty());
  PutFile("Ports.ini", "COM1=" + pty + "\n");
  const std::vector<std::string> out =
      Drive("select:1 write:3 unplug write:2 write:3 write:0 status replug write:3 select:1 write:3 status");
  EXPECT_EQ(out, (std::vector<std::string>{"select 1 ok ", "active 7 failure COM1 (" + pty + "): Input/output error",
                                           "select 1 ok ", "active 1 failure "}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"open " + pty + " DTR=1 RTS=1", "lines DTR=0 RTS=0",
                                                  "lines DTR=1 RTS=1", "write 3",
                                                  // the failing write, and the lines-off attempt when giving up
                                                  "eio", "eio", "close DTR=1 RTS=1", "write 2",
                                                  // no further attempts, even after the adapter is back
                                                  "write 3", "write 0", "write 3",
                                                  // until the port is selected again
                                                  "open " + pty + " DTR=1 RTS=1", "lines DTR=0 RTS=0",
                                                  "lines DTR=1 RTS=1", "write 3", "lines DTR=0 RTS=0",
                                                  "close DTR=0 RTS=0"}));
}

TEST_F(KeyingPortTest, AnAdapterPulledOutIsOpenedAgainByItsStableName) {
  // As udev names a USB adapter: the link goes when it is pulled out and
  // comes back, to another device, when it is plugged in again.
  const std::string name = "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  const std::string path = dir_ + "/" + name;
  PutFile("Ports.ini", "COM1=" + path + "\n");
  const std::vector<std::string> out = Drive("pty:" + name + " select:1 write:3 hangup:" + name +
                                             " write:2 status reopen pty:" + name + " reopen write:3 reopen status");
  EXPECT_EQ(out, (std::vector<std::string>{"select 1 ok ", "active 7 failure COM1 (" + path + "): Input/output error",
                                           "reopen fail", "reopen ok", "reopen ok", "active 1 failure "}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"open " + path + " DTR=1 RTS=1", "lines DTR=0 RTS=0",
                                                  "lines DTR=1 RTS=1", "write 3",
                                                  // the hung-up pty fails the write and the lines-off
                                                  "eio", "eio", "close DTR=1 RTS=1", "write 2",
                                                  // opened again with both lines down, then keyed
                                                  "open " + path + " DTR=1 RTS=1", "lines DTR=0 RTS=0",
                                                  "lines DTR=1 RTS=1", "write 3", "lines DTR=0 RTS=0",
                                                  "close DTR=0 RTS=0"}));
}

TEST_F(KeyingPortTest, APortRefusedForLackOfPermissionNamesTheGroup) {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || !dialout || std::system("command -v setpriv >/dev/null") != 0)
    GTEST_SKIP() << "needs root, setpriv and the group dialout";
  const std::string pty = NewPty();
  ASSERT_FALSE(pty.empty());
  // A device of the group dialout, opened by a user outside it; another
  // that the group may not write either.
  ASSERT_EQ(chown(pty.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.c_str(), 0660), 0);
  const std::string other = NewPty();
  ASSERT_EQ(chown(other.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(other.c_str(), 0600), 0);
  PutFile("Ports.ini", "COM1=" + pty + "\nCOM2=" + other + "\n");
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::vector<std::string> out =
      Drive("select:1 select:2", "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(out, (std::vector<std::string>{"select 1 fail COM1 (" + pty + "): Permission denied: join group dialout",
                                           "select 2 fail COM2 (" + other + "): Permission denied"}));
}

// Strict time asks for SCHED_FIFO at priority 20, or at what RLIMIT_RTPRIO
// allows below it, and locks the memory in use; refused, the process goes
// on as it was, quietly. A process made realtime from outside stays so.
struct StrictCase {
  const char* name;
  std::string prefix;
  std::string during, after;
};
// A user's rights: no CAP_SYS_NICE, no CAP_IPC_LOCK, 64 KiB to lock.
const std::string kUser = "setpriv --inh-caps=-all --bounding-set=-sys_nice,-ipc_lock prlimit --memlock=65536 ";

bool CanDrop() {
  return geteuid() == 0 && std::system("command -v setpriv >/dev/null && command -v prlimit >/dev/null && "
                                       "command -v chrt >/dev/null") == 0;
}

TEST_F(KeyingPortTest, StrictTimeTakesRealtimeWhereTheSystemAllowsIt) {
  if (!CanDrop()) GTEST_SKIP() << "needs root, setpriv, prlimit and chrt";
#if defined(__SANITIZE_ADDRESS__)
  const std::string locked = " unlocked";  // the sanitizer's mlockall does nothing
#else
  const std::string locked = " locked";
#endif
  const StrictCase cases[] = {
      {"root", "", "strict 1 realtime|sched FIFO/20" + locked, "sched OTHER unlocked"},
      {"user without rights", kUser + "--rtprio=0 --", "strict 1 plain|sched OTHER unlocked", "sched OTHER unlocked"},
      {"started realtime", "chrt -f 30", "strict 1 realtime|sched FIFO/30" + locked, "sched FIFO/30 unlocked"},
  };
  for (const StrictCase& c : cases) {
    const std::vector<std::string> out = Drive("strict:1 sched strict:0 sched", c.prefix);
    ASSERT_EQ(out.size(), 4u) << c.name;
    EXPECT_EQ(out[0] + "|" + out[1], c.during) << c.name;
    EXPECT_EQ(out[2], "strict 0") << c.name;
    EXPECT_EQ(out[3], c.after) << c.name;
  }
}

// The spin that ends a strict sleep is a share of the time slept, never so
// short that a late wake-up is left to the timer, never so long that it
// costs much CPU or keeps a key waiting.
TEST_F(KeyingPortTest, TheSpinBeforeADeadlineIsBounded) {
  const std::vector<std::string> out =
      Drive("strict:1 sleep:19 sleep:19 sleep:38 sleep:177 sleep:2 sleep:1100 sleep:19 strict:0 sleep:19 strict:1 sleep:19");
  ASSERT_EQ(out.size(), 12u);
  // Without realtime priority a wake-up is later, and the shortest spin longer.
  const std::string shortest = out[0] == "strict 1 realtime" ? "spin 150" : "spin 250";
  EXPECT_EQ(out, (std::vector<std::string>{out[0], "spin 500",  // the first after a pause
                                           "spin 237", "spin 475", "spin 500", shortest,
                                           "spin 500",  // after a pause again
                                           "spin 237", "strict 0", "spin 0", out[0], "spin 500"}));
}

// What a limits.conf rtprio line gives a user; raising the limit takes a
// hard limit above it (or CAP_SYS_RESOURCE), which not every machine lets
// the test have.
TEST_F(KeyingPortTest, StrictTimeWithinAnRtprioLimit) {
  rlimit rtprio{};
  getrlimit(RLIMIT_RTPRIO, &rtprio);
  if (!CanDrop() || rtprio.rlim_max < 99) GTEST_SKIP() << "needs root, setpriv, prlimit and a hard rtprio limit of 99";
  const StrictCase cases[] = {
      {"limit below 20", kUser + "--rtprio=5 --", "strict 1 realtime|sched FIFO/5 unlocked", "sched OTHER unlocked"},
      {"limit above 20", kUser + "--rtprio=99 --", "strict 1 realtime|sched FIFO/20 unlocked", "sched OTHER unlocked"},
  };
  for (const StrictCase& c : cases) {
    EXPECT_EQ(Drive("strict:1 sched strict:0 sched", c.prefix),
              (std::vector<std::string>{c.during.substr(0, c.during.find('|')), c.during.substr(c.during.find('|') + 1),
                                        "strict 0", c.after}))
        << c.name;
  }
}

TEST_F(KeyingPortTest, ASignalThatEndsTheProgramLetsTheTransmitterGo) {
  // A program killed in the middle of a dash (the terminal closed, a kill)
  // must not leave the transmitter keyed.
  const std::string lpt = NewPty(), com = NewPty();
  ASSERT_FALSE(com.empty());
  PutFile("Ports.ini", "LPT1=" + lpt + "\nCOM1=" + com + "\n");
  int status = 0;
  Drive("select:5 write:0xC5 signal:15", "", &status);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"open " + lpt + " DTR=1 RTS=1", "claim", "control 197", "write 0xC5",
                                                  "control 200"}));

  // A handler that was there before still runs, after the lines are down.
  unlink(Log().c_str());
  const std::vector<std::string> out = Drive("handler select:1 write:3 signal:15", "", &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(out, (std::vector<std::string>{"select 1 ok ", "handler"}));
  const std::vector<std::string> log = LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "lines DTR=0 RTS=0");
  EXPECT_EQ(log[log.size() - 2], "write 3");

  // A crash: the lines are down before the program ends (where no
  // sanitizer takes the fault for itself).
#if !defined(__SANITIZE_ADDRESS__)
  unlink(Log().c_str());
  Drive("select:1 write:3 crash", "", &status);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  ASSERT_GE(LogLines().size(), 2u);
  EXPECT_EQ(LogLines().back(), "lines DTR=0 RTS=0");
  EXPECT_EQ(LogLines()[LogLines().size() - 2], "write 3");
#endif

  // An ignored signal does not end the program and leaves the lines alone.
  unlink(Log().c_str());
  EXPECT_EQ(Drive("ignore:1 select:1 write:3 signal:1 status"),
            (std::vector<std::string>{"select 1 ok ", "active 1 failure "}));
  EXPECT_EQ(LogLines().back(), "close DTR=0 RTS=0");
  EXPECT_EQ(LogLines()[LogLines().size() - 2], "lines DTR=0 RTS=0");  // closed at the end, not before
  EXPECT_EQ(LogLines()[LogLines().size() - 3], "write 3");

  // Closed normally, the port still hands the signal to the handler that was
  // there before.
  unlink(Log().c_str());
  Drive("handler select:1 close signal:15", "", &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

// A keying thread held up past an armed edge's deadline (the driver holds
// still, as the machine would hold it) still gets its edge on time: the
// backup writes it, once, and the keying thread's own write then changes
// nothing. An edge disarmed before its deadline never comes. The backup's
// write failing (the adapter pulled out) loses the port as the keying
// thread's own would, and it opens again.
TEST_F(KeyingPortTest, AnEdgeArmedIsWrittenOnTimeWhileTheKeyingThreadIsHeldUp) {
  const std::string pty = NewPty();
  ASSERT_FALSE(pty.empty());
  PutFile("Ports.ini", "COM1=" + pty + "\n");
  const std::vector<std::string> out =
      Drive("select:1 strict:1 write:2 arm:20:3 hold:60 write:3 arm:20:2 disarm hold:60 write:0 close");
  ASSERT_EQ(out.size(), 4u);
  if (out[1] != "strict 1 realtime" || out[2].find("backup on") == std::string::npos)
    GTEST_SKIP() << "needs realtime priority and a second CPU: " << out[1] << ", " << out[2];
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"open " + pty + " DTR=1 RTS=1", "lines DTR=0 RTS=0",
                                                  "lines DTR=0 RTS=1", "write 2",
                                                  // by the backup, not again by the keying thread
                                                  "lines DTR=1 RTS=1", "write 3",
                                                  // the edge disarmed did not come
                                                  "lines DTR=0 RTS=0", "write 0",
                                                  // the lines put down on closing
                                                  "lines DTR=0 RTS=0", "close DTR=0 RTS=0"}));
  // After the deadline, before the hold-up ended (40 ms after it).
  auto stamp = [this](const std::string& what) {
    std::istringstream log(ReadText(Log()));
    for (std::string line; std::getline(log, line);)
      if (line.find(what) != std::string::npos) return std::atoll(line.c_str());
    return 0LL;
  };
  const long long deadline = std::atoll(out[2].substr(6).c_str());
  EXPECT_GE(stamp(" lines DTR=1 RTS=1"), deadline);
  EXPECT_LT(stamp(" lines DTR=1 RTS=1"), deadline + 40'000'000);

  unlink(Log().c_str());
  const std::vector<std::string> lost =
      Drive("select:1 strict:1 write:2 arm:20:3 unplug hold:60 write:3 status replug reopen write:2 status");
  ASSERT_EQ(lost.size(), 6u);
  EXPECT_LT(stamp(" eio"), std::atoll(lost[2].substr(6).c_str()) + 40'000'000);  // the backup's write
  EXPECT_EQ(lost[3], "active 7 failure COM1 (" + pty + "): Input/output error");
  EXPECT_EQ(lost[4], "reopen ok");
  EXPECT_EQ(lost[5], "active 1 failure ");
}

}  // namespace
