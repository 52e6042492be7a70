#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_events.h"

// Scripted input: a text file of timed key and mouse events, played through the window event sinks
// exactly as a player's window events would be. Each line is
//
//   TICK ACTION ARGUMENTS            # a comment runs to the end of the line
//
// TICK is a tick of the game's clock (60 a second); the lines must come in order of their ticks. The
// actions are:
//
//   down KEY, up KEY, repeat KEY     a key goes down, up, or repeats while held
//   key KEY                          down then up
//   move X Y                         the pointer moves to pixel X, Y of the 320 × 200 screen
//   press BUTTON X Y                 a button (left or right) goes down at X, Y
//   release BUTTON X Y               ... and up
//   click BUTTON X Y                 press then release
//   quit                             the window's close request
//   capture FILE                     the picture as presented is written to FILE as a PNG
//
// KEY is a letter, a digit, a key name (see `ScriptKeyUsage`) or the key's USB HID usage id.

namespace platform {

struct ScriptEvent {
    uint32_t tick;
    WindowEvent event;
    std::string capture;  // set for a capture line: the file to write instead of an event
};

// The game's clock, in ticks.
using TickSource = uint32_t (*)();

// Parses a script; on a bad line returns false with `error` naming the line and the fault.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

// The USB usage id of a key name (case ignored), or 0.
int ScriptKeyUsage(const std::string& name);

// Plays the events from a pump hook: each pump dispatches every event whose tick has come.
void PlayInputScript(std::vector<ScriptEvent> events, TickSource ticks);

// Reads the script named by KORVALD_INPUT, when set, and plays it. A script that cannot be read or
// parsed ends the program with a message and exit code 1. Does nothing when a script already plays.
void PlayInputScriptFromSetting(TickSource ticks);

// Stops playing and forgets the events left.
void StopInputScript();

// Events not yet dispatched.
size_t InputScriptEventsLeft();

}  // namespace platform
