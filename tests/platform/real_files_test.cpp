/*
 * Checks the real file system against a throwaway directory, comparing what its calls report with
 * what lies on disk. The fixture makes a new directory for each test and opens a file system on
 * it; the helpers that plant, read and list files go round that object, so a mistake in its name
 * matching can't hide itself. Later tests cover error codes, the folder lock between processes and
 * names in the CP866 code page. The expectations on letter case need a /tmp that tells cases
 * apart, since some tests keep two names differing only in case.
 */
#include "platform/real/files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

class RealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tamrod-files-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the template has to be a writable array,
    // and it is copied into dir_ only afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs_ = std::make_unique<RealFileSystem>(dir_);
  }
  void TearDown() override {
    // The file system object goes first, so its destructor still finds the directory in place.
    fs_.reset();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      closedir(d);
    }
    // readdir promises no order, so sorting is what lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  void PutOnDisk(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  }
  std::string OnDisk(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& name, FileSystem::Mode mode, const std::string& bytes) {
    // The impossible starting values show up in the failure message if Open fails without filling
    // in the status.
    IoStatus st{-1, "?"};
    auto f = fs_->Open(name, mode, &st);
    ASSERT_TRUE(f) << st.operation << " " << st.error;
    ASSERT_TRUE(f->Write(bytes).ok());
    ASSERT_TRUE(f->Close().ok());
  }

  std::string dir_;
  std::unique_ptr<RealFileSystem> fs_;
};

