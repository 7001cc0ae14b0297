// The folder the program works in, claimed before anything else happens:
// its settings, messages and logs are shared by whoever runs there, so one
// copy of the program at a time takes it (a second copy stops at once,
// writing nothing), and it must be able to take the log, its backup and
// Tamrod.ini before the operator walks through the setup.
#pragma once

// The name of the lock file the folder's lock is taken on.
inline constexpr const char* kFolderLockName = "Tamrod.lck";

// Takes the folder's lock and tries the folder by writing a file the way
// the log and the settings are written (a temporary file, synced, renamed)
// and removing it. Stops the program with a clear report, before any
// prompt, when another copy holds the folder or it cannot be written.
void ClaimContestFolder();
