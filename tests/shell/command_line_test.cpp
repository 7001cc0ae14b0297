/*
 * Table-driven GoogleTest checks of the command line parser and of the help and version texts.
 * Each parsing test feeds argument lists, without the program name, to ParseCommandLine and
 * compares fields of the returned CommandLine. A failed parse is reported through its error
 * string, which stays empty on success. Voice message names are also run through VoiceFileOfName,
 * so that the parser and the file lookup must agree on which names exist.
 */
#include "shell/command_line.h"

#include "keyer/voice_keyer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ActionsFoldersAndTheLogToExport) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> directories;
    // Empty both when --adif is absent and when it comes without a log; only the action tells the
    // two apart.
    std::string adifLog;
  };
  // Both spellings of an option value are covered, joined and separate. Repeated -C folders must
  // come back in the order given: -C a -C b yields a, then b.
  const Case cases[] = {
      {{}, Action::kRun, {}, ""},
      {{"--help"}, Action::kHelp, {}, ""},
      {{"-h"}, Action::kHelp, {}, ""},
      {{"--version"}, Action::kVersion, {}, ""},
      {{"-C", "/contest"}, Action::kRun, {"/contest"}, ""},
      {{"-C/contest"}, Action::kRun, {"/contest"}, ""},
      {{"-C", "a", "-C", "b"}, Action::kRun, {"a", "b"}, ""},
      {{"--adif"}, Action::kAdif, {}, ""},
      {{"--adif", "UA3A.CBR"}, Action::kAdif, {}, "UA3A.CBR"},
      {{"--adif=old/UA3A.LOG"}, Action::kAdif, {}, "old/UA3A.LOG"},
      // The log is optional: an option after --adif is not taken for it.
      {{"--adif", "-C", "2024"}, Action::kAdif, {"2024"}, ""},
      {{"-C", "2024", "--adif", "UA3A.CBR"}, Action::kAdif, {"2024"}, "UA3A.CBR"},
      // A folder may begin with a dash; -C always takes the next argument.
      {{"-C", "-odd"}, Action::kRun, {"-odd"}, ""},
      // --help wins over what follows it, even a mistake.
      {{"--help", "--bogus"}, Action::kHelp, {}, ""},
      {{"--record", "F1"}, Action::kRecord, {}, ""},
      {{"-C", "ph", "--play=sf10"}, Action::kPlay, {"ph"}, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    // Adds the joined arguments to any failure below, since the four checks alone would not show
    // which row broke.
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.directories, c.directories);
    EXPECT_EQ(line.adifLog, c.adifLog);
  }
}

// An empty path marks a name that must be refused. Letter case is ignored in the lookup, so sf10
// and SF10 lead to the same file.
TEST(CommandLine, VoiceMessagesByNameAndTheirFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"F1", "Voice/F1.wav"},         {"f10", "Voice/F10.wav"},         {"SF1", "Voice/SF1.wav"},
      {"sf10", "Voice/SF10.wav"},     {"TU", "Voice/TU.wav"},           {"a", "Voice/letters/A.wav"},
      {"7", "Voice/letters/7.wav"},   {"/", "Voice/letters/slash.wav"}, {"Slash", "Voice/letters/slash.wav"},
      {"F0", ""},                     {"SF11", ""},                     {"?", ""},
      {"", ""},                       {"Voice/F1.wav", ""},
  };
  for (const auto& [name, file] : cases) {
    const CommandLine line = ParseCommandLine({"--play", name});
    EXPECT_EQ(VoiceFileOfName(name), file) << name;
    // Ties the two functions together: the parser must report an error exactly when the expected
    // path is empty, as for F0 or SF11.
    EXPECT_EQ(line.error.empty(), *file != 0) << name;
    if (*file) {
      // The name is kept as typed: f10 stays f10, although its file is Voice/F10.wav.
      EXPECT_EQ(line.voiceName, name);
    }
  }
}

TEST(CommandLine, AnythingElseIsRefusedWithTheReason) {
  // The full wording is compared, so changing a message means changing its row. When two actions
  // clash, the error names the later one: --adif --record F1 complains about --record.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"UA3A.CBR"}, "unexpected argument 'UA3A.CBR' (a log to export goes after --adif)"},
      {{"-C"}, "-C needs a folder: -C DIR"},
      {{"-C", ""}, "-C needs a folder, not an empty name"},
      {{"--adif", "a.CBR", "b.CBR"}, "unexpected argument 'b.CBR' (a log to export goes after --adif)"},
      {{"--adif", "--adif"}, "--adif given twice"},
      {{"--adif="}, "--adif= needs a log file name"},
      {{"--adiff"}, "unknown option '--adiff'"},
      {{"--record"}, "--record needs a message: F1-F10, SF1-SF10, TU, a letter, a digit or /"},
      {{"--play", "F11"}, "--play needs a message: F1-F10, SF1-SF10, TU, a letter, a digit or /"},
      {{"--record", "AB"}, "--record needs a message: F1-F10, SF1-SF10, TU, a letter, a digit or /"},
      {{"--record", "F1", "--play", "F1"}, "--play goes alone, with -C only"},
      {{"--adif", "--record", "F1"}, "--record goes alone, with -C only"},
  };
  // Labels a failure with the first argument, so every row needs at least one.
  for (const auto& [args, error] : cases) EXPECT_EQ(ParseCommandLine(args).error, error) << args[0];
}

TEST(CommandLine, HelpAndVersionTexts) {
  const std::string help = UsageText();
  for (const char* part : {"Usage: tamrod", "-C DIR", "--adif [LOG]", "--version", "Tamrod.ini", "Texts.lst",
                           "Stns.lst", "Ports.ini", "Address.ini", "Rig.ini", "Trainer.ini", "Tamrod.lck", "winkeyer:",
                           "cwdaemon:", "=rig", "SOUND=", "CALL.CBR", "CALL.adi", "Alt+X", "Exit codes"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  // Checks that each help line has at most 79 characters, not counting its newline. The walk
  // relies on the text ending in a newline, as start always moves to just past the one found.
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
  // With both features present the text is exactly one line; the first flag stands for sound, the
  // second for Hamlib.
  EXPECT_EQ(VersionText(true, true), std::string("tamrod ") + ProgramVersion() + "\n");
  EXPECT_NE(VersionText(false, true).find("built without sound"), std::string::npos);
  const std::string noRig = VersionText(true, false);
  // A missing Hamlib must not bring up the sound notice as well.
  EXPECT_EQ(noRig.find("built without sound"), std::string::npos);
  EXPECT_NE(noRig.find("built without Hamlib"), std::string::npos);
}

}  // namespace
