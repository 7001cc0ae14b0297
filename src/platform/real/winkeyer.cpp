#include "platform/real/winkeyer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/morse_text.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
// The chip answers the echo test and Host Open within this.
constexpr std::int64_t kAnswerNs = 1000 * kMs;
// While it holds letters and says nothing this long after a letter should
// have been sent, its status is asked for; unanswered for a second, it is
// taken to be gone.
constexpr std::int64_t kAskNs = 300 * kMs;
constexpr std::int64_t kGoneNs = 1000 * kMs;
// A status byte that says idle can only speak for letters sent before it.
constexpr std::int64_t kStatusLagNs = 50 * kMs;

// Commands of the host protocol.
constexpr char kAdmin = 0x00, kSetSpeed = 0x02, kWeight = 0x03, kPttTimes = 0x04, kPinConfig = 0x09,
               kClearBuffer = 0x0A, kMode = 0x0E, kNull = 0x13, kStatus = 0x15, kMerge = 0x1B,
               kBufferedSpeed = 0x1C, kCancelBufferedSpeed = 0x1E;
constexpr char kAdminOpen = 0x02, kAdminClose = 0x03, kAdminEcho = 0x04;
constexpr std::uint8_t kEchoProbe = 0x55;
// Mode: serial echo on (iambic B, no paddle echo, no swap, no autospace).
constexpr char kModeSerialEcho = 0x04;
// Pin configuration: PTT, sidetone and key output 1 on.
constexpr char kPinsPttSidetoneKey1 = 0x07;
constexpr char kWeightNormal = 50;
constexpr std::uint8_t kStatusTag = 0xC0, kStatusMask = 0xE0, kPotTag = 0x80, kBusy = 0x04, kBreakIn = 0x02;

std::string Bytes(std::initializer_list<char> b) { return std::string(b); }

}  // namespace

RealWinkeyer::RealWinkeyer(std::string device, int retryMs) : device_(std::move(device)), retryNs_(retryMs * kMs) {}

RealWinkeyer::~RealWinkeyer() { Close(); }

std::string RealWinkeyer::Describe() {
  std::string d = "keyer chip on " + device_;
  if (version_ != 0) d += ", version " + std::to_string(version_);
  return d;
}

bool RealWinkeyer::Connect(int waitMs) {
  closed_ = false;
  if (state_ == State::kClosed) TryOpen();
  const std::int64_t until = TextKeyerNow() + waitMs * kMs;
  while (state_ != State::kUp && state_ != State::kClosed && TextKeyerNow() < until) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, 5);
    Poll();
  }
  if (state_ != State::kUp && state_ != State::kClosed) Drop("no answer");
  return state_ == State::kUp;
}

void RealWinkeyer::TryOpen() {
  const std::int64_t now = TextKeyerNow();
  nextTry_ = now + retryNs_;
  const int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    trouble_ = TextKeyerTrouble(errno);
    return;
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    trouble_ = TextKeyerTrouble(errno);
    close(fd);
    return;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD | CSTOPB;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B1200);
  cfsetospeed(&t, B1200);
  tcsetattr(fd, TCSANOW, &t);
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  version_ = 0;
  units_.clear();
  busy_ = false;
  buffered_ = false;
  // Null commands bring the chip's command parser in step, then the echo
  // test shows that something answers.
  state_ = State::kSyncing;
  stateSince_ = now;
  Put(Bytes({kNull, kNull, kNull, kNull, kAdmin, kAdminEcho, static_cast<char>(kEchoProbe)}));
}

void RealWinkeyer::Drop(const std::string& why) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = State::kClosed;
  trouble_ = why;
  units_.clear();
  busy_ = false;
  nextTry_ = TextKeyerNow() + retryNs_;
}

bool RealWinkeyer::Put(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The line is 1200 baud: a full output buffer drains in its time.
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    if (n <= 0) {
      Drop(TextKeyerTrouble(n < 0 ? errno : EIO));
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void RealWinkeyer::Configure() {
  Put(Bytes({kMode, kModeSerialEcho, kPinConfig, kPinsPttSidetoneKey1, kWeight, kWeightNormal}));
  Put(Bytes({kPttTimes, static_cast<char>(std::clamp((leadMs_ + 5) / 10, 0, 250)), 0}));
  if (wpm_ != 0) Put(Bytes({kSetSpeed, static_cast<char>(wpm_)}));
  Put(Bytes({kStatus}));
  if (fd_ < 0) return;
  state_ = State::kUp;
  trouble_.clear();
}

void RealWinkeyer::Poll() {
  const std::int64_t now = TextKeyerNow();
  if (state_ == State::kClosed) {
    if (!closed_ && now >= nextTry_) TryOpen();
    return;
  }
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Drop("unplugged");
      return;
    }
    std::uint8_t buf[64];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) {
      Drop(TextKeyerTrouble(n < 0 ? errno : EIO));
      return;
    }
    lastInput_ = TextKeyerNow();
    for (ssize_t i = 0; i < n && fd_ >= 0; ++i) Received(buf[i]);
    if (fd_ < 0) return;
  }
  if ((state_ == State::kSyncing || state_ == State::kOpening) && now - stateSince_ > kAnswerNs) {
    Drop("no answer");
    return;
  }
  if (state_ == State::kUp && (!units_.empty() || busy_)) {
    const std::int64_t quietSince = std::max(lastInput_, lastSend_);
    const std::int64_t expected = units_.empty() ? 0 : units_.front().lengthNs;
    if (lastAsk_ > lastInput_ && now - lastAsk_ > kGoneNs) {
      Drop("no answer");
    } else if (now - quietSince > expected + kAskNs && now - lastAsk_ > kAskNs) {
      lastAsk_ = now;
      Put(Bytes({kStatus}));
    }
  }
}

