// Drives the log operations on the real file backend in a directory, to be
// killed at random moments by tests/e2e/log_crash.sh.
//
//   log_crash_driver run DIR     start up on the log in DIR (if any), then
//                                log contacts, rewrite the log after edits
//                                and start up again, for ever; every contact
//                                is printed ("+CALL") once its append has
//                                been closed, i.e. synced to the disk
//   log_crash_driver check DIR JOURNAL
//                                the log under its name in DIR must be
//                                complete: its header, and every call of the
//                                journal in a QSO line
//
// The keyboard, clock and screen are the fakes: only the files are real.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "logfile/log_test_support.h"
#include "logfile/qso_line.h"
#include "logfile/qso_registration.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/files.h"
#include "shell/program.h"

namespace {

constexpr int kMaxContacts = 1200;  // keeps the log and the runs small

void Print(const std::string& text) {
  // Unbuffered: what is printed survives the kill.
  const std::string line = text + "\n";
  if (write(STDOUT_FILENO, line.data(), line.size()) < 0) std::perror("write");
}

void StartUp(RealFileSystem& files) {
  ResetProgramState();
  Heap().Reset();
  logtest::SetUpStation();
  gSetup.state.logExists = files.Exists("RK3AWL.CBR");
  gSetup.state.foundLogName = gSetup.state.logExists ? files.ResolveName("RK3AWL.CBR") : "";
  StartLog();
}

int Run(const std::string& dir) {
  FakePlatform fake;
  RealFileSystem files(dir);
  InstallPlatform(Platform{&fake.keyboard, &fake.clock, &files, &fake.port, &fake.speaker, &fake.random, &fake.exit});
  try {
    StartUp(files);
    unsigned serial = static_cast<unsigned>(getpid()) * 7919u;
    for (int step = 1;; ++step) {
      if (gQso.QsoCount < kMaxContacts) {
        // A unique call per contact: R, then six letters of a counter.
        std::string call = "R";
        unsigned n = serial++;
        for (int i = 0; i < 6; ++i, n /= 26) call += static_cast<char>('A' + n % 26);
        logtest::LogContact(call, std::to_string(step % 900 + 1) + "KO9" + std::to_string(step % 10), 1 + step % 6,
                            "12", "00");
        Print("+" + call);
      }
      if (step % 7 == 0 && gQso.QsoCount > 0) {
        // An edit: a received exchange changed, then the log rewritten.
        const int i = 1 + step % gQso.QsoCount;
        std::string columns = QsoRecordAt(i).substr(10, 35);
        columns.replace(27, 8, std::to_string(step % 900 + 100) + "LO02");
        ReplaceQsoColumns(i, columns);
        RewriteLog();
      }
      if (step % 23 == 0) StartUp(files);
    }
  } catch (const ProgramExit& e) {
    std::cerr << "stopped: " << e.message << "\n";
    return 1;
  }
}

int Check(const std::string& dir, const std::string& journal) {
  std::ifstream in(dir + "/RK3AWL.CBR", std::ios::binary);
  if (!in) {
    std::ifstream j(journal);
    std::string l;
    if (std::getline(j, l)) {
      std::cerr << "the log is missing but contacts were logged\n";
      return 1;
    }
    return 0;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.rfind("START-OF-LOG: 2.0\r\n", 0) != 0) {
    std::cerr << "the log does not begin with its header\n";
    return 1;
  }
  FakePlatform fake;
  std::set<std::string> calls;
  for (const std::string& line : logtest::QsoLines(text)) {
    QsoLineValues q;
    if (ReadQsoLine(line, q)) calls.insert(gQso.CallField);
  }
  std::ifstream j(journal);
  std::string entry;
  int missing = 0, logged = 0;
  while (std::getline(j, entry)) {
    if (entry.size() < 2 || entry[0] != '+') continue;
    ++logged;
    if (!calls.count(entry.substr(1))) {
      if (++missing <= 5) std::cerr << "contact " << entry.substr(1) << " is not in the log\n";
    }
  }
  if (missing > 0) {
    std::cerr << missing << " of " << logged << " logged contacts are missing\n";
    return 1;
  }
  std::cout << logged << " contacts, all in the log (" << calls.size() << " QSO lines)\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 3) return Run(argv[2]);
  if (mode == "check" && argc == 4) return Check(argv[2], argv[3]);
  std::cerr << "usage: log_crash_driver run DIR | check DIR JOURNAL\n";
  return 2;
}
