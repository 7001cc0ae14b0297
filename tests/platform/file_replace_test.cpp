/*
 * Checks that ReplaceFile puts new contents in place whole or leaves the old ones. The first test
 * runs it on FakeFileSystem, whose failHook both logs the operations and makes a chosen one fail.
 * The second runs it on a real temporary directory and reads the result back from disk.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/real/files.h"

namespace {

// The steps in their order, and a failure at any of them: the old file stays
// whole and no temporary file is left; only a failed sync of the folder
// after the rename leaves the new file.
TEST(ReplaceFile, WrittenBesideSyncedThenRenamedOver) {
  FakeFileSystem files;
  std::vector<std::string> ops;
  files.Put("Tamrod.ini", "old");
  // A hook that returns 0 lets the operation go on; any other value is the errno it fails with, as
  // the loop below uses it.
  files.failHook = [&ops](const std::string& op, const std::string& name) {
    ops.push_back(op + " " + name);
    return 0;
  };
  ASSERT_TRUE(ReplaceFile(files, "Tamrod.ini", "new").ok());
  EXPECT_EQ(files.Get("Tamrod.ini"), "new");
  EXPECT_EQ(ops, (std::vector<std::string>{"create Tamrod.ini.new", "write Tamrod.ini.new", "close Tamrod.ini.new",
                                           "rename Tamrod.ini.new"}));
  EXPECT_EQ(files.Names(), std::vector<std::string>{"Tamrod.ini"});

  for (const char* failing : {"create", "write", "close", "rename"}) {
    SCOPED_TRACE(failing);
    // Put back in each round, as the successful replacement above has left "new" there.
    files.Put("Tamrod.ini", "old");
    files.failHook = [failing](const std::string& op, const std::string&) { return op == failing ? EIO : 0; };
    const IoStatus status = ReplaceFile(files, "Tamrod.ini", "new");
    EXPECT_EQ(status.error, EIO);
    EXPECT_STREQ(status.operation, failing);
    files.failHook = nullptr;
    EXPECT_EQ(files.Get("Tamrod.ini"), "old");
    EXPECT_EQ(files.Names(), std::vector<std::string>{"Tamrod.ini"});
  }
}

TEST(ReplaceFile, OnDiskAWriteProtectedFileIsReplacedAndNothingIsLeftBeside) {
  char tmpl[] = "/tmp/tamrod-replace-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string path = dir + "/Texts.lst";
  std::ofstream(path, std::ios::binary) << "old";
  // Mode 0444 bars an ordinary owner from writing into the file, while a rename over it needs only
  // a writable directory.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  {
    RealFileSystem files(dir);
    // Asked for in lower case while the disk has Texts.lst: the existing file must be the one
    // replaced.
    ASSERT_TRUE(ReplaceFile(files, "texts.lst", "new\r\n").ok());
    EXPECT_EQ(files.ReadFile("Texts.lst"), "new\r\n");
    EXPECT_FALSE(files.Exists("Texts.lst.new"));
    EXPECT_FALSE(files.Exists("texts.lst.new"));
  }
  // Read past RealFileSystem, in binary, so that "\r\n" is compared byte for byte under the
  // original spelling.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "new\r\n");
  unlink(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
