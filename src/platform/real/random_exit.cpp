/*
 * Seeds and draws random numbers, and ends the process by two ways that both run the restore
 * callback before they write anything.
 */
#include "platform/real/random_exit.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/cp866.h"

RealRandom::RealRandom() {
  timespec wall{}, mono{};
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &mono);
  std::seed_seq seed{static_cast<unsigned>(wall.tv_sec), static_cast<unsigned>(wall.tv_nsec),
                     static_cast<unsigned>(mono.tv_nsec), static_cast<unsigned>(getpid())};
  engine_.seed(seed);
}

int RealRandom::Below(int bound) {
  // The distribution needs low <= high, so this keeps its range from being empty; a bound of 6
  // draws 0 to 5.
  if (bound <= 0) return 0;
  return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

void RealExitHandler::Exit(int code) {
  if (restore_) restore_();
  // Line by line: the line ends stay line ends, not their DOS glyphs.
  for (std::size_t at = 0; at < said_.size();) {
    // On the last line find gives npos, cut here to the size: "a\nb" yields 0-1, then 2-3, and at
    // = 4 ends the loop.
    const std::size_t end = std::min(said_.find('\n', at), said_.size());
    std::fputs((cp866::ToUtf8(std::string_view(said_).substr(at, end - at)) + "\n").c_str(), stdout);
    at = end + 1;
  }
  std::fflush(stdout);
  std::exit(code);
}

// Text kept by SayAtExit is not written on this way out.
void RealExitHandler::Fatal(const std::string& message) {
  if (restore_) restore_();
  const std::string text = "tamrod: " + cp866::ToUtf8(message) + "\n";
  std::fputs(text.c_str(), stderr);
  std::exit(1);
}
