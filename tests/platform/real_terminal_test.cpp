// The real terminal and keyboard on a pseudo-terminal of the test's own: the
// bytes pass the tty's line discipline as a user's keys would, and what the
// renderer writes is read back from the other side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp866.h"
#include "platform/keys.h"
#include "platform/real/clock.h"
#include "platform/real/keyboard.h"
#include "platform/real/terminal.h"

namespace {

class RealTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    oldLocale_ = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    SetSize(80, 25);
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
    reader_ = std::thread([this] { Drain(); });
    std::string error;
    ASSERT_TRUE(terminal_.Open(slave_, slave_, &error, "xterm-256color")) << error;
  }
  void TearDown() override {
    terminal_.Close();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
    std::setlocale(LC_CTYPE, oldLocale_.c_str());
  }

  void Drain() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
  }
  void SetSize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Waits until the terminal has been sent text (from the given offset on).
  bool Shows(const std::string& text, std::size_t from = 0) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::size_t OutputSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }
  std::vector<std::uint8_t> ReadCodes(std::size_t n) {
    std::vector<std::uint8_t> codes;
    while (codes.size() < n) codes.push_back(keyboard_.ReadKey());
    return codes;
  }

  std::string oldLocale_;
  int master_ = -1, slave_ = -1;
  termios cooked_{};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  Terminal terminal_;
  RealClock clock_;
  TextScreen screen_;
  RealKeyboard keyboard_{terminal_, clock_, screen_};
};

TEST_F(RealTerminal, KeysPassTheTtyAsTheyAreTyped) {
  // Ctrl+S, Ctrl+C and Ctrl+J would be flow control, a signal and CR
  // translation on a tty in its usual modes.
  Type("\x13\x03\x1bx\r\n" "я\x1b[20;5~");
  const std::vector<std::uint8_t> want = {key::kCtrlS, key::kCtrlC, 0, key::kAltX, key::kEnter,
                                          key::kCtrlEnter, 0xEF, 0, key::kCtrlF9};
  EXPECT_EQ(ReadCodes(want.size()), want);
  EXPECT_FALSE(keyboard_.KeyPressed());
}

TEST_F(RealTerminal, WaitsEndAtTheDeadlineOrAtAKey) {
  MonoNs t0 = clock_.Now();
  EXPECT_FALSE(keyboard_.WaitKeyUntil(t0 + 30 * kNsPerMs));
  MonoNs waited = clock_.Now() - t0;
  EXPECT_GE(waited, 30 * kNsPerMs);
  EXPECT_LT(waited, 1000 * kNsPerMs);

  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Type("k");
  });
  t0 = clock_.Now();
  EXPECT_TRUE(keyboard_.WaitKeyUntil(t0 + 10'000 * kNsPerMs));
  waited = clock_.Now() - t0;
  typist.join();
  EXPECT_LT(waited, 5'000 * kNsPerMs);
  EXPECT_EQ(keyboard_.ReadKey(), 'k');

  // A lone Esc comes once its timeout has passed, without another key.
  Type("\x1b");
  t0 = clock_.Now();
  EXPECT_EQ(keyboard_.ReadKey(), key::kEsc);
  EXPECT_GE(clock_.Now() - t0, KeyDecoder::kEscTimeoutNs / 2);
}

TEST_F(RealTerminal, DrawsGlyphsAndDosColours) {
  screen_.TextBackground(1);  // blue
  screen_.TextColor(14);      // yellow
  screen_.GotoXY(3, 2);
  screen_.Write("ТАМРОД"_cp866);
  screen_.Write("\xC9\xCD\x01");  // ╔═☺
  keyboard_.KeyPressed();          // renders
  EXPECT_TRUE(Shows("ТАМРОД"));
  EXPECT_TRUE(Shows("╔═☺"));
  // DOS blue is background 4 and yellow is bright colour 3 on the terminal.
  EXPECT_TRUE(Shows("\x1b[44m"));
  EXPECT_TRUE(Shows("\x1b[93m"));

  // Nothing changed: nothing is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::size_t before = OutputSize();
  keyboard_.WaitKeyUntil(clock_.Now() + 20 * kNsPerMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OutputSize(), before);
}

TEST_F(RealTerminal, TooSmallShowsAMessageAndHoldsKeysUntilEnlarged) {
  screen_.Write("Checking free memory");
  keyboard_.KeyPressed();
  ASSERT_TRUE(Shows("Checking free memory"));

  SetSize(70, 20);
  terminal_.HandleResize();
  EXPECT_TRUE(terminal_.TooSmall());
  std::size_t mark = OutputSize();
  keyboard_.KeyPressed();
  EXPECT_TRUE(Shows("tamrod needs a terminal of at least 80 x 25; this one is 70 x 20", mark));
  Type("q");
  EXPECT_FALSE(keyboard_.WaitKeyUntil(clock_.Now() + 50 * kNsPerMs));

  SetSize(100, 30);
  terminal_.HandleResize();
  EXPECT_FALSE(terminal_.TooSmall());
  mark = OutputSize();
  keyboard_.KeyPressed();
  EXPECT_TRUE(Shows("Checking free memory", mark));
  EXPECT_FALSE(keyboard_.KeyPressed());  // what was typed unseen is gone
}

// Esc and x in one write, as the terminal gives Alt+X and as tmux or SSH
// hand over Esc and x typed quickly: Alt+X, but Esc and x while the program
// watches for its STOP key. With the screen hidden a watched Esc still comes,
// without the key after it, and nothing comes unwatched.
TEST_F(RealTerminal, AWatchedEscJoinedToAKeyComesFirstAlsoWithTheScreenHidden) {
  auto codes = [this] {
    std::vector<std::uint8_t> got;
    while (keyboard_.WaitKeyUntil(clock_.Now() + 100 * kNsPerMs)) got.push_back(keyboard_.ReadKey());
    return got;
  };
  using Codes = std::vector<std::uint8_t>;
  Type("\x1bx");
  EXPECT_EQ(codes(), (Codes{0, key::kAltX}));
  EXPECT_FALSE(keyboard_.WatchForStop(StopWatchKeys{true, {}, {}}).on);
  Type("\x1bx");
  EXPECT_EQ(codes(), (Codes{key::kEsc, 'x'}));

  SetSize(70, 20);
  terminal_.HandleResize();
  EXPECT_TRUE(keyboard_.ScreenHidden());
  Type("\x1bx");
  EXPECT_EQ(codes(), (Codes{key::kEsc}));
  Type("q");
  Type("\x1b");
  EXPECT_EQ(codes(), (Codes{key::kEsc}));
  EXPECT_TRUE(keyboard_.WatchForStop(StopWatchKeys{}).on);
  Type("\x1bxq");
  EXPECT_EQ(codes(), Codes{});
  SetSize(80, 25);
  terminal_.HandleResize();
  EXPECT_FALSE(keyboard_.ScreenHidden());
}

TEST_F(RealTerminal, ClosingGivesTheTtyItsModesBack) {
  termios raw{};
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));
  terminal_.Close();
  termios back{};
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_EQ(back.c_lflag, cooked_.c_lflag);
  EXPECT_EQ(back.c_iflag, cooked_.c_iflag);
  EXPECT_EQ(back.c_oflag, cooked_.c_oflag);
}

