// Random numbers seeded from the clock, and the way out of the program:
// the terminal is given back before the process ends.
#pragma once

#include <functional>
#include <random>

#include "platform/platform.h"

class RealRandom : public Random {
 public:
  RealRandom();
  int Below(int bound) override;

 private:
  std::mt19937_64 engine_;
};

class RealExitHandler : public ExitHandler {
 public:
  explicit RealExitHandler(std::function<void()> restore) : restore_(std::move(restore)) {}
  [[noreturn]] void Exit(int code) override;
  // The message goes to standard error once the terminal is back.
  [[noreturn]] void Fatal(const std::string& message) override;
  // Written to standard output, in UTF-8, after the terminal is back.
  void SayAtExit(const std::string& lines) override { said_ = lines; }

 private:
  std::function<void()> restore_;
  std::string said_;
};
