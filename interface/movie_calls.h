#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_build.h"
#include "media/movie_player.h"

// The game's side of the movies and of the data disc. PlayMovie plays one movie full screen through
// the movie player, reading it through the game's files (loose files and MIX archives) and keeping the
// background work going while it plays; Esc may break it off. RequireDisc makes sure the data disc the
// game needs is in the CD-ROM drive, asking the player for it when it is not.

// The prompt for a missing disc (DiscPrompt below).
using DiscPromptCall = int32_t (*)(const char* text);

// What the game's movies keep for the whole run.
struct GameMovieState {
    // The configuration every movie of the game is opened with; ConfigureMoviePlayer fills it.
    MovieConfig config{};
    // 1: Esc breaks a movie off (the start-up's intro request clears it, the options menu sets it).
    int32_t escape_allowed = 1;
    // Set by the frame callback when Esc broke the movie off; PlayMovie reads and clears it.
    int32_t aborted = 0;
    // The screen is already dark and cleared: the next PlayMovie skips its fade. Every PlayMovie
    // clears it.
    int32_t screen_ready = 0;
    // The index in DiscLabels of the disc last found, -1 before the first.
    int32_t disc_index = -1;
    // The prompt for a missing disc; null for the game's own.
    DiscPromptCall disc_prompt = nullptr;
};
extern GameMovieState GameMovies;

// The fields of GameMovies by their own names.
extern MovieConfig& GameMovieConfig;
extern int32_t& MovieEscapeAllowed;
extern int32_t& MovieAborted;
extern int32_t& MovieScreenReady;
extern int32_t& CurrentDiscIndex;

// The volume labels of the data discs: the first faction's, the second faction's, the expansion disc.
constexpr int kDiscCount = 3;
constexpr std::array<const char*, kDiscCount> DiscLabels = {"KEL", "ZUR", "VELMOR"};

// The theme a movie starts with: a theme number, or kMovieNoTheme to fade the music out.
constexpr int32_t kMovieNoTheme = -1;
enum class ClearAfterMovie : bool { kNo = false, kYes = true };
// What the screen is like before a movie: as the game left it (the movie fades it to black and
// clears it unless MovieScreenReady says it is ready), or dark and cleared already by the caller.
enum class MovieScreen : bool { kAsLeft = false, kReady = true };

// Plays "NAME.VQA". Nothing in a multiplayer game or for a null name; a movie that cannot be opened
// plays nothing and reports nothing. Breaking the movie off with Esc clears the screen afterwards too.
// A screen made ready for a movie that does not play stays ready for the next one.
void PlayMovie(const char* name, int32_t theme, ClearAfterMovie clear = ClearAfterMovie::kYes,
               MovieScreen screen = MovieScreen::kAsLeft);

// True when "NAME.VQA" is a loose file or in a registered archive (a quiet probe: no disc is asked for).
bool MovieAvailable(const char* name);

// Fills GameMovieConfig from the player's defaults and the game's settings.
void ConfigureMoviePlayer();

// A movie handle on the file `name` (used as it stands, extension included) with the game's file
// callback, opened with GameMovieConfig; null when it cannot be made or opened. The caller plays it
// with PlayOpenMovie and ends it with CloseOpenMovie.
MovieHandle* OpenMovie(const char* name);
// Plays a movie OpenMovie opened, to its end or until the frame callback stops it.
void PlayOpenMovie(MovieHandle* handle);
// Closes and frees a movie OpenMovie opened; null does nothing.
void CloseOpenMovie(MovieHandle* handle);

// The file callback of every movie handle of the game: the handle's first field holds its GameFile.
// 0 success, 1 failure.
int32_t MovieFileCallback(MovieHandle* handle, int32_t operation, void* buffer, int32_t size);
// The frame callback: keeps the background work going; Esc stops the movie while that is allowed.
// 0 go on, 1 stop.
int32_t MovieKeyCallback(uint8_t* image, int32_t frame);

// The movies the game asked the player to open, oldest first, so that the scenario runner and the
// tests can see what played: the name as opened, the configuration, whether it opened, and how it
// played. The log keeps the last kPlayedMovieLogSize.
struct PlayedMovie {
    char name[32];
    MovieConfig config;
    bool opened;
    bool playing;        // the player is playing it now
    int32_t frames;      // calls of the frame callback while it played
    int32_t last_frame;  // the frame the player reported last, -1 before the first
    bool broken_off;     // Esc stopped it
};
constexpr size_t kPlayedMovieLogSize = 64;
const std::vector<PlayedMovie>& PlayedMovies();
void ClearPlayedMovies();

// The disc a request names: none needed, any data disc, or the index of a disc in DiscLabels.
constexpr int32_t kNoDiscNeeded = -2;
constexpr int32_t kAnyDataDisc = -1;
constexpr int32_t kExpansionDisc = 2;

// What the disc request looks for, which changed between builds.
struct DiscRules {
    // The discs of DiscLabels there are: the expansion disc came after the first two.
    int32_t disc_count;
    // The file every data disc holds in its root, given the drive letter.
    const char* probe_format;
    // A request for the expansion disc takes any data disc while SC-001.MIX is absent.
    bool expansion_takes_any_disc;
};
DiscRules DiscRulesOf(GameVersion build);

// 1 when the disc is in the drive (or none is needed), after asking the player for it as often as it
// takes; 0 when the player refused, there is no CD-ROM drive or the disc number is unknown to the
// build. A disc other than the one last found has its archives MOVIES.MIX, GENERAL.MIX and SCORES.MIX
// registered anew. The music stopped for the prompt starts again afterwards.
int RequireDisc(int32_t disc);
int RequireDisc(int32_t disc, GameVersion build);

// The prompt for a missing disc, given its text: 0 try again, 1 give up. Null (the game's own) shows
// the message box with Retry and Cancel; tests put a fake here that changes the disc.
inline DiscPromptCall& DiscPrompt = GameMovies.disc_prompt;
