#pragma once

#include "core/dos_file.h"

// The FILE ERROR prompt of the game. It goes to standard output in text mode, or, once a font is
// loaded in a graphics mode, into text window 1 of the screen (what it covers is saved and put back on
// a retry). Before any font is loaded a graphics mode is left for the start-up mode first, and no
// retry is offered. The key is read from the key queue while the keyboard is installed and input can
// arrive (a window, or an input script with events left); otherwise the prompt takes the Esc path.

// Makes this prompt the one file errors show (dos_file's prompt hook). The game's start-up calls it.
void InstallFileErrorPrompt();

// What the prompt needs from code above the core library, installed at start-up; null members do
// nothing (the key wait then uses the key queue as above).
struct FileErrorPromptHooks {
    void (*mouse_hide)() = nullptr;
    void (*mouse_show)() = nullptr;
    // Empties the key queue and waits for a key; returns its key code.
    int (*wait_for_key)() = nullptr;
};

void SetFileErrorPromptHooks(const FileErrorPromptHooks& hooks);

// The prompt itself: true when the player chose to retry, false when the error is given up.
bool PromptFileError(FileErrorCode code, bool retry, const char* name);
