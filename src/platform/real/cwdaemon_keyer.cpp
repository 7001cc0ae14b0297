#include "platform/real/cwdaemon_keyer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/morse_text.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr char kEsc = 27;

// Patterns without a plain letter that the daemon's Morse library knows:
// the understood sign, and the Latin-1 letters that sound as Ч, Ш, Э, Ю, Я.
struct Extra {
  std::string_view elements;
  char c;
};
constexpr Extra kExtras[] = {{"11131", '!'},    {"3331", '\xD6'}, {"3333", '\xAA'},
                             {"11311", '\xC9'}, {"1133", '\xDC'}, {"1313", '\xC4'}};

std::string Escape(char code, std::string_view value = {}) { return std::string{kEsc, code} + std::string(value); }

}  // namespace

RealCwdaemon::RealCwdaemon(std::string host, int port, int retryMs, int answerMs)
    : host_(std::move(host)), port_(port), retryNs_(retryMs * kMs), answerNs_(answerMs * kMs) {}

RealCwdaemon::~RealCwdaemon() { Close(); }

std::string RealCwdaemon::Describe() {
  const bool v6 = host_.find(':') != std::string::npos;
  return "cwdaemon at " + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

bool RealCwdaemon::OpenSocket() {
  if (fd_ >= 0) return true;
  nextTry_ = TextKeyerNow() + retryNs_;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found);
  if (rc != 0) {
    trouble_ = rc == EAI_NONAME ? "unknown host" : gai_strerror(rc);
    return false;
  }
  int error = 0;
  for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    // Connected, so that a daemon that is not running shows as a refusal.
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      close(fd);
      continue;
    }
    fd_ = fd;
  }
  freeaddrinfo(found);
  if (fd_ < 0) trouble_ = TextKeyerTrouble(error);
  return fd_ >= 0;
}

bool RealCwdaemon::Connect(int waitMs) {
  closed_ = false;
  if (!OpenSocket()) return false;
  if (!up_) Ask();
  const std::int64_t until = TextKeyerNow() + waitMs * kMs;
  while (asking_ && TextKeyerNow() < until) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, 5);
    Poll();
  }
  if (asking_) Drop("no answer");
  return up_;
}

// An empty text request asking for the reply, then an abort: the daemon
// answers "break" and keys nothing.
void RealCwdaemon::Ask() {
  asking_ = true;
  askedAt_ = TextKeyerNow();
  if (Put("^")) Put(Escape('4'));
}

void RealCwdaemon::Drop(const std::string& why) {
  up_ = false;
  asking_ = false;
  done_ = true;
  trouble_ = why;
  nextTry_ = TextKeyerNow() + retryNs_;
}

bool RealCwdaemon::Put(std::string_view request) {
  if (fd_ < 0) return false;
  for (;;) {
    if (send(fd_, request.data(), request.size(), 0) >= 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;  // a full socket buffer: the daemon will say
    Drop(TextKeyerTrouble(errno));
    return false;
  }
}

void RealCwdaemon::Configure() {
  up_ = true;
  trouble_.clear();
  done_ = true;
  // No weighting: the dots and dashes of the Morse standard.
  Put(Escape('7', "0"));
  Put(Escape('d', std::to_string(std::clamp(leadMs_, 1, 50))));
  if (wpm_ != 0) Put(Escape('2', std::to_string(wpm_)));
}

void RealCwdaemon::Poll() {
  const std::int64_t now = TextKeyerNow();
  if (fd_ < 0) {
    if (!closed_ && now >= nextTry_ && OpenSocket()) Ask();
    return;
  }
  char buf[300];
  for (;;) {
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) Drop(TextKeyerTrouble(errno));
      break;
    }
    std::string reply(buf, static_cast<std::size_t>(n));
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    if (asking_ && reply == "break") {
      asking_ = false;
      Configure();
    } else if (up_ && reply == last_) {
      done_ = true;
    }
  }
  if (asking_ && now - askedAt_ > answerNs_) Drop("no answer");
  if (up_ && !done_ && now > expectedEnd_ + answerNs_) Drop("no answer");
  if (!up_ && !asking_ && !closed_ && now >= nextTry_) Ask();
}

bool RealCwdaemon::Send(std::string_view elements) {
  if (!up_) return false;
  char c = 0;
  if (elements.empty()) {
    c = ' ';
  } else if (const char letter = MorseLetter(elements)) {
    c = letter;
  } else {
    for (const Extra& e : kExtras)
      if (e.elements == elements) c = e.c;
  }
  if (c == 0) return false;
  // "^": the daemon sends the text back once it has keyed all it has.
  if (!Put(std::string{c, '^'})) return false;
  last_ = std::string(1, c);
  done_ = false;
  const std::int64_t now = TextKeyerNow();
  const int units = elements.empty() ? WordSpaceUnits() : MorseUnits(elements);
  expectedEnd_ = std::max(now, expectedEnd_) + units * 1200 * kMs / (wpm_ != 0 ? wpm_ : 24);
  return true;
}

void RealCwdaemon::Speed(int wpm) {
  wpm_ = std::clamp(wpm, 4, 60);
  if (up_) Put(Escape('2', std::to_string(wpm_)));
}

// The daemon keys PTT only with a delay of 1 to 50 ms; 0 would leave the
// transmitter unkeyed.
void RealCwdaemon::PttLead(int ms) {
  leadMs_ = ms;
  if (up_) Put(Escape('d', std::to_string(std::clamp(leadMs_, 1, 50))));
}

void RealCwdaemon::Stop() {
  if (up_) Put(Escape('4'));
  done_ = true;
}

void RealCwdaemon::Close() {
  closed_ = true;
  if (fd_ < 0) return;
  if (up_) Put(Escape('4'));
  close(fd_);
  fd_ = -1;
  up_ = false;
}
