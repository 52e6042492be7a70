#pragma once

#include <cstdint>

// The launcher: checks that the machine has enough free memory and disk space, changes to its own
// folder, deletes leftover swap files there and replaces itself by the game image, passing on its own
// arguments and environment, so that the game's exit code is the launcher's.

// More than 408,320 bytes of free memory, and 8,388,608 bytes of disk space.
constexpr int64_t kLauncherMemory = 0x63B0 * 16;
constexpr uint64_t kLauncherDiskSpace = 8388608;

// Exit code after a warning (the game is not run) and when the image cannot be run.
constexpr int kLauncherRefused = 255;
constexpr int kLauncherNoImage = 1;

// Returns only on a failure, with the exit code.
int LauncherMain(const char* image, int argc, char** argv);
