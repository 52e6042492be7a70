#pragma once

#include <cstdint>

#include "core/dos_file.h"

// The FILE ERROR prompt of the game. It goes to standard output in text mode, or, once a font is
// loaded in a graphics mode, into text window 1 of the screen (what it covers is saved and put back on
// a retry). Before any font is loaded a graphics mode is left for the start-up mode first, and no
// retry is offered. The key is read from the key queue while the keyboard is installed and input can
// arrive (a window, or an input script with events left); otherwise, and once a script has played its
// last event without a key, the prompt takes the Esc path.
// While the prompt is up the display shows the game's message palette (the screen may have faded
// out before), and on a retry what it showed before.

// Makes this prompt the one file errors show (dos_file's prompt hook). The game's start-up calls it.
void InstallFileErrorPrompt();

// What the prompt asks of the game above the core library. The game fills the table at start-up with
// InstallFileErrorPromptServices; until then every entry is the null form named beside it. Callers
// never test an entry.
struct FileErrorPromptServices {
    // The palette the game shows its messages with, set on the display while the prompt is up; the
    // null form gives the palette the display already shows.
    const uint8_t* (*message_palette)();
};

// The table in use; the null forms until InstallFileErrorPromptServices.
const FileErrorPromptServices& FileErrorPrompt();
// The table with every entry in its null form.
const FileErrorPromptServices& NullFileErrorPromptServices();
// Replaces the whole table. An entry given as null keeps its null form.
void InstallFileErrorPromptServices(const FileErrorPromptServices& services);

// The prompt itself: true when the player chose to retry, false when the error is given up.
bool PromptFileError(FileErrorCode code, bool retry, const char* name);
