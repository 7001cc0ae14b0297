// Runs the real keying port and the real clock's strict time in a process
// of its own, so that a test can preload its modem-line shim into it or run
// it with other rights. Usage:
//   keying_port_driver DIRECTORY COMMAND...
// with the commands select:N, write:B, read, status, unplug, replug,
// reopen, close, pty:PATH (a new pty whose slave PATH, in the directory,
// links to, as udev links a USB adapter under /dev/serial/by-id/),
// hangup:PATH (that pty's master closed and the link removed: the adapter
// pulled out), handler (a SIGTERM handler of the driver's own that says
// "handler" and ends with exit code 3, as the terminal's handler ends the
// program), ignore:N (signal N ignored, as under nohup), signal:N (raises
// it), crash (a write through a null pointer), strict:1 and strict:0 (the
// clock's strict time on and off), sleep:MS (a sleep to the deadline MS
// milliseconds after the one before, or after now; says "spin US", the spin
// it ends in), sched (the scheduling policy and whether memory is
// locked), arm:MS:B (byte B armed for the deadline MS milliseconds from now;
// says "armed NS backup on|off", the deadline on the monotonic clock and
// whether the backup runs), disarm, and hold:MS (the driver does nothing
// for MS milliseconds, as a keying thread held up by the machine). Every result goes
// to standard output, one line each; after each write a line "write B" is
// appended to the shim's log (MODEM_SHIM_LOG), so the log shows the lines
// each byte left behind.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/real/clock.h"
#include "platform/real/keying_port.h"

namespace {

void Mark(const std::string& text) {
  const char* log = std::getenv("MODEM_SHIM_LOG");
  if (!log) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = "0 " + text + "\n";
  [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
  close(fd);
}

// "OTHER" or "FIFO/<priority>", and "locked" while pages are locked.
std::string Sched() {
  sched_param p{};
  sched_getparam(0, &p);
  const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
  std::string out = policy == SCHED_FIFO ? "FIFO/" + std::to_string(p.sched_priority) : policy == SCHED_OTHER ? "OTHER" : "?";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmLck:", 0) == 0) out += std::stol(line.substr(6)) > 0 ? " locked" : " unlocked";
  return out;
}

void OnTerm(int) {
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, "handler\n", 8);
  _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: keying_port_driver DIRECTORY COMMAND...\n", stderr);
    return 2;
  }
  RealKeyingPort port(argv[1]);
  RealClock clock;
  std::map<std::string, int> masters;
  MonoNs deadline = 0;
  const std::string dir = argv[1];
  const char* unplug = std::getenv("MODEM_SHIM_UNPLUG");
  for (int i = 2; i < argc; ++i) {
    const std::string cmd = argv[i];
    const std::string arg = cmd.find(':') == std::string::npos ? "" : cmd.substr(cmd.find(':') + 1);
    if (cmd.rfind("select:", 0) == 0) {
      std::string notice = "(untouched)";
      const bool ok = port.Select(std::atoi(arg.c_str()), &notice);
      std::printf("select %s %s %s\n", arg.c_str(), ok ? "ok" : "fail", notice.c_str());
    } else if (cmd.rfind("write:", 0) == 0) {
      port.Write(static_cast<std::uint8_t>(std::strtol(arg.c_str(), nullptr, 0)));
      Mark("write " + arg);
    } else if (cmd == "read") {
      std::printf("control %u\n", port.ReadControl());
    } else if (cmd == "status") {
      std::printf("active %d failure %s\n", port.Active(), port.Failure().c_str());
    } else if (cmd == "unplug" && unplug) {
      close(open(unplug, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    } else if (cmd == "replug" && unplug) {
      unlink(unplug);
    } else if (cmd == "handler") {
      struct sigaction sa {};
      sa.sa_handler = OnTerm;
      sigaction(SIGTERM, &sa, nullptr);
    } else if (cmd.rfind("ignore:", 0) == 0) {
      signal(std::atoi(arg.c_str()), SIG_IGN);
    } else if (cmd.rfind("signal:", 0) == 0) {
      raise(std::atoi(arg.c_str()));
    } else if (cmd == "crash") {
      volatile int* nowhere = nullptr;
      *nowhere = 1;
    } else if (cmd == "close") {
      port.Close();
    } else if (cmd == "reopen") {
      std::printf("reopen %s\n", port.Reopen() ? "ok" : "fail");
    } else if (cmd.rfind("pty:", 0) == 0) {
      const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
      const std::string link = dir + "/" + arg;
      for (std::size_t at = dir.size() + 1; (at = link.find('/', at)) != std::string::npos; ++at)
        mkdir(link.substr(0, at).c_str(), 0755);
      unlink(link.c_str());
      if (symlink(ptsname(master), link.c_str()) != 0) return 2;
      masters[arg] = master;
    } else if (cmd.rfind("hangup:", 0) == 0) {
      close(masters[arg]);
      masters.erase(arg);
      unlink((dir + "/" + arg).c_str());
    } else if (cmd.rfind("strict:", 0) == 0) {
      const bool realtime = clock.StrictTiming(arg == "1");
      std::printf("strict %s%s\n", arg.c_str(), arg == "1" ? (realtime ? " realtime" : " plain") : "");
    } else if (cmd.rfind("sleep:", 0) == 0) {
      deadline = (deadline == 0 ? clock.Now() : deadline) + std::atoll(arg.c_str()) * 1'000'000;
      std::printf("spin %lld\n", static_cast<long long>(clock.SpinLead(deadline) / 1000));
      clock.SleepUntil(deadline);
    } else if (cmd.rfind("arm:", 0) == 0) {
      const MonoNs at = clock.Now() + std::atoll(arg.c_str()) * 1'000'000;
      const std::string byte = arg.substr(arg.find(':') + 1);
      port.ArmWrite(at, static_cast<std::uint8_t>(std::strtol(byte.c_str(), nullptr, 0)));
      std::printf("armed %lld backup %s\n", static_cast<long long>(at), port.BackupRunning() ? "on" : "off");
    } else if (cmd == "disarm") {
      port.Disarm();
    } else if (cmd.rfind("hold:", 0) == 0) {
      const MonoNs until = clock.Now() + std::atoll(arg.c_str()) * 1'000'000;
      while (clock.Now() < until) clock.SleepUntil(until);
    } else if (cmd == "sched") {
      std::printf("sched %s\n", Sched().c_str());
    } else {
      std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
}
