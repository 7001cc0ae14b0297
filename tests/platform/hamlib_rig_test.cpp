// The rig through the real Hamlib: its dummy rig (model 1) in the program,
// and rigctld's dummy reached through the network model 2. Readings are
// waited for with a generous deadline, as the rig's own thread hands them
// over.
#include "platform/real/hamlib_rig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if TAMROD_HAVE_HAMLIB
#include <hamlib/rig.h>
#endif

#include "support/rigctld.h"

namespace {

// Up to seconds until the reading satisfies the condition; the last one.
RigReading WaitFor(Rig& rig, const std::function<bool(const RigReading&)>& ok, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  RigReading r = rig.Reading();
  while (!ok(r) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r = rig.Reading();
  }
  return r;
}

bool Answering(const RigReading& r) { return r.answering; }

// The PTT of the rigctld at address as rigctl reads it: "0", "1", or empty
// when it does not answer.
std::string PttOf(const std::string& address) {
  const std::string command = "rigctl -m 2 -r " + address + " t 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  char line[32] = "";
  if (!std::fgets(line, sizeof line, p)) line[0] = '\0';
  pclose(p);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Up to seconds until the rigctld at address reports the PTT state.
bool PttBecomes(const std::string& address, const std::string& state, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (PttOf(address) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

RigReading AfterRequest(Rig& rig, std::uint64_t ticket) {
  return WaitFor(rig, [ticket](const RigReading& r) { return r.requestsDone >= ticket; });
}

class HamlibRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HamlibAvailable()) GTEST_SKIP() << "built without Hamlib";
  }
  HamlibRig rig;
};

TEST_F(HamlibRigTest, TheDummyRigIsReadAndCarriesRequestsOut) {
  std::string description;
  ASSERT_TRUE(rig.Open({1, "", 0, 50}, &description));
  EXPECT_EQ(description, "Hamlib Dummy");
  EXPECT_TRUE(rig.IsOpen());
  RigReading r = WaitFor(rig, Answering);
  ASSERT_TRUE(r.answering) << r.failure;
  // The dummy starts on 145 MHz FM.
  EXPECT_EQ(r.hz, 145'000'000);
  EXPECT_EQ(r.mode, RigMode::kPhone);
  EXPECT_EQ(r.modeName, "FM");

  // A reading that counts the request shows the new frequency.
  r = AfterRequest(rig, rig.SetFrequency(14'025'000));
  EXPECT_EQ(r.hz, 14'025'000);
  EXPECT_TRUE(r.answering);
  EXPECT_EQ(r.requestFailure, "");
  r = AfterRequest(rig, rig.SendMorse("TEST"));
  EXPECT_EQ(r.requestFailure, "");
  r = AfterRequest(rig, rig.SetKeyerSpeed(28));
  EXPECT_EQ(r.requestFailure, "");
  // The dummy has no stop for its Morse: the refusal is told, not hidden.
  const std::uint64_t stop = rig.StopMorse();
  r = AfterRequest(rig, stop);
  EXPECT_EQ(r.requestFailure, "stop Morse: Feature not available");
  EXPECT_EQ(r.requestFailed, stop);
  // A later request carried out leaves the refusal named with its number.
  r = AfterRequest(rig, rig.SendMorse("E"));
  EXPECT_EQ(r.requestFailed, stop);
  // Readings keep coming at the poll rate.
  const std::uint64_t seen = r.sequence;
  EXPECT_GT(WaitFor(rig, [seen](const RigReading& x) { return x.sequence >= seen + 3; }).sequence, seen + 2);

  rig.Close();
  EXPECT_FALSE(rig.IsOpen());
  EXPECT_EQ(rig.Reading().sequence, 0u);
  rig.Close();  // again: nothing
}

TEST_F(HamlibRigTest, RigsThatCannotBeDrivenSayWhy) {
  std::string why;
  EXPECT_FALSE(rig.Open({999999, "", 0, 250}, &why));
  EXPECT_EQ(why, "model 999999 unknown to Hamlib");
  EXPECT_FALSE(rig.IsOpen());
  EXPECT_FALSE(rig.Open({1, std::string(1000, 'x'), 0, 250}, &why));
  EXPECT_EQ(why, "device name too long");

  // A serial rig on a device that is not there: the system's reason (the
  // description names the device already). Its requests are given up, not
  // kept for later.
  ASSERT_TRUE(rig.Open({3073, "/nonexistent/ttyUSB9", 19200, 250}, &why));
  EXPECT_EQ(why, "Icom IC-7300, /nonexistent/ttyUSB9");
  RigReading r = WaitFor(rig, [](const RigReading& x) { return !x.failure.empty(); });
  EXPECT_FALSE(r.answering);
  EXPECT_EQ(r.failure, "No such file or directory");
  r = AfterRequest(rig, rig.SetFrequency(7'010'000));
  EXPECT_EQ(r.requestFailure, "rig not answering");

  // A network rig where nothing listens.
  ASSERT_TRUE(rig.Open({2, "127.0.0.1:1", 0, 250}, &why));
  EXPECT_EQ(why, "Hamlib NET rigctl, 127.0.0.1:1");
  r = WaitFor(rig, [](const RigReading& x) { return !x.failure.empty(); });
  EXPECT_FALSE(r.answering);
  EXPECT_EQ(r.failure, "IO error");
}

TEST_F(HamlibRigTest, ModesAsTheRunSeesThem) {
#if TAMROD_HAVE_HAMLIB
  const struct {
    rmode_t mode;
    RigMode seen;
  } cases[] = {
      {RIG_MODE_CW, RigMode::kCw},     {RIG_MODE_CWR, RigMode::kCw},     {RIG_MODE_USB, RigMode::kPhone},
      {RIG_MODE_LSB, RigMode::kPhone}, {RIG_MODE_AM, RigMode::kPhone},   {RIG_MODE_FM, RigMode::kPhone},
      {RIG_MODE_PKTUSB, RigMode::kOther}, {RIG_MODE_RTTY, RigMode::kOther}, {RIG_MODE_NONE, RigMode::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(HamlibRigMode(c.mode), c.seen) << rig_strrmode(c.mode);
#endif
}

// What is written to the terminal's descriptors while it runs.
std::string TerminalOutputOf(const std::function<void()>& f) {
  std::fflush(stdout);
  std::fflush(stderr);
  char name[] = "/tmp/hamlib-out-XXXXXX";
  const int fd = mkstemp(name);
  const int out = dup(1), err = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  std::string text;
  char buf[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  unlink(name);
  return text;
}

TEST_F(HamlibRigTest, HamlibWritesNothingOverTheScreen) {
  const std::string written = TerminalOutputOf([this] {
    std::string description;
    rig.Open({1, "", 0, 20}, &description);
    WaitFor(rig, Answering);
    AfterRequest(rig, rig.SetFrequency(3'512'000));
    AfterRequest(rig, rig.StopMorse());
    AfterRequest(rig, rig.SetPtt(true));
    rig.Close();
    rig.Open({2, "127.0.0.1:1", 0, 20}, &description);
    WaitFor(rig, [](const RigReading& r) { return !r.failure.empty(); });
    rig.Close();
    rig.Open({424242, "", 0, 20}, &description);
  });
  EXPECT_EQ(written, "");
}

TEST_F(HamlibRigTest, ARigctldThatVanishesOrStallsIsTakenUpAgain) {
  if (!Rigctld::Installed()) GTEST_SKIP() << "rigctld not installed (libhamlib-utils)";
  // The locale the program runs in (Hamlib's number parsing switches it).
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  struct Restore {
    std::string locale;
    ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
  } restore{before};
  Rigctld server;
  std::string description;
  ASSERT_TRUE(rig.Open({2, server.Address(), 0, 50}, &description));
  RigReading r = WaitFor(rig, Answering);
  ASSERT_TRUE(r.answering) << r.failure;
  r = AfterRequest(rig, rig.SetFrequency(21'012'000));
  EXPECT_EQ(r.hz, 21'012'000);

  // Killed: the rig stops answering and keeps the last frequency.
  server.Kill();
  r = WaitFor(rig, [](const RigReading& x) { return !x.answering; });
  EXPECT_FALSE(r.answering);
  EXPECT_EQ(r.hz, 21'012'000);
  // Started again, on the same port: it is opened anew and read (a new
  // dummy, on its own frequency).
  ASSERT_TRUE(server.Start());
  r = WaitFor(rig, Answering);
  EXPECT_TRUE(r.answering) << r.failure;
  EXPECT_EQ(r.hz, 145'000'000);

  // Stopped: no answer, and the reading is still there at once; continued,
  // it answers again.
  server.Stop();
  r = WaitFor(rig, [](const RigReading& x) { return !x.answering; });
  EXPECT_FALSE(r.answering);
  server.Continue();
  r = WaitFor(rig, Answering, 20);
  EXPECT_TRUE(r.answering) << r.failure;

  // A rig's thread stuck on a stopped rigctld does not hold the close up.
  server.Stop();
  WaitFor(rig, [](const RigReading& x) { return !x.answering; });
  rig.Close();
  EXPECT_FALSE(rig.IsOpen());
}

// The transmitter is never left keyed: a radio whose CAT link went away
// while it transmitted gets the release it missed once the link is back,
// and at the end the release is waited for through a rigctld that stalls.
TEST_F(HamlibRigTest, ARigLeftTransmittingIsReleased) {
  if (!Rigctld::Installed()) GTEST_SKIP() << "rigctld not installed (libhamlib-utils)";
  Rigctld radio;
  Rigctld link(Rigctld::Behind{radio.Address()});
  std::string description;
  ASSERT_TRUE(rig.Open({2, link.Address(), 0, 50}, &description));
  ASSERT_TRUE(WaitFor(rig, Answering).answering);
  AfterRequest(rig, rig.SetPtt(true));
  ASSERT_EQ(PttOf(radio.Address()), "1");

  // The link is lost while transmitting; the release asked for meanwhile
  // cannot reach the radio, which stays keyed until the link is back.
  link.Kill();
  WaitFor(rig, [](const RigReading& x) { return !x.answering; });
  AfterRequest(rig, rig.SetPtt(false));
  EXPECT_EQ(PttOf(radio.Address()), "1");
  ASSERT_TRUE(link.Start());
  ASSERT_TRUE(WaitFor(rig, Answering, 20).answering);
  EXPECT_TRUE(PttBecomes(radio.Address(), "0", 5)) << "the radio is still keyed";

  // Keyed again, and the rig's rigctld stalls just before the end: Close
  // waits for it to come back (here after a second) and lets PTT go.
  rig.Close();
  ASSERT_TRUE(rig.Open({2, radio.Address(), 0, 50}, &description));
  ASSERT_TRUE(WaitFor(rig, Answering).answering);
  AfterRequest(rig, rig.SetPtt(true));
  ASSERT_EQ(PttOf(radio.Address()), "1");
  radio.Stop();
  std::thread later([&radio] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    radio.Continue();
  });
  const auto start = std::chrono::steady_clock::now();
  rig.SetPtt(false);
  rig.Close();
  const auto took = std::chrono::steady_clock::now() - start;
  later.join();
  EXPECT_GE(took, std::chrono::seconds(1)) << "Close did not wait for the release";
  EXPECT_FALSE(rig.IsOpen());
  EXPECT_EQ(PttOf(radio.Address()), "0");
}

// A program ended by a signal while the rig transmits (the terminal closed,
// a kill, a crash) leaves the rig's PTT off. A child process keys PTT on
// rigctld's dummy and is then ended; rigctld is asked after.
TEST_F(HamlibRigTest, ASignalThatEndsTheProgramLetsTheRigsPttGo) {
  if (!Rigctld::Installed()) GTEST_SKIP() << "rigctld not installed (libhamlib-utils)";
  Rigctld server;
  ASSERT_EQ(server.Ask("t"), "0");
  // A crash is the sanitizer's own to report, where there is one.
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<int> signals = {SIGTERM, SIGHUP};
#else
  const std::vector<int> signals = {SIGTERM, SIGHUP, SIGSEGV};
#endif
  for (const int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      HamlibRig keyed;
      keyed.Open({2, server.Address(), 0, 50}, nullptr);
      WaitFor(keyed, Answering);
      const char on = AfterRequest(keyed, keyed.SetPtt(true)).requestFailure.empty() ? '1' : '0';
      if (write(ready[1], &on, 1) != 1) _exit(2);
      if (sig == SIGSEGV) {
        // A crash in the middle of a message.
        close(ready[1]);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
      }
      for (;;) pause();
    }
    close(ready[1]);
    char on = 0;
    ASSERT_EQ(read(ready[0], &on, 1), 1);
    ASSERT_EQ(on, '1');
    if (sig != SIGSEGV) {
      EXPECT_EQ(server.Ask("t"), "1");
      kill(child, sig);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(server.Ask("t"), "0");
  }
}

}  // namespace
