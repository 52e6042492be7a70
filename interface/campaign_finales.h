#pragma once

#include <cstdint>

// The finales of the two campaigns, played when the last mission of a campaign is won, and the
// trailers, which the main menu plays too.

// The trailer sequence: the ATTRACT2 picture and the TRAILER movie when it is there, then the same
// picture and the QZ2TEASE movie.
void PlayTrailers();

// The first faction's finale: its movie, the score screen, its closing movie and the trailers. The
// temple-struck flag chooses the movies' second variant.
void PlayKelEnding();

// The second faction's finale: the score screen, its movie, then a picture of four targets on which
// the player picks one (after the leader's speech), the closing movie of that choice and the trailers.
void PlayZurEnding();

// The choice a click on the target picture makes: 1 top right, 2 top left, 3 bottom left, 4 bottom
// right; 0 for a click in the top or bottom band, which chooses nothing.
int32_t ZurEndingChoiceAt(int32_t x, int32_t y);
