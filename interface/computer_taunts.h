#pragma once

// Rearranges the words of a chat line in place, in an order drawn from the table generator: a run of
// "!", "." and "?" at the end stays at the end, runs of blanks become single blanks. At most 40 words
// are moved; words past them are dropped.
void ShuffleWords(char* text);

// Queues the surrender of this machine's side (a DESTRUCT event); false, and nothing queued, when the
// outgoing list is full.
bool QueueSurrender();

// Asks whether the player really surrenders while the game runs on behind the box: true for yes (Enter
// or the first button), false for no (Esc or the second button) and when the game ends meanwhile.
bool SurrenderDialog();