TEST_F(RealFiles, AnExistingFileIsFoundWhateverTheLetterCase) {
  PutOnDisk("UA3A.CBR", "one\r\n");
  EXPECT_TRUE(fs_->Exists("ua3a.cbr"));
  EXPECT_EQ(fs_->ResolveName("Ua3a.Cbr"), "UA3A.CBR");
  EXPECT_EQ(fs_->ReadFile("ua3a.cbr"), "one\r\n");

  // The list of names matters as much as the content: an append that missed the match would leave
  // a second file, ua3a.cbr, beside the first.
  Write("ua3a.cbr", FileSystem::Mode::kAppend, "two\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"UA3A.CBR"});
  EXPECT_EQ(OnDisk("UA3A.CBR"), "one\r\ntwo\r\n");

  // Creating over a match empties the old file but keeps its spelling on disk.
  Write("Ua3A.cBr", FileSystem::Mode::kCreate, "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"UA3A.CBR"});
  EXPECT_EQ(OnDisk("UA3A.CBR"), "new");

  // The backup of another case is the one replaced.
  PutOnDisk("UA3A.BAK", "old backup");
  ASSERT_TRUE(fs_->Rename("ua3a.cbr", "ua3a.bak").ok());
  EXPECT_EQ(Names(), std::vector<std::string>{"UA3A.BAK"});
  EXPECT_EQ(OnDisk("UA3A.BAK"), "new");

  ASSERT_TRUE(fs_->Remove("ua3a.Bak").ok());
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(fs_->Exists("UA3A.BAK"));
}

TEST_F(RealFiles, NewFilesTakeTheGivenNameAndTheExactNameWinsOverOtherCases) {
  Write("Texts.lst", FileSystem::Mode::kAppend, "a");
  Write("Texts.lst", FileSystem::Mode::kAppend, "b");
  EXPECT_EQ(Names(), std::vector<std::string>{"Texts.lst"});
  EXPECT_EQ(OnDisk("Texts.lst"), "ab");
  // The source is matched in any case, while a target with no match takes the spelling given.
  ASSERT_TRUE(fs_->Rename("TEXTS.LST", "Texts.bak").ok());
  EXPECT_EQ(Names(), std::vector<std::string>{"Texts.bak"});

  PutOnDisk("x.txt", "lower");
  PutOnDisk("X.TXT", "upper");
  EXPECT_EQ(fs_->ReadFile("x.txt"), "lower");
  EXPECT_EQ(fs_->ReadFile("X.TXT"), "upper");
  // Neither file matches exactly, so both are candidates; they differ from the first byte, 'X'
  // (0x58) against 'x' (0x78), and X.TXT sorts first.
  EXPECT_EQ(fs_->ResolveName("X.txt"), "X.TXT");  // the first in byte order
}

TEST_F(RealFiles, FilesInFoldersAreFoundWhateverTheLetterCaseOfEachPart) {
  ASSERT_EQ(mkdir((dir_ + "/Voice").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/Voice/letters").c_str(), 0755), 0);
  PutOnDisk("Voice/F1.wav", "one");
  PutOnDisk("Voice/letters/A.wav", "a");
  EXPECT_EQ(fs_->ReadFile("voice/f1.WAV"), "one");
  EXPECT_TRUE(fs_->Exists("VOICE/LETTERS/a.wav"));
  EXPECT_FALSE(fs_->Exists("Voice/F2.wav"));
  EXPECT_FALSE(fs_->Exists("Other/F1.wav"));
  // The folder part is matched to Voice, and the last part, which matches nothing, stays as given.
  EXPECT_EQ(fs_->ResolveName("voice/new.wav"), "Voice/new.wav");
  Write("voice/SF1.wav", FileSystem::Mode::kCreate, "new");
  EXPECT_EQ(OnDisk("Voice/SF1.wav"), "new");
  // Nothing outside the directory, and no empty parts.
  IoStatus st;
  for (const char* name : {"Voice/../escape.txt", "Voice//F1.wav", "/etc/passwd", "Voice/"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs_->Exists(name));
    EXPECT_FALSE(fs_->Open(name, FileSystem::Mode::kCreate, &st));
    EXPECT_EQ(st.error, EINVAL);
  }
}

TEST_F(RealFiles, BytesAreWrittenAndReadAsTheyAre) {
  // The length is given because the text holds a zero byte, and the literal is split because the
  // 'e' of "end" would otherwise be read as another hex digit of \x1A.
  const std::string bytes("\x8F\xE0\r\n\0\xFF\x1A" "end", 10);
  Write("bin.dat", FileSystem::Mode::kCreate, bytes);
  EXPECT_EQ(fs_->ReadFile("BIN.DAT"), bytes);
  PutOnDisk("empty.txt", "");
  // An empty file yields an empty string, distinct from the missing result of an absent file.
  EXPECT_EQ(fs_->ReadFile("empty.txt"), "");
}

TEST_F(RealFiles, FailuresGiveTheErrorAndTheOperation) {
  // Starting from -1 proves that ReadFile itself sets the 0 expected below.
  int error = -1;
  EXPECT_FALSE(fs_->ReadFile("missing.txt", &error));
  EXPECT_EQ(error, 0);  // missing is no error

  IoStatus st = fs_->Rename("missing.txt", "other.txt");
  EXPECT_EQ(st.error, ENOENT);
  EXPECT_STREQ(st.operation, "rename");
  st = fs_->Remove("missing.txt");
  EXPECT_EQ(st.error, ENOENT);
  EXPECT_STREQ(st.operation, "remove");

  ASSERT_EQ(mkdir((dir_ + "/LOGS").c_str(), 0755), 0);
  EXPECT_FALSE(fs_->ReadFile("logs", &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(fs_->Open("logs", FileSystem::Mode::kCreate, &st));
  EXPECT_EQ(st.error, EISDIR);
  EXPECT_STREQ(st.operation, "create");

  // Names never reach outside the directory.
  EXPECT_FALSE(fs_->Open("../escape.txt", FileSystem::Mode::kAppend, &st));
  EXPECT_EQ(st.error, EINVAL);
  EXPECT_STREQ(st.operation, "append");
  EXPECT_FALSE(fs_->Exists(".."));

  // A full disk: the write reports it.
  ASSERT_EQ(symlink("/dev/full", (dir_ + "/FULL.TXT").c_str()), 0);
  auto f = fs_->Open("full.txt", FileSystem::Mode::kCreate, &st);
  ASSERT_TRUE(f);
  st = f->Write("x");
  EXPECT_EQ(st.error, ENOSPC);
  EXPECT_STREQ(st.operation, "write");
  f->Close();
  EXPECT_EQ(f->Write("x").error, EBADF);
}

// The folder's lock is held by one process until it ends, however it ends:
// a process killed outright leaves no stale lock. A process that does not
// get it leaves the holder's process id in the file.
TEST_F(RealFiles, TheFolderLockIsHeldUntilTheHolderEnds) {
  // The pipe makes the parent wait until the child has tried for the lock; without it the parent
  // could get there first.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child opens a file system of its own, so the lock belongs to the child and not to
    // anything inherited from the parent.
    RealFileSystem fs(dir_);
    const char ok = fs.LockFolder("Tamrod.lck").held ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, the read below returns 0 if the child dies early, instead
  // of blocking forever.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');
  const std::string holderPid = std::to_string(holder) + "\n";
  EXPECT_EQ(OnDisk("Tamrod.lck"), holderPid);

  FolderLock lock = fs_->LockFolder("tamrod.lck");
  EXPECT_FALSE(lock.held);
  // A lock held elsewhere is an ordinary answer, not an error: error stays 0 and holder carries
  // the file's text, newline included.
  EXPECT_EQ(lock.error, 0);
  EXPECT_EQ(lock.holder, holderPid);
  EXPECT_EQ(OnDisk("Tamrod.lck"), holderPid);

  kill(holder, SIGKILL);
  // kill only sends the signal; the lock is sure to be gone once the child has been waited for.
  waitpid(holder, nullptr, 0);
  lock = fs_->LockFolder("Tamrod.lck");
  EXPECT_TRUE(lock.held);
  EXPECT_EQ(OnDisk("Tamrod.lck"), std::to_string(getpid()) + "\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"Tamrod.lck"});
  // Another opening in this process does not get it either.
  RealFileSystem other(dir_);
  // A POSIX record lock belongs to the process and would by itself be granted here, so the lock
  // has to tell two openings apart.
  EXPECT_FALSE(other.LockFolder("Tamrod.lck").held);
}

TEST_F(RealFiles, TheFullNameIsTheFolderAsNamedInTheProgramsCodePage) {
  // A Russian folder name comes out whole on the terminal, where the
  // program's CP866 texts are turned into UTF-8.
  const std::string folder = dir_ + "/Соревнования 2027";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  std::ofstream(folder + "/UA3A.CBR") << "log";
  RealFileSystem contest(folder);
  EXPECT_EQ(contest.FullName("ua3a.cbr"), cp866::FromUtf8(folder + "/UA3A.CBR"));
  EXPECT_EQ(cp866::ToUtf8(contest.FullName("ua3a.cbr")), folder + "/UA3A.CBR");
  EXPECT_EQ(cp866::ToUtf8(contest.FullName("UA3A.adi")), folder + "/UA3A.adi");
  // A character the code page lacks is a question mark, never a byte of
  // another encoding.
  const std::string other = dir_ + "/Übung";
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  // Ü is two bytes in UTF-8 but becomes one question mark: the replacement goes by character, not
  // by byte.
  EXPECT_EQ(RealFileSystem(other).FullName("UA3A.CBR"), dir_ + "/?bung/UA3A.CBR");
}

TEST(RealFilesDirectory, AMissingDirectoryFailsEveryOperation) {
  RealFileSystem fs("/nonexistent/tamrod");
  IoStatus st;
  int error = 0;
  EXPECT_FALSE(fs.ReadFile("a.txt", &error));
  // A missing directory is an error, unlike a missing file in an existing one, where ReadFile
  // reports 0.
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(fs.Open("a.txt", FileSystem::Mode::kCreate, &st));
  EXPECT_EQ(st.error, ENOENT);
  EXPECT_EQ(fs.Rename("a", "b").error, ENOENT);
}

}  // namespace
