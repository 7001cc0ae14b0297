// Files written afresh, never in place: the new content goes to a temporary
// file beside the old one, is synced to the disk, and is then renamed over
// it (and the folder synced), so that at every moment the name carries
// either the old file or the complete new one. A crash, a power cut or a
// full disk part way leaves the old file as it was. The log, its backup,
// Tamrod.ini and Texts.lst are all written this way.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

// The temporary name a file is written under before it replaces name.
std::string TemporaryName(std::string_view name);

// The operation a PutInPlace or ReplaceFile reports when the rename was
// done but the folder could not be synced after it: the new file stands,
// but might not survive a power cut.
inline constexpr const char* kSyncFolderOperation = "sync the folder";

// Renames the complete and synced TemporaryName(name) over name. A failed
// rename removes the temporary file and leaves name as it was.
IoStatus PutInPlace(FileSystem& files, std::string_view name);

// Writes the whole content as name: created under the temporary name,
// written, synced and closed, then put in place. Any failure before the
// rename removes the temporary file and leaves name as it was; the status
// names the operation that failed ("create", "write", "fsync", "close",
// "rename" or kSyncFolderOperation).
IoStatus ReplaceFile(FileSystem& files, std::string_view name, std::string_view content);
