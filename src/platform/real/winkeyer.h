// A WinKeyer-compatible keyer chip on a serial device (1200 baud, 8 bits,
// two stop bits), in the host mode of its maker's published protocol: the
// host opens it (four null commands, an echo test, Host Open, which answers
// with the chip's version), sets serial echo, PTT and sidetone on, weighting
// off and its PTT lead, then sends letters, which the chip keys from its
// buffer and echoes once each is sent. Speed changes inside a message are
// buffered commands, so they take effect at their place in the text; Clear
// Buffer stops it at once. Its status byte says when it is busy and when a
// paddle broke in. A chip that stops answering, or whose device goes away,
// is dropped and opened again by itself when it is back.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/real/text_keyers.h"

class RealWinkeyer : public RealTextKeyer {
 public:
  // retryMs: how often a chip that is away is looked for again.
  explicit RealWinkeyer(std::string device, int retryMs = 2000);
  ~RealWinkeyer() override;
  RealWinkeyer(const RealWinkeyer&) = delete;
  RealWinkeyer& operator=(const RealWinkeyer&) = delete;

  bool Connect(int waitMs) override;
  void Close() override;

  bool Send(std::string_view elements) override;
  void Speed(int wpm) override;
  void PttLead(int ms) override;
  void Stop() override;
  void Poll() override;
  int Pending() override;
  std::optional<bool> Done() override;
  bool Interrupted() override;
  std::string Trouble() override { return trouble_; }
  std::string Describe() override;

 private:
  enum class State { kClosed, kSyncing, kOpening, kUp };
  struct Unit {
    std::string echo;   // the letters the chip echoes for it
    std::size_t got = 0;
    std::int64_t lengthNs = 0;  // how long the chip takes for it
  };

  void TryOpen();
  void Drop(const std::string& why);
  bool Put(std::string_view bytes);
  void Received(std::uint8_t b);
  void Echoed(char c);
  void Configure();

  std::string device_;
  std::int64_t retryNs_;
  int fd_ = -1;
  State state_ = State::kClosed;
  bool closed_ = false;  // Close was called: no more tries
  std::string trouble_ = "not opened";
  int version_ = 0;
  std::int64_t stateSince_ = 0, nextTry_ = 0, lastInput_ = 0, lastAsk_ = 0, lastSend_ = 0;
  std::deque<Unit> units_;
  bool busy_ = false;
  bool interrupted_ = false;
  bool buffered_ = false;  // a buffered speed change is in force
  int wpm_ = 0;
  int leadMs_ = 0;
};
