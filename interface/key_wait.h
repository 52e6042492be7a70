#pragma once

#include <cstdint>

// The waits for the player's key outside the game screens' own loops.

// True when no key or click can come any more: a headless run whose input script has ended (or that
// has none) and nothing waiting in the key queue.
bool NoInputCanCome();

// Waits for a key press; returns at once when no input can come any more (a headless run whose input
// script has ended, or none). The ASCII value of the key, 0 for none.
int32_t WaitForAnyKey();
