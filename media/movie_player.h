#pragma once

#include <cstdint>

#include "media/movie_handle.h"

// The movie player. A movie is an IFF file of form type WVQA: vector-quantised 8-bit frames (a
// codebook of 4 × 2 pixel blocks and, per frame, one codebook index a block), palettes, interleaved
// audio and optional caption tracks. The caller gives a file callback and a configuration, opens a
// movie, calls MoviePlay until it reports the end, and closes it. The file's layout, the
// configuration and the handle are in media/movie_handle.h.

// The movie's header from the bytes of its VQHD chunk.
MovieHeader ParseMovieHeader(const uint8_t* bytes);

MovieHandle* MovieCreate();
void MovieDestroy(MovieHandle* handle);
void MovieSetIoHandler(MovieHandle* handle, MovieIoCallback io);
void MovieDefaultConfig(MovieConfig* config);

// Opens a movie with a configuration (null: the defaults): 0 or one of the error results. Every
// failure closes what was opened; the handle can be used again.
int32_t MovieOpen(MovieHandle* handle, const char* name, const MovieConfig* config);
// Plays: mode 0 to the end, 1 one step, 2 pause (-13), 3 stop (-1). 0 or a result of the table.
int32_t MoviePlay(MovieHandle* handle, int32_t mode);
// Stops the clock and audio, frees everything and closes the file; the handle keeps its callback.
void MovieClose(MovieHandle* handle);

void MovieGetInfo(const MovieHandle* handle, MovieInfo* info);
void MovieGetStats(const MovieHandle* handle, MovieStats* stats);
