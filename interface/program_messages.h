#pragma once

#include <cstdint>

// The messages the program start shows before the game screens run (no mouse driver, no CD-ROM drive,
// the drive not ready): a text and one or two buttons named by text numbers of the strings file. The
// default prints the text and its buttons on the console and waits for a key: Esc chooses the second
// button, any other key (or no input to come) the first. Tests replace `show` with a scripted answer.
struct ProgramMessageServices {
    // 0 for the first button, 1 for the second.
    int32_t (*show)(const char* text, int32_t button1, int32_t button2);
};
extern ProgramMessageServices ProgramMessages;

// The default answer (the table's start value).
int32_t ConsoleProgramMessage(const char* text, int32_t button1, int32_t button2);

// True when no key or click can come any more: a headless run whose input script has ended (or that
// has none) and nothing waiting in the key queue.
bool NoInputCanCome();

// Waits for a key press; returns at once when no input can come any more (a headless run whose input
// script has ended, or none). The ASCII value of the key, 0 for none.
int32_t WaitForAnyKey();