// In its normal keypad mode tmux sends the keypad's Enter as LF, which is
// Ctrl+Enter here (log without sending); in application mode it sends
// ESC O M, plain Enter. The mode is asked for with the standard escape also
// where the terminal description has no keypad string (TERM=linux, which
// people use inside tmux too), and left again on the way out.
TEST_F(RealTerminal, KeypadInApplicationModeWhileOpenWhateverTheTerminalType) {
  for (const char* type : {"xterm-256color", "linux", "vt100"}) {
    SCOPED_TRACE(type);
    std::size_t mark = OutputSize();
    terminal_.Close();
    std::string error;
    ASSERT_TRUE(terminal_.Open(slave_, slave_, &error, type)) << error;
    screen_.Write("x");
    keyboard_.KeyPressed();
    EXPECT_TRUE(Shows("\x1b=", mark));
    mark = OutputSize();
    terminal_.Close();
    EXPECT_TRUE(Shows("\x1b>", mark));
    ASSERT_TRUE(terminal_.Open(slave_, slave_, &error, "xterm-256color")) << error;
  }
}

// Ctrl+Enter (log without sending) reaches the program only as an escape
// sequence: the program asks for xterm's modifyOtherKeys, which tmux also
// honours, and gives it up on the way out. The Linux console is not asked,
// as it knows no such sequence.
TEST_F(RealTerminal, AsksForModifiedKeysWhileOpenExceptOnTheLinuxConsole) {
  EXPECT_TRUE(Shows("\x1b[>4;1m"));
  std::size_t mark = OutputSize();
  terminal_.Close();
  EXPECT_TRUE(Shows("\x1b[>4m", mark));

  std::string error;
  mark = OutputSize();
  ASSERT_TRUE(terminal_.Open(slave_, slave_, &error, "linux")) << error;
  screen_.Write("x");
  keyboard_.KeyPressed();
  terminal_.Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(output_.find("\x1b[>4", mark), std::string::npos);
}

TEST_F(RealTerminal, TerminalThatCannotPositionTheCursorIsRefused) {
  terminal_.Close();
  Terminal dumb;
  std::string error;
  EXPECT_FALSE(dumb.Open(slave_, slave_, &error, "dumb"));
  EXPECT_NE(error.find("\"dumb\" cannot position the cursor"), std::string::npos) << error;
  EXPECT_FALSE(dumb.IsOpen());
  termios back{};
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_EQ(back.c_lflag, cooked_.c_lflag);
  EXPECT_EQ(back.c_iflag, cooked_.c_iflag);
  EXPECT_EQ(back.c_oflag, cooked_.c_oflag);
  // The terminal can still be taken over by a type that works.
  EXPECT_TRUE(terminal_.Open(slave_, slave_, &error, "xterm-256color")) << error;
}

}  // namespace
