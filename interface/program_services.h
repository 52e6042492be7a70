#pragma once

#include <string>
#include <vector>

// The program's services and its fatal ends: the steps that install and remove the timer, the
// keyboard, the mouse and sound, each written to the service log, and the shutdown for a fatal exit.

// Exit codes of the game program.
constexpr int kExitNormal = 0;
constexpr int kExitDamagedHeap = 1;  // also: no mouse driver
constexpr int kExitShort = 255;      // memory or disk space short, fatal errors

// The order in which the services were installed and removed ("+timer", "-mouse", ...), for tests and
// for whoever wants to see the start and end of a run.
std::vector<std::string>& ProgramServiceLog();
void LogProgramService(const char* step);

// The steps, each logged: the timer at 60 Hz (a process on the manual clock takes the virtual one),
// the keyboard, and the removal of each service.
void StartTimer();
void StopTimer();
void InstallKeyboard();
void RemoveKeyboard();
void RemoveMouse();
void StopSound();

// Removes the running services for a fatal exit (in a serial game the interrupt priorities first, then
// the video mode, the keyboard, the mouse, sound and the timer); the caller then ends the program.
void ShutDown();
// Prints the text and a line end, waits for a key, shuts down, prints the text again and ends the
// program with exit code 1.
[[noreturn]] void ExitWithMessage(const char* text);
// Prints the text and a line end and ends the program with exit code 1, without any shutdown.
[[noreturn]] void AbortWithMessage(const char* text);
