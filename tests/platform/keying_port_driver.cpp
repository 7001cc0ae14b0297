// Runs the real keying port in a process of its own, so that a test can
// preload its modem-line shim into it. Usage:
//   keying_port_driver DIRECTORY COMMAND...
// with the commands select:N, write:B, read, status, unplug, replug, close,
// handler (a SIGTERM handler of the driver's own that says "handler" and
// ends with exit code 3, as the terminal's handler ends the program),
// ignore:N (signal N ignored, as under nohup) and signal:N (raises it). Every result goes to standard output, one line each; after each
// write a line "write B" is appended to the shim's log (MODEM_SHIM_LOG), so
// the log shows the lines each byte left behind.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    } else if (cmd == "close") {
      port.Close();
    } else {
      std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
}