void RealWinkeyer::Received(std::uint8_t b) {
  switch (state_) {
    case State::kSyncing:
      if (b == kEchoProbe) {
        state_ = State::kOpening;
        stateSince_ = TextKeyerNow();
        Put(Bytes({kAdmin, kAdminOpen}));
      }
      return;
    case State::kOpening:
      version_ = b;
      Configure();
      return;
    case State::kUp: break;
    case State::kClosed: return;
  }
  if ((b & kStatusMask) == kStatusTag) {
    // A paddle breaking in drops what the chip had from the host.
    if ((b & kBreakIn) && (!units_.empty() || busy_)) {
      units_.clear();
      interrupted_ = true;
    }
    busy_ = (b & kBusy) != 0;
    if (!busy_ && TextKeyerNow() - lastSend_ > kStatusLagNs) units_.clear();
  } else if ((b & 0xC0) != kPotTag) {
    Echoed(static_cast<char>(b));
  }
}

// An echo completes the letter it names; letters before it whose echo was
// not seen are sent too.
void RealWinkeyer::Echoed(char c) {
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const std::size_t at = units_[i].echo.find(c, units_[i].got);
    if (at == std::string::npos) continue;
    units_.erase(units_.begin(), units_.begin() + static_cast<std::ptrdiff_t>(i));
    units_.front().got = at + 1;
    if (units_.front().got >= units_.front().echo.size()) units_.pop_front();
    return;
  }
}

bool RealWinkeyer::Send(std::string_view elements) {
  if (state_ != State::kUp) return false;
  std::string bytes, echo;
  if (elements.empty()) {
    bytes = echo = " ";
  } else if (const char letter = MorseLetter(elements)) {
    bytes = echo = std::string(1, letter);
  } else if (const std::string pair = MorseMerge(elements); !pair.empty()) {
    bytes = std::string(1, kMerge) + pair;
    echo = pair;
  } else {
    return false;
  }
  if (!Put(bytes)) return false;
  const int units = elements.empty() ? 4 : MorseUnits(elements);
  units_.push_back({echo, 0, units * 1200 * kMs / std::max(wpm_, 5)});
  lastSend_ = TextKeyerNow();
  busy_ = true;
  return true;
}

void RealWinkeyer::Speed(int wpm) {
  wpm_ = std::clamp(wpm, 5, 99);
  if (state_ != State::kUp) return;
  if (units_.empty() && !busy_) {
    // Nothing in the buffer: the chip's own speed (the paddle's too).
    if (buffered_) Put(Bytes({kCancelBufferedSpeed}));
    Put(Bytes({kSetSpeed, static_cast<char>(wpm_)}));
    buffered_ = false;
  } else {
    Put(Bytes({kBufferedSpeed, static_cast<char>(wpm_)}));
    buffered_ = true;
  }
}

void RealWinkeyer::PttLead(int ms) {
  if (std::max(ms, 0) == leadMs_) return;
  leadMs_ = std::max(ms, 0);
  if (state_ == State::kUp) Put(Bytes({kPttTimes, static_cast<char>(std::clamp((leadMs_ + 5) / 10, 0, 250)), 0}));
}

void RealWinkeyer::Stop() {
  units_.clear();
  busy_ = false;
  if (state_ == State::kUp) Put(Bytes({kClearBuffer}));
}

int RealWinkeyer::Pending() { return state_ == State::kUp ? static_cast<int>(units_.size()) : 0; }

std::optional<bool> RealWinkeyer::Done() { return Pending() == 0; }

bool RealWinkeyer::Interrupted() {
  const bool was = interrupted_;
  interrupted_ = false;
  return was;
}

void RealWinkeyer::Close() {
  closed_ = true;
  if (fd_ < 0) return;
  if (state_ == State::kUp) Put(Bytes({kClearBuffer, kAdmin, kAdminClose}));
  // A serial device sends what is written before it is closed.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = State::kClosed;
}
