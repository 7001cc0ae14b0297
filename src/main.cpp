// tamrod: the contest logger. Reads the command line before the terminal is
// touched (--help, --version and --adif need none), enters the contest
// folder of -C, then installs the real Linux backends and runs the program.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "logfile/adif_export.h"
#include "platform/cp866.h"
#include "platform/real/hamlib_rig.h"
#include "platform/real/real_platform.h"
#include "platform/real/voice_commands.h"
#include "shell/command_line.h"
#include "shell/program.h"

namespace {

constexpr int kUsageError = 2;

// A text for standard output; 1 when it could not be written all (a full
// disk, a closed pipe), so a script that keeps it learns that it has not.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "tamrod: standard output: %s\n", std::strerror(error));
  return 1;
}

// --adif: the log (a path, or the one of Tamrod.ini's callsign) written as
// ADIF beside it, with only the files and the clock installed.
int RunAdifCommand(const std::string& logPath) {
  std::string folder = ".", name = logPath;
  if (const std::size_t slash = logPath.rfind('/'); slash != std::string::npos) {
    folder = slash == 0 ? "/" : logPath.substr(0, slash);
    name = logPath.substr(slash + 1);
    if (name.empty()) {
      std::fprintf(stderr, "tamrod: --adif %s names a folder, not a log\n", logPath.c_str());
      return kUsageError;
    }
  }
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".adi") == 0) {
    std::fprintf(stderr, "tamrod: %s is an ADIF file; --adif takes the log (CALL.CBR)\n", logPath.c_str());
    return kUsageError;
  }
  RealFileSystem files(folder);
  RealClock clock;
  Platform p;
  p.files = &files;
  p.clock = &clock;
  InstallPlatform(p);
  ResetProgramState();
  if (name.empty()) {
    std::string why;
    name = DefaultAdifLog(&why);
    if (name.empty()) {
      std::fprintf(stderr, "tamrod: %s\n", cp866::ToUtf8(why).c_str());
      return 1;
    }
  }
  const AdifResult result = WriteAdifFile(name);
  if (!result.written) {
    std::fprintf(stderr, "tamrod: ADIF not written: %s\n", cp866::ToUtf8(result.error).c_str());
    return 1;
  }
  return Print("tamrod: " + std::to_string(result.contacts) + (result.contacts == 1 ? " contact" : " contacts") +
               " of " + cp866::ToUtf8(files.FullName(name)) + " written to " + cp866::ToUtf8(result.adifName) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tamrod: %s\nTry 'tamrod --help'.\n", line.error.c_str());
    return kUsageError;
  }
  if (line.action == CommandLine::Action::kHelp) {
    return Print(UsageText());
  }
  if (line.action == CommandLine::Action::kVersion) {
    return Print(VersionText(SoundBuiltIn(), HamlibAvailable()));
  }
  for (const std::string& dir : line.directories) {
    if (chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "tamrod: cannot work in %s: %s\n", dir.c_str(), std::strerror(errno));
      return kUsageError;
    }
  }
  if (line.action == CommandLine::Action::kAdif) return RunAdifCommand(line.adifLog);
  if (line.action == CommandLine::Action::kRecord) return RunRecordCommand(line.voiceName);
  if (line.action == CommandLine::Action::kPlay) return RunPlayCommand(line.voiceName);

  RealPlatform platform;
  if (!platform.Start()) return kUsageError;
  ResetProgramState();
  RunProgram();
}
