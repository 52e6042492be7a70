#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The messages the program start shows before the game screens run (no mouse driver, no CD-ROM drive,
// the drive not ready): a text and one or two buttons named by text numbers of the strings file. They
// show in the game's message box once the screen, the fonts and the button texts are up, and in the
// console form before that. Either way Esc chooses the second button, and no input to come the first.

// The program messages shown, oldest first, so that a headless run can see what the player was asked
// and what he answered: the text, the buttons, whether it waits for its answer now, and the answer.
// The log keeps the last kShownProgramMessageLogSize.
struct ShownProgramMessage {
    char text[96];
    int32_t button1;
    int32_t button2;
    bool showing;    // the message waits for its answer now
    int32_t answer;  // 0 the first button, 1 the second; -1 while it shows
};
constexpr size_t kShownProgramMessageLogSize = 16;
const std::vector<ShownProgramMessage>& ShownProgramMessages();
void ClearShownProgramMessages();

// Shows a program message and returns the button chosen, 0 for the first and 1 for the second: the
// message box when it can be shown, else the console form.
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
