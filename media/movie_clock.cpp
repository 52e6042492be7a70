#include <atomic>

#include "media/movie_stream.h"
#include "platform/timer_service.h"

// The movie clock counts 1/60 s from one of three sources: the play position of the movie's audio,
// the player's own 60 Hz tick, or the system time. One set of this state serves every movie.

namespace {

struct MovieClockState {
    std::atomic<uint32_t> tick_count{0};  // the player's own 60 Hz tick
    int timer_users = 0;
    int timer_handle = 0;
    // The source the clock reads and what it adds to it, as the last MovieClockSet chose.
    int32_t method = kMovieClockSystem;
    int32_t offset = 0;
};
MovieClockState Clock;

int32_t SystemTime60() { return static_cast<int32_t>(platform::ClockTime() / 1'000'000 * 60 / 1000); }

bool AudioPlays(const MovieHandle* h) { return h->stream && (h->stream->audioFlags & kMovieAudioPlaying); }

int32_t SourceTime(MovieHandle* h, int32_t method) {
    switch (method) {
        case kMovieClockAudio: return MovieAudioPosition(h);
        case kMovieClockTicks: return static_cast<int32_t>(Clock.tick_count.load());
        default: return SystemTime60();
    }
}

}  // namespace

void MovieTimerTick() { Clock.tick_count.fetch_add(1); }

uint32_t MovieTickCount() { return Clock.tick_count.load(); }

int32_t MovieTimerOpen(MovieHandle* h, bool callerOwnsTimer) {
    if (callerOwnsTimer) return 0;
    if (Clock.timer_users == 0) {
        Clock.timer_handle = platform::RegisterTimerRoutine(MovieTimerTick, 60);
        if (Clock.timer_handle <= 0) return -1;
    }
    ++Clock.timer_users;
    if (h && h->stream) h->stream->timerOpen = true;
    return 0;
}

void MovieTimerClose(MovieHandle* h) {
    if (h && h->stream) {
        if (!h->stream->timerOpen) return;
        h->stream->timerOpen = false;
    }
    if (Clock.timer_users == 0) return;
    if (--Clock.timer_users == 0) {
        platform::UnregisterTimerRoutine(Clock.timer_handle);
        Clock.timer_handle = 0;
    }
}

void MovieClockSet(MovieHandle* h, int32_t time, int32_t method) {
    if (method == kMovieClockBest) {
        method = AudioPlays(h)           ? kMovieClockAudio
                 : Clock.timer_users > 0 ? kMovieClockTicks
                                         : kMovieClockSystem;
    }
    if (method == kMovieClockAudio && !AudioPlays(h)) method = kMovieClockTicks;
    if (method == kMovieClockTicks && Clock.timer_users == 0) method = kMovieClockSystem;
    Clock.method = method;
    Clock.offset = time - SourceTime(h, method);
}

int32_t MovieClockRead(MovieHandle* h) { return SourceTime(h, Clock.method) + Clock.offset; }

int32_t MovieClockMethod() { return Clock.method; }

void MovieIdle() { platform::IdleWait(); }
