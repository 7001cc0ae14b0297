#include "platform/real/real_platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

RealPlatform* gRunning = nullptr;

// The screen shows box drawing and Cyrillic through the locale's wide
// characters; a plain C locale is taken as UTF-8, as terminals are today.
// Numbers stay in the C locale: the program writes them itself, and
// Hamlib, which switches LC_NUMERIC to "C" around its calls on the rig's
// thread and then restores the name it read before, would restore a name
// that the switch has already freed unless that name is the built-in "C".
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

[[noreturn]] void OnTerminate() {
  if (gRunning) gRunning->Restore();
  std::fputs("tamrod: stopped by an unexpected error\n", stderr);
  std::abort();
}

}  // namespace

RealPlatform::RealPlatform() : exit_([this] { Restore(); }) {}

RealPlatform::~RealPlatform() {
  Restore();
  if (gRunning == this) gRunning = nullptr;
}

// The transmitter and the rig are let go and the tone stopped before the
// terminal is given back, on every way out.
void RealPlatform::Restore() {
  port_.Close();
  rig_.Close();
  speaker_.Close();
  terminal_.Close();
}

bool RealPlatform::Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("tamrod: standard input and output must be a terminal\n", stderr);
    return false;
  }
  UseUtf8Locale();
  UseFineTimerSlack();
  std::string error;
  if (!terminal_.Open(STDIN_FILENO, STDOUT_FILENO, &error)) {
    std::fprintf(stderr, "tamrod: %s\n", error.c_str());
    return false;
  }
  gRunning = this;
  std::set_terminate(OnTerminate);
  keyboard_ = std::make_unique<RealKeyboard>(terminal_, clock_, Screen());
  clock_.beforeSleep = [this] { terminal_.Render(Screen()); };

  // The program opens the sound device Ports.ini names; no sound leaves a
  // notice for the setup screen, never a failure.

  Platform p;
  p.keyboard = keyboard_.get();
  p.clock = &clock_;
  p.files = &files_;
  p.port = &port_;
  p.speaker = &speaker_;
  p.random = &random_;
  p.exit = &exit_;
  p.rig = &rig_;
  port_.UseRig(&rig_);
  InstallPlatform(p);
  return true;
}
