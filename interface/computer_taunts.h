#pragma once

// Rearranges the words of a chat line in place, in an order drawn from the table generator: a run of
// "!", "." and "?" at the end stays at the end, runs of blanks become single blanks. At most 40 words
// are moved; words past them are dropped.
void ShuffleWords(char* text);
