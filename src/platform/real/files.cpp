#include "platform/real/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/cp866.h"

namespace {

// A plain name: no path, no "." or "..".
bool PlainPart(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Names of this directory or of folders below it ("Voice/F1.wav"): plain
// parts joined by '/', so a name never reaches outside the directory.
bool PlainName(std::string_view name) {
  for (std::size_t from = 0;;) {
    const std::size_t slash = name.find('/', from);
    if (!PlainPart(name.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from)))
      return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

// The entry of the directory fd whose name matches: the exact name when it
// exists, else the first match without regard to case. Closes nothing.
std::optional<std::string> MatchIn(int dirFd, std::string_view name) {
  const int fd = dup(dirFd);
  if (fd < 0) return std::nullopt;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return std::nullopt;
  }
  rewinddir(dir);
  std::optional<std::string> match;
  while (const dirent* e = readdir(dir)) {
    const std::string_view entry(e->d_name);
    if (entry == name) {
      match = std::string(entry);
      break;
    }
    if (entry.size() == name.size() && strncasecmp(entry.data(), name.data(), name.size()) == 0 &&
        (!match || entry < *match))
      match = std::string(entry);
  }
  closedir(dir);
  return match;
}

class RealOutputFile : public OutputFile {
 public:
  explicit RealOutputFile(int fd) : fd_(fd) {}
  ~RealOutputFile() override {
    // Still open here only when Close() was not called; the data is then neither synced nor
    // checked for errors.
    if (fd_ >= 0) close(fd_);
  }

  IoStatus Write(std::string_view bytes) override {
    if (fd_ < 0) return {EBADF, "write"};
    // Every write goes to the end of the file. A write that fails half way
    // is taken back, so that a log never ends in the first part of a line.
    struct stat st {};
    // Without a known starting size a failed write cannot be taken back, so the rollback is
    // skipped.
    const bool sized = fstat(fd_, &st) == 0;
    while (!bytes.empty()) {
      const ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        // The error is saved first, since ftruncate and lseek may overwrite errno.
        const IoStatus failed{errno, "write"};
        // Truncating does not move the file offset. Without the seek, the next write to a file
        // opened with kCreate would leave a gap of zero bytes.
        if (sized && ftruncate(fd_, st.st_size) == 0) lseek(fd_, st.st_size, SEEK_SET);
        return failed;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  IoStatus Close() override {
    if (fd_ < 0) return {};
    const int fd = fd_;
    // Cleared first, so a second Close() succeeds without touching a descriptor number that may be
    // in use again, and a later Write gets EBADF.
    fd_ = -1;
    IoStatus status;
    if (fsync(fd) != 0) status = {errno, "fsync"};
    if (close(fd) != 0 && status.ok()) status = {errno, "close"};
    return status;
  }

 private:
  int fd_;
};

}  // namespace

RealFileSystem::RealFileSystem(const std::string& directory) {
  dirFd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) dirError_ = errno;
}

RealFileSystem::~RealFileSystem() {
  if (lockFd_ >= 0) close(lockFd_);
  if (dirFd_ >= 0) close(dirFd_);
}

std::optional<std::string> RealFileSystem::Find(std::string_view name) { return Resolve(name, true); }

std::optional<std::string> RealFileSystem::Resolve(std::string_view name, bool whole) {
  if (dirFd_ < 0 || !PlainName(name)) return std::nullopt;
  // Each folder on the way is matched as the file is, without regard to case.
  std::string resolved;
  int fd = dirFd_;
  std::optional<std::string> result;
  for (std::size_t from = 0;;) {
    const std::size_t slash = name.find('/', from);
    const std::string_view part = name.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
    const std::optional<std::string> match = MatchIn(fd, part);
    if (slash == std::string_view::npos) {
      if (match || !whole) result = resolved + (match ? *match : std::string(part));
      break;
    }
    if (!match) break;
    resolved += *match + "/";
    const int next = openat(fd, match->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd != dirFd_) close(fd);
    if (next < 0) break;
    fd = next;
    from = slash + 1;
  }
  if (fd != dirFd_) close(fd);
  return result;
}

std::string RealFileSystem::ResolveName(std::string_view name) {
  return Resolve(name, false).value_or(std::string(name));
}

std::string RealFileSystem::FullName(std::string_view name) {
  const std::string actual = ResolveName(name);
  // The folder as it is now, even when it was opened by a relative name.
  char folder[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(dirFd_);
  const ssize_t n = dirFd_ >= 0 ? readlink(link.c_str(), folder, sizeof folder - 1) : -1;
  const std::string path(folder, n > 0 ? static_cast<std::size_t>(n) : 0);
  // The system's names are UTF-8, the program's texts CP866: a folder such
  // as ~/Соревнования reaches the screen and the lines left at the end as it
  // is named.
  return cp866::FromUtf8(path.empty() ? actual : path == "/" ? "/" + actual : path + "/" + actual);
}

bool RealFileSystem::Exists(std::string_view name) { return Find(name).has_value(); }

std::optional<std::string> RealFileSystem::ReadFile(std::string_view name, int* errorOut) {
  if (errorOut) *errorOut = 0;
  const auto actual = Find(name);
  if (!actual) {
    // A file that is simply not there leaves the error at 0, which lets the caller tell it from a
    // real failure.
    if (errorOut && (dirFd_ < 0 || !PlainName(name))) *errorOut = dirFd_ < 0 ? dirError_ : EINVAL;
    return std::nullopt;
  }
  const int fd = openat(dirFd_, actual->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errorOut && errno != ENOENT) *errorOut = errno;
    return std::nullopt;
  }
  std::string content;
  struct stat st {};
  // The size is only a hint for the allocation; the loop reads until end of file.
  if (fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errorOut) *errorOut = errno;
      close(fd);
      return std::nullopt;
    }
    content.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

std::unique_ptr<OutputFile> RealFileSystem::Open(std::string_view name, Mode mode, IoStatus* status) {
  const char* op = mode == Mode::kCreate ? "create" : "append";
  auto fail = [&](int e) -> std::unique_ptr<OutputFile> {
    if (status) *status = {e, op};
    return nullptr;
  };
  if (dirFd_ < 0) return fail(dirError_);
  if (!PlainName(name)) return fail(EINVAL);
  const std::string actual = ResolveName(name);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::kCreate ? O_TRUNC : O_APPEND);
  const int fd = openat(dirFd_, actual.c_str(), flags, 0666);
  if (fd < 0) return fail(errno);
  if (status) *status = {};
  return std::make_unique<RealOutputFile>(fd);
}

IoStatus RealFileSystem::Rename(std::string_view from, std::string_view to) {
  if (dirFd_ < 0) return {dirError_, "rename"};
  if (!PlainName(from) || !PlainName(to)) return {EINVAL, "rename"};
  const auto source = Find(from);
  if (!source) return {ENOENT, "rename"};
  // An existing file that matches the new name in other case is replaced, not joined by a second
  // one.
  const std::string target = ResolveName(to);
  if (target == *source) return {};  // one file under both names
  if (renameat(dirFd_, source->c_str(), dirFd_, target.c_str()) != 0) return {errno, "rename"};
  // An error here comes after the rename has already taken effect.
  if (fsync(dirFd_) != 0) return {errno, "fsync"};
  return {};
}

IoStatus RealFileSystem::Remove(std::string_view name) {
  if (dirFd_ < 0) return {dirError_, "remove"};
  if (!PlainName(name)) return {EINVAL, "remove"};
  const auto actual = Find(name);
  if (!actual) return {ENOENT, "remove"};
  if (unlinkat(dirFd_, actual->c_str(), 0) != 0) return {errno, "remove"};
  return {};
}

FolderLock RealFileSystem::LockFolder(std::string_view lockFile) {
  FolderLock result;
  if (lockFd_ >= 0) {
    result.held = true;
    return result;
  }
  if (dirFd_ < 0 || !PlainName(lockFile)) {
    result.error = dirFd_ < 0 ? dirError_ : EINVAL;
    return result;
  }
  const std::string actual = ResolveName(lockFile);
  // No O_TRUNC: a process that does not get the lock leaves the holder's
  // process id alone. A lock file that cannot be written is still locked.
  int fd = openat(dirFd_, actual.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    fd = openat(dirFd_, actual.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) errno = refused;
  }
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      char buf[64];
      const ssize_t n = pread(fd, buf, sizeof buf, 0);
      if (n > 0) result.holder.assign(buf, static_cast<std::size_t>(n));
    } else {
      result.error = errno;
    }
    close(fd);
    return result;
  }
  lockFd_ = fd;
  result.held = true;
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) fsync(fd);
  return result;
}
