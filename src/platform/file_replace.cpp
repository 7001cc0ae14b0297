/*
 * ReplaceFile writes and closes the temporary file, then hands over to PutInPlace, which renames
 * it and tells a failed rename from a failed folder sync.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <memory>
#include <string_view>

std::string TemporaryName(std::string_view name) { return std::string(name) + ".new"; }

IoStatus PutInPlace(FileSystem& files, std::string_view name) {
  const std::string temp = TemporaryName(name);
  IoStatus status = files.Rename(temp, name);
  if (status.ok()) return status;
  // The file system reports the sync of the folder after a rename that was
  // done as "fsync".
  if (std::string_view(status.operation) != "rename") return {status.error, kSyncFolderOperation};
  // The result of the removal is dropped, so the caller learns why the rename failed.
  files.Remove(temp);
  return status;
}

IoStatus ReplaceFile(FileSystem& files, std::string_view name, std::string_view content) {
  const std::string temp = TemporaryName(name);
  IoStatus status;
  std::unique_ptr<OutputFile> file = files.Open(temp, FileSystem::Mode::kCreate, &status);
  // No file despite an ok status must still count as failure, hence EIO.
  if (!file) return status.ok() ? IoStatus{EIO, "create"} : status;
  status = file->Write(content);
  IoStatus closed = file->Close();
  if (!closed.ok() && closed.operation[0] == '\0') closed.operation = "close";
  // The earlier error wins: ENOSPC from the write is kept even if the close fails too.
  if (status.ok()) status = closed;
  file.reset();
  if (!status.ok()) {
    files.Remove(temp);
    return status;
  }
  return PutInPlace(files, name);
}
