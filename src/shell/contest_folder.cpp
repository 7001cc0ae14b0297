/*
 * Decides at start-up whether the program may work in the current folder: it takes the lock, then
 * does a trial write, and each failure ends in a fatal message naming the folder and the cause.
 * The lock comes first, so a second copy stops before it touches the test file.
 */
#include "shell/contest_folder.h"

#include <string>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/text_util.h"

namespace {

// Written and removed again at every start.
constexpr const char* kTestFileName = "Tamrod.chk";

// " (/path/of/the/folder)" where the files backend knows it.
std::string FolderPath() {
  const std::string name = kFolderLockName;
  const std::string full = Sys().files->FullName(name);
  // Without a folder part in front of the name the result is empty, and the messages simply read
  // "This folder".
  if (full.size() <= name.size() || full[full.size() - name.size() - 1] != '/') return {};
  const std::string folder = full.substr(0, full.size() - name.size() - 1);
  // In the root folder "/Tamrod.lck" leaves nothing before the slash, so "/" is put back.
  return " (" + (folder.empty() ? std::string("/") : folder) + ")";
}

[[noreturn]] void FolderCannotTakeFiles(const std::string& what, int error) {
  FatalError("This folder" + FolderPath() + " cannot take the log, its backup and Tamrod.ini: " + what + ": " +
             IoErrorText(error) +
             ". No log or settings have been written; start tamrod in a folder you can write to.");
}

// The process id the holder wrote, when the lock file holds one.
std::string HolderProcess(std::string_view text) {
  // Stops at the first character that is not a digit: "1234" and a line end give "1234". Other
  // text gives an empty string, and the message then leaves the process out.
  std::string digits;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    digits += c;
  }
  return digits;
}

std::string FailedStep(std::string_view operation) {
  if (operation == "create") return "a file cannot be created";
  if (operation == "rename") return "a file cannot be renamed";
  if (operation == "remove") return "a file cannot be removed";
  if (operation == "write") return "a file cannot be written";
  return "a file cannot be saved to the disk";
}

}  // namespace

void ClaimContestFolder() {
  FileSystem& files = *Sys().files;
  const FolderLock lock = files.LockFolder(kFolderLockName);
  // Error 0 without the lock means another copy holds it; any other error means the lock file
  // could not be opened.
  if (!lock.held && lock.error == 0) {
    const std::string pid = HolderProcess(lock.holder);
    FatalError("This folder" + FolderPath() + " is in use by another tamrod" +
               (pid.empty() ? std::string() : " (process " + pid + ")") +
               ": the log, Tamrod.ini and Texts.lst are shared, so only one copy may run here. End the other copy, "
               "or start this one in another folder.");
  }
  if (!lock.held) FolderCannotTakeFiles(std::string("the lock file ") + kFolderLockName + " cannot be opened", lock.error);

  // A folder that takes this file takes the log, its backup and the
  // settings the same way.
  IoStatus status = ReplaceFile(files, kTestFileName, "tamrod\r\n");
  // After a failed folder sync the test file is removed too, but status keeps that first failure:
  // the result of Remove counts only when the write went well.
  if (status.ok() || std::string_view(status.operation) == kSyncFolderOperation) {
    const IoStatus removed = files.Remove(kTestFileName);
    if (status.ok()) status = removed;
  }
  if (!status.ok()) FolderCannotTakeFiles(FailedStep(status.operation), status.error);
}
