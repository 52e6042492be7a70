#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interface/front_end_state.h"

// The messages the program start shows before the game screens run (no mouse driver, no CD-ROM drive,
// the drive not ready): a text and one or two buttons named by text numbers of the strings file. They
// show in the game's message box once the screen, the fonts and the button texts are up, and in the
// console form before that. Either way Esc chooses the second button, and no input to come the first.

// The program messages shown, oldest first (ShownProgramMessage, interface/front_end_state.h), so
// that a headless run can see what the player was asked and what he answered. The log keeps the last
// kShownProgramMessageLogSize.
const std::vector<ShownProgramMessage>& ShownProgramMessages();
void ClearShownProgramMessages();

// Shows a program message and returns the button chosen, 0 for the first and 1 for the second: the
// message box when it can be shown, else the console form.
int32_t ProgramMessageBox(const char* text, int32_t button1, int32_t button2);

// The console form: prints the text and its buttons and waits for a key; Esc chooses the second button,
// any other key (or no input to come) the first.
int32_t ConsoleProgramMessage(const char* text, int32_t button1, int32_t button2);
