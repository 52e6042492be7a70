#pragma once

#include <cstdint>

// Rearranges the words of a chat line in place, in an order drawn from `pick` (a value from a to b,
// both included; the table generator unless given): a run of "!", "." and "?" at the end stays at the
// end, runs of blanks become single blanks. At most 40 words are moved; words past them are dropped.
void ShuffleWords(char* text, int (*pick)(int a, int b) = nullptr);

// The taunts' own generator, a value from `low` to `high`: drawn once a frame on every machine alike,
// and by the taunt itself, so that no generator of the game's state is touched by a line whose text
// differs between machines.
int32_t TauntRandom(int32_t low, int32_t high);
void SeedTauntRandom(uint32_t seed);

// A line from the first computer side still in the game: a stock taunt, or now and then the last chat
// line (sometimes with its words shuffled), added to the message list for 600 ticks. Nothing when no
// computer side is left.
void SendComputerTaunt();

// Queues the surrender of this machine's side (a DESTRUCT event); false, and nothing queued, when the
// outgoing list is full.
bool QueueSurrender();

// Asks whether the player really surrenders while the game runs on behind the box: true for yes (Enter
// or the first button), false for no (Esc or the second button) and when the game ends meanwhile.
bool SurrenderDialog();
