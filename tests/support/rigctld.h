// Hamlib's rigctld with its dummy rig (model 1) on 127.0.0.1 at a free port,
// for the tests and benchmarks that drive a rig through the network model 2:
// started, stopped (SIGSTOP) and continued, killed and started again on the
// same port. Given a log file, it runs in its most verbose mode and writes
// everything it does there (the text of each send_morse, say). Given
// another rig's address (Behind) it is a link in front of that rig (model 2
// again), as a CAT connection that can be lost while the radio behind it
// stays as it was.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/server_port.h"

extern char** environ;

class Rigctld {
 public:
  // Whether rigctld is installed (Debian's libhamlib-utils).
  static bool Installed() { return access("/usr/bin/rigctld", X_OK) == 0; }

  explicit Rigctld(std::string log = "") : port_(FreeServerPort()), log_(std::move(log)) { Start(); }
  struct Behind {
    std::string address;
  };
  explicit Rigctld(Behind behind) : port_(FreeServerPort()), behind_(std::move(behind.address)) { Start(); }
  ~Rigctld() { Kill(); }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  // "127.0.0.1:PORT", the device of model 2.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }

  // Starts it (again) on the same port, and waits until it listens.
  bool Start() {
    Kill();
    const std::string port = std::to_string(port_);
    // PTT through the rig's own commands, which the dummy refuses otherwise.
    std::vector<std::string> args = {"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port};
    if (!behind_.empty()) {
      args[2] = "2";
      args.insert(args.end(), {"-r", behind_});
    }
    if (!log_.empty()) args.push_back("-vvvvv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_.empty() ? "/dev/null" : log_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int e = posix_spawn(&pid_, "/usr/bin/rigctld", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
      pid_ = -1;
      return false;
    }
    for (int i = 0; i < 200; ++i) {
      if (Listening()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // rigctld's one-line answer to a command ("t": PTT 0 or 1), or "".
  std::string Ask(const std::string& command) const {
    const int fd = Connect();
    if (fd < 0) return "";
    const std::string line = command + "\n";
    std::string answer;
    if (write(fd, line.data(), line.size()) == ssize_t(line.size())) {
      char c;
      while (read(fd, &c, 1) == 1 && c != '\n') answer += c;
    }
    close(fd);
    return answer;
  }
  void Stop() { Signal(SIGSTOP); }
  void Continue() { Signal(SIGCONT); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  int Connect() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    return -1;
  }
  bool Listening() const {
    const int fd = Connect();
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

  int port_;
  std::string log_;
  std::string behind_;
  pid_t pid_ = -1;
};
