#include "interface/movie_calls.h"

MovieConfig GameMovieConfig{};
int32_t MovieEscapeAllowed = 1;
int32_t MovieAborted = 0;
int32_t MovieScreenReady = 0;
int32_t CurrentDiscIndex = -1;

MoviePlayerCalls MoviePlayer = {MovieCreate, MovieDestroy, MovieSetIoHandler,
                                MovieOpen,   MoviePlay,    MovieClose};

void RestoreMoviePlayer() {
    MoviePlayer = {MovieCreate, MovieDestroy, MovieSetIoHandler, MovieOpen, MoviePlay, MovieClose};
}

void PlayMovie(const char*, int32_t, ClearAfterMovie) {}
void ConfigureMoviePlayer() { MovieDefaultConfig(&GameMovieConfig); }
MovieHandle* OpenMovie(const char*) { return nullptr; }
int32_t MovieFileCallback(MovieHandle*, int32_t, void*, int32_t) { return 1; }
int32_t MovieKeyCallback(uint8_t*, int32_t) { return 0; }
int RequireDisc(int32_t disc) { return disc == kNoDiscNeeded ? 1 : 0; }
