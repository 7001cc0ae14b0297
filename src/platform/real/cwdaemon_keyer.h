// The cwdaemon keying daemon (Debian's cwdaemon), here or on another box,
// over UDP in the requests of its own documentation: a text request is
// keyed at once, Escape requests set the speed (<ESC>2), the PTT delay
// (<ESC>d, which also makes the daemon key PTT around what it sends) and
// the weighting (<ESC>7), and abort (<ESC>4). Each character goes in a
// request of its own ending in "^", which asks the daemon to send the text
// back when it has keyed everything it has: that reply says the message is
// over. That it is there at all is asked with an empty "^" request and an
// abort, which it answers "break" without keying anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/real/text_keyers.h"

class RealCwdaemon : public RealTextKeyer {
 public:
  // retryMs: how often a daemon that is away is asked for again; a daemon
  // that keeps silent answerMs after the end of what it was given is away.
  RealCwdaemon(std::string host, int port, int retryMs = 2000, int answerMs = 2000);
  ~RealCwdaemon() override;
  RealCwdaemon(const RealCwdaemon&) = delete;
  RealCwdaemon& operator=(const RealCwdaemon&) = delete;

  bool Connect(int waitMs) override;
  void Close() override;

  bool Send(std::string_view elements) override;
  void Speed(int wpm) override;
  void PttLead(int ms) override;
  void Stop() override;
  void Poll() override;
  int Pending() override { return -1; }
  std::optional<bool> Done() override { return up_ ? std::optional<bool>(done_) : std::nullopt; }
  bool Interrupted() override { return false; }
  std::string Trouble() override { return trouble_; }
  std::string Describe() override;
  // The daemon's Morse library keys a space as seven units after the
  // three of the character before.
  int WordSpaceUnits() override { return 7; }

 private:
  bool OpenSocket();
  void Ask();
  void Drop(const std::string& why);
  bool Put(std::string_view request);
  void Configure();

  std::string host_;
  int port_;
  std::int64_t retryNs_, answerNs_;
  int fd_ = -1;
  bool up_ = false;
  bool closed_ = false;
  bool asking_ = false;
  std::string trouble_ = "not asked";
  std::int64_t askedAt_ = 0, nextTry_ = 0;
  // The last character given and whether the daemon said it has keyed it.
  std::string last_;
  bool done_ = true;
  // When what it was given should have been keyed, from its speed.
  std::int64_t expectedEnd_ = 0;
  int wpm_ = 0;
  int leadMs_ = 0;
};
