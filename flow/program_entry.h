#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/front_end_state.h"
#include "interface/game_options.h"

// The game program's entry and its shutdowns. `ProgramMain` checks that the machine can run the game,
// changes to the program's own folder, reads the command line, installs the timer, keyboard, sound and
// mouse in that order, reads the settings file, runs the program loop and removes the services again.

// Exit codes of the game program.
constexpr int kExitNormal = 0;
constexpr int kExitDamagedHeap = 1;  // also: no mouse driver
constexpr int kExitShort = 255;      // memory or disk space short, fatal errors

// The figures the start checks against.
constexpr uint32_t kRequiredMemory = 5000000;
// 3 MiB, or 8 MiB for the builds up to 1.19.
uint64_t RequiredDiskSpace();

// The picture palette and the mouse's presence it sets stand in the run's state (PicturePalette,
// MousePresent).

// The game's main function; its result is the program's exit code.
int ProgramMain(int argc, char** argv);

// Removes the running services for a fatal exit (in a serial game the interrupt priorities first, then
// the video mode, the keyboard, the mouse, sound and the timer); the caller then ends the program.
void ShutDown();

// Prints the text and a line end, waits for a key, shuts down, prints the text again and ends the
// program with exit code 1.
[[noreturn]] void ExitWithMessage(const char* text);
// Prints the text and a line end and ends the program with exit code 1, without any shutdown.
[[noreturn]] void AbortWithMessage(const char* text);

// The host folder of the program's path: a DOS path ("c:\GAMES\GAME.122", either letter case) through
// the drive map, any other through the host; "." for a path without a folder part.
std::string ProgramFolderOf(const char* path);

// Free bytes of the current drive, in 64 bits.
uint64_t FreeDiskSpace();

// The settings file's text as the start read it, whole: the [Intro] PlayIntro value is stored as "No"
// and the text written back through a temporary file renamed over the old one, keeping every other
// byte. Returns the intro request (PlayIntro other than "No"); `slow_palette` receives [Options]
// SlowPalette (1 in 1.07, which has no such key). A file that cannot be read whole is left alone.
bool ReadAndMarkSettings(int32_t& slow_palette);

// The order in which the services were installed and removed ("+timer", "-mouse", ...), for tests and
// for whoever wants to see the start and end of a run.
std::vector<std::string>& ProgramServiceLog();
