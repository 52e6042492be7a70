#pragma once

#include <cstdint>

// The messages the program start shows before the game screens run (no mouse driver, no CD-ROM drive,
// the drive not ready): a text and one or two buttons named by text numbers of the strings file. The
// default shows the game's message box once the screen, the fonts and the button texts are up, and the
// console form before that. Either way Esc chooses the second button, and no input to come the first.
// The program needs no install: each entry's null form is the program's own. Tests replace `show` with
// a scripted answer and install the null table again after.
struct ProgramMessageServices {
    // 0 for the first button, 1 for the second; the null form is ProgramMessageBox.
    int32_t (*show)(const char* text, int32_t button1, int32_t button2);
};

// The table in use; the null forms until InstallProgramMessageServices.
const ProgramMessageServices& ProgramMessage();
// The table with every entry in its null form.
const ProgramMessageServices& NullProgramMessageServices();
// Replaces the whole table; an entry given as null keeps its null form.
void InstallProgramMessageServices(const ProgramMessageServices& services);

// The program's own answer: the message box when it can be shown, else the console form.
int32_t ProgramMessageBox(const char* text, int32_t button1, int32_t button2);

// The console form: prints the text and its buttons and waits for a key; Esc chooses the second button,
// any other key (or no input to come) the first.
int32_t ConsoleProgramMessage(const char* text, int32_t button1, int32_t button2);

// True when no key or click can come any more: a headless run whose input script has ended (or that
// has none) and nothing waiting in the key queue.
bool NoInputCanCome();

// Waits for a key press; returns at once when no input can come any more (a headless run whose input
// script has ended, or none). The ASCII value of the key, 0 for none.
int32_t WaitForAnyKey();
