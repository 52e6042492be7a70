#pragma once

#include <cstdint>

// The strings file's texts as the simulation uses them, its message box and its clock.

// The text of a text number of the strings file, "" when there is none.
const char* WorldText(int number);
// The front end's message box with one or two buttons; 0 for the first button.
int WorldMessageBox(int text, int button1, int button2);
// The 60 Hz tick count all waits measure: the tick clock.
uint32_t WorldTicks();

// Formats a text from the strings file: only %s (from `strings` in order) and %d (from `numbers` in
// order) are substituted, %% gives one %, every other % sequence stands as it is, and a directive
// without an argument left gives nothing. The result is cut to fit `size` bytes with its terminator.
void FormatDataText(char* out, int size, const char* format, const char* const* strings, int string_count,
                    const int32_t* numbers, int number_count);
