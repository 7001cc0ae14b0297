// The key decoder on any bytes: every 0 it gives is followed by a scan code
// (also as a sending program gets the keys), nothing stays pending once the
// timeout has passed, and the codes do not depend on how the bytes were
// split into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

std::vector<std::uint8_t> Drain(KeyDecoder& d) {
  std::vector<std::uint8_t> out;
  while (d.HasCode()) out.push_back(d.PopCode());
  return out;
}

void CheckWellFormed(const std::vector<std::uint8_t>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) continue;
    if (i + 1 >= codes.size() || codes[i + 1] == 0) std::abort();
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  KeyDecoder whole;
  whole.Feed(bytes, 0);
  whole.Expire(KeyDecoder::kEscTimeoutNs);
  if (whole.Deadline()) std::abort();
  const auto once = Drain(whole);
  CheckWellFormed(once);

  KeyDecoder watched;
  watched.Feed(bytes, 0);
  watched.Expire(KeyDecoder::kEscTimeoutNs);
  std::vector<std::uint8_t> sending;
  while (watched.HasKey()) {
    const std::vector<std::uint8_t> codes = watched.PopKey().Deliver(StopWatchKeys{true, {}, {}}, false);
    sending.insert(sending.end(), codes.begin(), codes.end());
  }
  CheckWellFormed(sending);

  // The same bytes in reads of 1..7 bytes, all within the timeout.
  KeyDecoder split;
  MonoNs t = 0;
  std::size_t pos = 0;
  std::vector<std::uint8_t> pieces;
  while (pos < size) {
    const std::size_t n = 1 + (data[pos] % 7);
    split.Feed(bytes.substr(pos, n), t);
    pos += n;
    t += kNsPerMs;
    const auto got = Drain(split);
    pieces.insert(pieces.end(), got.begin(), got.end());
  }
  split.Expire(t + KeyDecoder::kEscTimeoutNs);
  const auto rest = Drain(split);
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  CheckWellFormed(pieces);
  // Sequences too long to hold are dropped at different points.
  if (size < KeyDecoder::kMaxPending && pieces != once) std::abort();
  return 0;
}
