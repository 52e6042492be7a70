#pragma once

#include <string>

// What the launcher asks of the host: its own folder, the clean-up of leftover swap files there, a key
// press on the terminal and the replacement of the process by the game image.

namespace platform {

// The folder of the running program's file; "." when it cannot be found.
std::string OwnProgramFolder();

// Deletes every regular file of `folder` whose name ends in ".SWP" (letter case ignored, as the DOS
// pattern "*.SWP" matches), also when it is read-only; symbolic links, folders and other files are
// left alone, and a file that cannot be deleted is skipped. Returns the number deleted.
int DeleteSwapFiles(const std::string& folder);

// Waits for one key on the terminal when the standard input is one; returns at once otherwise.
void WaitForTerminalKey();

// Replaces this process by the program file `path` with the arguments `argv` (null-terminated) and
// the same environment. Returns only when that fails, with the host's error number.
int ExecuteImage(const std::string& path, char* const argv[]);

}  // namespace platform
