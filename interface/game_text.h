#pragma once

#include <cstdint>
#include <span>

// The game's strings file, loaded once at start-up, and its texts by number.

// Makes `table` (the whole strings file, owned by the caller for the rest of the run) the game's
// strings table; an empty span removes it.
void SetGameStrings(std::span<const uint8_t> table);

// Text number n of the game's strings table; null before a table is set or for a negative number, the
// empty text for a number the table does not hold.
const char* GameText(int32_t n);
