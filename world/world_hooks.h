#pragma once

#include <cstdint>

// The calls the simulation's frame step makes upward, to the interface and the sound (message boxes,
// the message list, redraws, input while waiting, speech), and its view of the tick clock. The game
// flow fills them at start-up; tests fill them with recording fakes. Every hook left null does
// nothing (the box answers its first button, the text is empty, the clock reads TickClock).
struct WorldHooks {
    // The text of a text number of the strings file.
    const char* (*text)(int number) = nullptr;
    // A message box with one or two buttons (text numbers, button2 0 for none); 0 for the first
    // button, 1 for the second or Esc.
    int (*message_box)(int text, int button1, int button2) = nullptr;
    // Adds a line to the on-screen message list in a player colour, print style and duration in ticks.
    void (*add_message)(const char* text, int color, int style, int ticks) = nullptr;
    // Flags the map for redraw; complete asks for a complete one.
    void (*redraw)(bool complete) = nullptr;
    // Copies the hidden page to the screen (the mouse hidden meanwhile).
    void (*show_hidden_page)() = nullptr;
    // The keep-alive work of every wait loop.
    void (*background)() = nullptr;
    // One pass of play while the frame step waits: input, a key press handled, a render.
    void (*play_while_waiting)() = nullptr;
    // True, taking the key, when Esc is waiting in the key queue.
    bool (*escape_pressed)() = nullptr;
    // Any key waiting: taken and true.
    bool (*key_pressed)() = nullptr;
    // The mouse position.
    void (*mouse_position)(int32_t* x, int32_t* y) = nullptr;
    // The network's waiting box: mode 0 the first synchronisation, 1 during play; draw 1 draws the
    // whole box, 0 updates the number; the index of the slowest connection (-1 none); seconds left.
    void (*wait_box)(int mode, bool draw, int slowest, int seconds) = nullptr;
    // The 60 Hz tick count all waits measure.
    uint32_t (*ticks)() = nullptr;
    // Shows the mouse (before a box of the playback).
    void (*show_mouse)() = nullptr;
    // Ends the program with an exit code after its shutdown.
    void (*exit_program)(int code) = nullptr;
};
extern WorldHooks TheWorldHooks;

// The hooks with their defaults.
const char* WorldText(int number);
int WorldMessageBox(int text, int button1, int button2);
uint32_t WorldTicks();

// Formats a text from the strings file: only %s (from `strings` in order) and %d (from `numbers` in
// order) are substituted, %% gives one %, every other % sequence stands as it is, and a directive
// without an argument left gives nothing. The result is cut to fit `size` bytes with its terminator.
void FormatDataText(char* out, int size, const char* format, const char* const* strings, int string_count,
                    const int32_t* numbers, int number_count);
