// The command line, read in main before the terminal is touched: --help,
// --version and --adif do their work and end without a terminal; -C DIR
// runs in another contest folder; no argument starts the logger as usual.
#pragma once

#include <string>
#include <vector>

#include "shell/program_version.h"

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kAdif, kRecord, kPlay };
  Action action = Action::kRun;
  // The folders of -C, entered in order (a relative one from the one before).
  std::vector<std::string> directories;
  // --adif LOG; empty for the log of the callsign in Tamrod.ini.
  std::string adifLog;
  // --record NAME, --play NAME: the voice message (F1, SF3, TU, A, 7...).
  std::string voiceName;
  // Set when the line is refused: what is wrong with it (exit code 2).
  std::string error;
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help: usage, the files, the first keys, the exit codes.
std::string UsageText();
// "tamrod 1.2.3" (the project's version), then what the build lacks.
std::string VersionText(bool withSound, bool withRig);
