// Turns the bytes a terminal sends into DOS keyboard codes: a character, or
// 0 followed by a scan code. Pure: it is fed bytes with the monotonic time
// they arrived and does no I/O, so the caller decides how to wait.
//
// A lone Esc cannot be told from the start of a sequence or an Alt prefix
// until a short time has passed with nothing following; the decoder then
// holds the bytes and names the deadline by which the caller should call
// Expire (or feed more bytes).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

class KeyDecoder {
 public:
  // How long a pending Esc (or an unfinished sequence) waits for the rest.
  static constexpr MonoNs kEscTimeoutNs = 50 * kNsPerMs;
  // Longer unfinished sequences are dropped: no terminal sends them.
  static constexpr std::size_t kMaxPending = 256;

  // Decodes bytes that arrived at time now. Bytes still pending from longer
  // ago than the timeout are settled first, as they were a key of their own.
  void Feed(std::string_view bytes, MonoNs now);
  // Settles pending bytes once their deadline has passed.
  void Expire(MonoNs now);
  // When pending bytes must be settled, if any are pending.
  std::optional<MonoNs> Deadline() const;

  bool HasCode() const { return !codes_.empty(); }
  std::uint8_t PopCode();
  // Drops the decoded codes and anything pending.
  void Clear();

 private:
  void Decode(bool expired);

  std::string pending_;
  MonoNs lastByteAt_ = 0;
  std::deque<std::uint8_t> codes_;
};
