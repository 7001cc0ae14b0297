/*
 * Runs the whole program against a fake file system to check how it claims its folder at start-up.
 * UsedFolder fills a folder and Contents copies it before and after the run, so a file added,
 * removed or altered shows up as a difference between two maps. One test lets the program reach
 * its first prompt with the lock held; the other arms one fault per case and expects a non-zero
 * exit with an exact message. Both expect the folder's files to be the same afterwards.
 */
#include "shell/contest_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "support/scenario.h"

namespace {

// A folder a station has worked in: settings, messages and a log.
void UsedFolder(FakeFileSystem& files) {
  files.Put("Tamrod.ini", "TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n");
  files.Put("Texts.lst", "F1:  CQ TEST $\r\n");
  files.Put("RA3ABC.CBR", "START-OF-LOG: 2.0\r\nCALLSIGN: RA3ABC\r\n");
}

std::map<std::string, std::string> Contents(const FakeFileSystem& files) {
  std::map<std::string, std::string> out;
  for (const std::string& n : files.Names()) out[n] = *files.Get(n);
  return out;
}

TEST(ContestFolder, TheFirstCopyTakesTheFolderAndLeavesNoTestFile) {
  Scenario sc;
  UsedFolder(sc.fake.files);
  const auto before = Contents(sc.fake.files);
  // No keys: the program waits at the free-memory prompt.
  const RunResult r = sc.Run();
  EXPECT_FALSE(r.exited) << r.message;
  // The fake keeps the lock by name and does not list it in Names(), or the comparison below would
  // find one file more.
  EXPECT_EQ(sc.fake.files.lockedName, "Tamrod.lck");
  EXPECT_EQ(Contents(sc.fake.files), before);
}

// A second copy in the folder stops at once, says which process has it, and
// touches nothing; nor does a copy in a folder that cannot be written.
TEST(ContestFolder, AFolderInUseOrNotWritableStopsBeforeTheWizardWritingNothing) {
  struct Case {
    const char* name;
    void (*arm)(FakeFileSystem&);
    std::string message;
  };
  const std::string cannot = "This folder cannot take the log, its backup and Tamrod.ini: ";
  const std::string nothing = ". No log or settings have been written; start tamrod in a folder you can write to.";
  // Messages are compared whole, with the error text and number as Linux gives them, such as 30
  // for EROFS and 13 for EACCES.
  const Case cases[] = {
      {"in use", [](FakeFileSystem& f) { f.lockHolder = "4242\n"; },
       "This folder is in use by another tamrod (process 4242): the log, Tamrod.ini and Texts.lst are shared, so "
       "only one copy may run here. End the other copy, or start this one in another folder."},
      {"in use, no process id yet", [](FakeFileSystem& f) { f.lockHolder = ""; },
       "This folder is in use by another tamrod: the log, Tamrod.ini and Texts.lst are shared, so only one copy may "
       "run here. End the other copy, or start this one in another folder."},
      {"no lock to be had", [](FakeFileSystem& f) { f.lockError = EROFS; },
       cannot + "the lock file Tamrod.lck cannot be opened: Read-only file system (error 30)" + nothing},
      {"files cannot be created",
       [](FakeFileSystem& f) {
         // A result of 0 lets an operation through, so only creating a file fails here and the
         // lock is still to be had.
         f.failHook = [](const std::string& op, const std::string&) { return op == "create" ? EACCES : 0; };
       },
       cannot + "a file cannot be created: Permission denied (error 13)" + nothing},
      {"disk full", [](FakeFileSystem& f) { f.diskCapacity = 0; },
       cannot + "a file cannot be written: No space left on device (error 28)" + nothing},
      {"files cannot be renamed",
       [](FakeFileSystem& f) {
         f.failHook = [](const std::string& op, const std::string&) { return op == "rename" ? EPERM : 0; };
       },
       cannot + "a file cannot be renamed: Operation not permitted (error 1)" + nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario sc;
    UsedFolder(sc.fake.files);
    c.arm(sc.fake.files);
    const auto before = Contents(sc.fake.files);
    // A full disk: no byte more fits beside the files already there.
    if (sc.fake.files.diskCapacity) {
      // The three files of UsedFolder come to 45 + 16 + 37 = 98 bytes. With the limit at that sum
      // they still fit, but the first byte added does not.
      std::size_t used = 0;
      for (const auto& [name, text] : before) used += text.size();
      sc.fake.files.diskCapacity = used;
    }
    // The key is bait: a prompt would take it, and Pending() would then be 0.
    sc.Type(" ");
    const RunResult r = sc.Run();
    EXPECT_TRUE(r.exited);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);  // no prompt was shown
    sc.fake.files.failHook = nullptr;
    EXPECT_EQ(Contents(sc.fake.files), before);
  }
}

}  // namespace
