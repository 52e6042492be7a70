#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/front_end_state.h"
#include "interface/game_options.h"
#include "interface/program_services.h"

// The game program's entry. `ProgramMain` checks that the machine can run the game,
// changes to the program's own folder, reads the command line, installs the timer, keyboard, sound and
// mouse in that order, reads the settings file, runs the program loop and removes the services again
// (the steps, the exit codes and the fatal exits stand in interface/program_services.h).

// The figures the start checks against.
constexpr uint32_t kRequiredMemory = 5000000;
// 3 MiB, or 8 MiB for the builds up to 1.19.
uint64_t RequiredDiskSpace();

// The picture palette and the mouse's presence it sets stand in the run's state (PicturePalette,
// MousePresent).

// The game's main function; its result is the program's exit code.
int ProgramMain(int argc, char** argv);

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
