// A write that fails half way (the disk full, the file size limit reached)
// leaves the file as it was before that write: a log never ends in the first
// half of a QSO line, which the next start would read back as a contact with
// a cut callsign.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/real/files.h"

namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(RealFilesFailedWrite, APartlyWrittenTextIsTakenBackAgain) {
  char tmpl[] = "/tmp/tamrod-failed-write-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string path = dir + "/RA3ABC.CBR";
  const std::string before = "START-OF-LOG: 2.0\r\nQSO: one\r\n";
  {
    RealFileSystem fs(dir);
    IoStatus status;
    auto file = fs.Open("RA3ABC.CBR", FileSystem::Mode::kCreate, &status);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(before).ok());
    ASSERT_TRUE(file->Close().ok());
  }

  // The file may grow by 10 bytes only: the write of a longer line stops in
  // its middle.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, oldAction {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &oldAction), 0);
  rlimit small = old;
  small.rlim_cur = before.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  IoStatus writeStatus;
  IoStatus closeStatus;
  {
    RealFileSystem fs(dir);
    IoStatus status;
    auto file = fs.Open("RA3ABC.CBR", FileSystem::Mode::kAppend, &status);
    if (file) {
      writeStatus = file->Write("QSO: 14000 CW 2026-12-22 1307 RA3ABC        038KO85    UA3XXX\r\n");
      closeStatus = file->Close();
    }
  }
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &oldAction, nullptr);

  EXPECT_EQ(writeStatus.error, EFBIG);
  EXPECT_STREQ(writeStatus.operation, "write");
  EXPECT_TRUE(closeStatus.ok());
  EXPECT_EQ(Content(path), before);

  unlink(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
