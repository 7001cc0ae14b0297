// Real files: text files in one directory (the working directory in the
// program) and its folders ("Voice/F1.wav"), with names matched regardless
// of letter case as DOS did: an
// existing file whose name matches is the one read, written, renamed or
// removed. Written files are synced to the disk before they are closed, and
// a rename is followed by a sync of the directory.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

class RealFileSystem : public FileSystem {
 public:
  explicit RealFileSystem(const std::string& directory = ".");
  ~RealFileSystem() override;
  RealFileSystem(const RealFileSystem&) = delete;
  RealFileSystem& operator=(const RealFileSystem&) = delete;

  std::optional<std::string> ReadFile(std::string_view name, int* errorOut = nullptr) override;
  bool Exists(std::string_view name) override;
  std::unique_ptr<OutputFile> Open(std::string_view name, Mode mode, IoStatus* status) override;
  IoStatus Rename(std::string_view from, std::string_view to) override;
  IoStatus Remove(std::string_view name) override;
  std::string ResolveName(std::string_view name) override;
  // The name with the folder's absolute path in front, in CP866 as every
  // text of the program (a character the code page lacks becomes '?').
  std::string FullName(std::string_view name) override;
  FolderLock LockFolder(std::string_view lockFile) override;

 private:
  // The name on disk of the file that matches: the exact name when it
  // exists, else the first match without regard to case.
  std::optional<std::string> Find(std::string_view name);
  // The same through the folders of the name; with whole false, a last part
  // that does not exist is kept as written.
  std::optional<std::string> Resolve(std::string_view name, bool whole);

  int dirFd_ = -1;
  int dirError_ = 0;
  // The open lock file while the folder's lock is held.
  int lockFd_ = -1;
};
