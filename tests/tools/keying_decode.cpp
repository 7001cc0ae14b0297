// Decodes keying logged as line changes (the modem-line shim's log, or the
// emulated chip's) at a known speed. Usage: keying_decode LOG WPM [SKIP]
// Prints "ptt=<transmissions>" (one PTT on-off each), "on=<1 while PTT is
// on>" and "text=<decoded>" of the keying after the first SKIP
// transmissions.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/keying_log.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: keying_decode LOG WPM [SKIP]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1]);
  const auto log = keying::Read(in);
  const auto ptt = keying::Intervals(log, &keying::Change::rts);
  const std::size_t skip = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 0;
  const MonoNs since = skip == 0 ? 0 : skip <= ptt.size() ? ptt[skip - 1].end + 1 : INT64_MAX;
  std::vector<morse::KeyDown> keying;
  for (const auto& d : keying::Intervals(log, &keying::Change::dtr))
    if (d.start >= since) keying.push_back(d);
  std::printf("ptt=%zu\n", ptt.size());
  std::printf("on=%d\n", !log.empty() && log.back().rts ? 1 : 0);
  std::printf("text=%s\n", keying::Decode(keying, std::atoi(argv[2])).c_str());
}
