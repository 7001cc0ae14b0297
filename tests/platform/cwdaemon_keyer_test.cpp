// The cwdaemon backend against the real cwdaemon of Debian on 127.0.0.1,
// keying a pty through the test's modem-line shim: the DTR edges it makes
// are decoded back to the text of a message and of one queued behind it,
// Esc cuts a long message short, and a daemon that is not running (or does
// not answer) says so and is used once it is there. Skipped where cwdaemon
// is not installed.
#include "platform/real/cwdaemon_keyer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/operating_styles.h"
#include "log/qso_data.h"
#include "platform/keys.h"
#include "shell/shell_data.h"
#include "support/keying_log.h"
#include "support/loopback_udp.h"
#include "support/real_keyer_run.h"
#include "support/server_port.h"

namespace {

std::string Cwdaemon() {
  for (const char* path : {"/usr/sbin/cwdaemon", "/usr/bin/cwdaemon", "/usr/local/sbin/cwdaemon"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// The daemon on a pty of its own, its DTR (key) and RTS (PTT) logged.
class Daemon {
 public:
  explicit Daemon(int port) : port_(port) {
    char tmpl[] = "/tmp/tamrod-cwd-XXXXXX";
    dir_ = mkdtemp(tmpl);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    const std::string pts = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("LD_PRELOAD", TAMROD_MODEM_SHIM, 1);
      setenv("MODEM_SHIM_LOG", (dir_ + "/lines.log").c_str(), 1);
      const int out = open((dir_ + "/daemon.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      // "pts/N": the daemon opens /dev/ and the name.
      execl(Cwdaemon().c_str(), "cwdaemon", "-n", "-x", "n", "-d", pts.substr(5).c_str(), "-p",
            std::to_string(port).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Daemon() {
    Kill();
    close(master_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  std::vector<keying::Change> Log() const {
    std::ifstream in(dir_ + "/lines.log");
    return keying::Read(in);
  }
  std::string Output() const {
    std::ifstream in(dir_ + "/daemon.out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  int port_;
  std::string dir_;
  int master_ = -1;
  pid_t pid_ = 0;
};

using keying::Change;
using keying::Decode;
using keying::Intervals;

class CwdaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Cwdaemon().empty()) GTEST_SKIP() << "cwdaemon is not installed";
    port_ = FreeServerPort();
    daemon_ = std::make_unique<Daemon>(port_);
    keyer_ = std::make_unique<RealCwdaemon>("127.0.0.1", port_, 100);
    // The daemon takes a moment to listen.
    for (int i = 0; i < 100 && !keyer_->Connect(50); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(keyer_->Trouble(), "") << daemon_->Output();
  }
  // The daemon's lines from since on, once it has let PTT go.
  std::vector<Change> LinesWhenIdle(MonoNs since) {
    std::vector<Change> log;
    for (int i = 0; i < 200; ++i) {
      log = daemon_->Log();
      if (!log.empty() && !log.back().rts && !log.back().dtr) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::erase_if(log, [since](const Change& l) { return l.at < since; });
    return log;
  }
  int port_ = 0;
  std::unique_ptr<Daemon> daemon_;
  std::unique_ptr<RealCwdaemon> keyer_;
};

TEST_F(CwdaemonTest, AMessageAndOneQueuedBehindItAreKeyedOnTheDaemonsLines) {
  realrun::Run run(*keyer_, 8);  // 40 WpM
  gKeyer.MessageSlots[1] = "CQ TEST $";
  gKeyer.MessageSlots[2] = "5NN #";
  Settings().sentExchange = "001KO85";
  gQso.CallField = "UA3ABC";
  // F2 pressed while F1 is sent.
  std::thread operatorHand([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    run.keyboard.Type(std::string{0, static_cast<char>(key::F(2))});
  });
  const MonoNs start = run.clock.Now();
  FunctionKeyAction(1);
  operatorHand.join();
  EXPECT_EQ(gQso.PendingKey, 2);
  EXPECT_TRUE(gKeyer.PttOn);  // F1 did not wait for the daemon: F2 follows
  ProcessPendingSends();
  const MonoNs end = run.clock.Now();

  const std::vector<Change> log = LinesWhenIdle(start);
  const auto keying = Intervals(log, &Change::dtr);
  const auto ptt = Intervals(log, &Change::rts);
  ASSERT_FALSE(keying.empty()) << daemon_->Output();
  EXPECT_EQ(Decode(keying, 40), "CQ TEST UA3AAA 5NN TT1 KO85");
  // One transmission: PTT on the daemon's lead before the first element and
  // off after the last, never released between the messages.
  ASSERT_EQ(ptt.size(), 1u);
  EXPECT_NEAR(static_cast<double>(keying.front().start - ptt.front().start) / 1e6, 40, 5);
  EXPECT_GE(ptt.front().end, keying.back().end);
  EXPECT_LT(ptt.front().start - start, 20'000'000);
  // The program's message ended with the daemon's, by its reply.
  EXPECT_GE(end, keying.back().end - 5'000'000);
  EXPECT_LT(end - keying.back().end, 150'000'000);
}

TEST_F(CwdaemonTest, EscCutsALongMessageShort) {
  realrun::Run run(*keyer_, 8);
  std::thread operatorHand([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run.keyboard.Type("\x1b");
  });
  const MonoNs start = run.clock.Now();
  SendText("CQ CQ CQ TEST UA3AAA UA3AAA UA3AAA TEST", true);
  operatorHand.join();
  const MonoNs escAt = run.keyboard.readAt.at(0);
  EXPECT_LT(run.clock.Now() - escAt, 20'000'000);
  const std::vector<Change> log = LinesWhenIdle(start);
  const auto keying = Intervals(log, &Change::dtr);
  ASSERT_FALSE(keying.empty());
  // The key is up within a moment of Esc, PTT let go, and only the start of
  // the message was keyed.
  EXPECT_LT(keying.back().end - escAt, 20'000'000);
  EXPECT_FALSE(log.back().rts);
  const std::string keyed = Decode(keying, 40);
  EXPECT_EQ(keyed.substr(0, 4), "CQ C") << keyed;
  EXPECT_LT(keyed.size(), std::string("CQ CQ CQ TEST UA3AAA").size()) << keyed;
}

TEST(Cwdaemon, ADaemonThatIsNotThereSaysSoAndIsUsedOnceItIs) {
  if (Cwdaemon().empty()) GTEST_SKIP() << "cwdaemon is not installed";
  const int port = FreeServerPort();
  RealCwdaemon keyer("127.0.0.1", port, 100);
  EXPECT_EQ(keyer.Describe(), "cwdaemon at 127.0.0.1:" + std::to_string(port));
  EXPECT_FALSE(keyer.Connect(500));
  EXPECT_EQ(keyer.Trouble(), "not running");
  EXPECT_FALSE(keyer.Send("13"));

  Daemon daemon(port);
  for (int i = 0; i < 300 && !keyer.Trouble().empty(); ++i) {
    keyer.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(keyer.Trouble(), "") << daemon.Output();
  EXPECT_TRUE(keyer.Send("13"));

  // Something there that keeps silent is no keying daemon.
  int silentPort = 0;
  const int silent = BindLoopbackUdp(&silentPort);
  RealCwdaemon deaf("127.0.0.1", silentPort);
  EXPECT_FALSE(deaf.Connect(300));
  EXPECT_EQ(deaf.Trouble(), "no answer");
  close(silent);
}

}  // namespace
