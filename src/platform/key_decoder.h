// Turns the bytes a terminal sends into DOS keyboard codes: a character, or
// 0 followed by a scan code. Pure: it is fed bytes with the monotonic time
// they arrived and does no I/O, so the caller decides how to wait.
//
// A lone Esc cannot be told from the start of a sequence or an Alt prefix
// until a short time has passed with nothing following; the decoder then
// holds the bytes and names the deadline by which the caller should call
// Expire (or feed more bytes).
//
// Terminals send Alt+key as Esc followed by the key (the Meta prefix), and
// the same bytes come when Esc and then the key are pressed quickly, or two
// keystrokes arrive together (over SSH, or from tmux, which joins them
// itself). Such a key is decoded as Alt+key and marked as joined, with the
// key on its own beside it, so that while the program sends the Esc, its
// STOP key, is not lost in it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// One key as the decoder made it out.
struct DecodedKey {
  // What the program reads: a character, or 0 and a scan code; empty for a
  // combination DOS has no code for.
  std::vector<std::uint8_t> codes;
  // It came after an Esc prefix (codes are its Alt form), which may as well
  // have been Esc pressed before the key: `alone` is the key without it.
  bool escJoined = false;
  std::vector<std::uint8_t> alone;

  // The codes the program gets. While the program watches for its STOP key
  // (it sends), a joined key is Esc and then the key alone, unless its Alt
  // key is one the watch keeps. While the screen is hidden keys are dropped,
  // but a watched Esc (alone or joined) still comes, without the key after
  // it.
  std::vector<std::uint8_t> Deliver(const StopWatchKeys& watch, bool hidden) const;
};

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

  bool HasKey() const { return !keys_.empty(); }
  DecodedKey PopKey();
  // The decoded keys as plain codes, each in its Alt form (what the program
  // reads when it is not sending).
  bool HasCode() const;
  std::uint8_t PopCode();
  // Drops the decoded keys and anything pending.
  void Clear();

 private:
  void Decode(bool expired);

  std::string pending_;
  MonoNs lastByteAt_ = 0;
  std::deque<DecodedKey> keys_;
  std::size_t frontCodesTaken_ = 0;  // of keys_.front(), by PopCode
};
