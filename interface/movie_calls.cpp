#include "interface/movie_calls.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/dos_file.h"
#include "core/font.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/search_path.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/key_wait.h"
#include "interface/message_box.h"
#include "interface/program_messages.h"
#include "interface/run_files.h"
#include "media/music_themes.h"
#include "media/sound_system.h"
#include "platform/disc.h"
#include "platform/dos_files.h"
#include "world/game_session.h"

GameMovieState GameMovies;
MovieConfig& GameMovieConfig = GameMovies.config;
int32_t& MovieEscapeAllowed = GameMovies.escape_allowed;
int32_t& MovieAborted = GameMovies.aborted;
int32_t& MovieScreenReady = GameMovies.screen_ready;
int32_t& CurrentDiscIndex = GameMovies.disc_index;

namespace {

constexpr int32_t kFadeTicks = 15;
constexpr int32_t kMovieBufferWidth = 320;
constexpr int32_t kMovieBufferHeight = 200;
constexpr int32_t kMovieAudioBlockSize = 8192;
constexpr int32_t kMovieAudioRate = 22050;
constexpr int32_t kMovieVolume = 255;
// The game owns the sound driver, and both caption tracks are shown.
constexpr uint32_t kGameMovieOptions = kMovieCallerDriver | kMovieShowCaptions | kMovieShowTexts;

// The texts of the disc prompt and its buttons.
constexpr int32_t kTextInsertAnyDisc = 687;
constexpr int32_t kTextInsertDisc = 688;
constexpr int32_t kTextInsertExpansionDisc = 718;
constexpr int32_t kTextRetry = 37;
constexpr int32_t kTextCancel = 27;

bool MovieSoundWanted() { return NoDigitalSoundFlag == 0 && SoundDriverHandle() != -1; }

void ClearScreen() { DrawRoutineTable.clear(ScreenSurface, 0); }

// Sets a palette of all 1s on the display and leaves BlackPalette black again: the display then
// looks black and the palette shadow holds 1s, so that the next palette set after the movie (which
// wrote the colour registers itself) reaches every register.
void SetOnesPalette() {
    std::memset(BlackPalette, 1, kPaletteBytes);
    SetDisplayPalette(BlackPalette);
    std::memset(BlackPalette, 0, kPaletteBytes);
}

GameFile*& MovieFileOf(MovieHandle* handle) { return reinterpret_cast<GameFile*&>(handle->fileObject); }

void ReleaseMovieFile(MovieHandle* handle) {
    GameFile*& file = MovieFileOf(handle);
    delete file;
    file = nullptr;
}

constexpr size_t kNoRecord = SIZE_MAX;
struct OpenRecord {
    const MovieHandle* handle;
    size_t index;
};
// The log of the movies opened, the records of the handles open now, and the record of the movie
// playing now (kNoRecord none); ClearPlayedMovies starts it afresh.
struct PlayedMovieLog {
    std::vector<PlayedMovie> played;
    std::vector<OpenRecord> open;
    size_t playing = kNoRecord;
};
PlayedMovieLog MovieLog;

size_t RecordOf(const MovieHandle* handle) {
    for (const OpenRecord& open : MovieLog.open) {
        if (open.handle == handle) return open.index;
    }
    return kNoRecord;
}

void ForgetHandle(const MovieHandle* handle) {
    for (size_t i = 0; i < MovieLog.open.size(); ++i) {
        if (MovieLog.open[i].handle == handle) {
            MovieLog.open.erase(MovieLog.open.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// A full log drops its oldest record; the records of open handles move up with the rest, and a
// handle whose record went is no longer noted.
void DropOldestRecord() {
    MovieLog.played.erase(MovieLog.played.begin());
    for (size_t i = MovieLog.open.size(); i-- > 0;) {
        if (MovieLog.open[i].index == 0) {
            MovieLog.open.erase(MovieLog.open.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            --MovieLog.open[i].index;
        }
    }
    if (MovieLog.playing != kNoRecord)
        MovieLog.playing = MovieLog.playing == 0 ? kNoRecord : MovieLog.playing - 1;
}

// Opens `name` on a handle made with the game's file callback, with GameMovieConfig, and notes it.
int32_t OpenAndNote(MovieHandle* handle, const char* name) {
    const int32_t result = MovieOpen(handle, name, &GameMovieConfig);
    if (MovieLog.played.size() >= kPlayedMovieLogSize) DropOldestRecord();
    PlayedMovie record{};
    std::snprintf(record.name, sizeof record.name, "%s", name);
    record.config = GameMovieConfig;
    record.opened = result == kMovieOk;
    record.last_frame = -1;
    MovieLog.played.push_back(record);
    if (record.opened) MovieLog.open.push_back({handle, MovieLog.played.size() - 1});
    return result;
}

}  // namespace

const std::vector<PlayedMovie>& PlayedMovies() { return MovieLog.played; }

void ClearPlayedMovies() { MovieLog = PlayedMovieLog{}; }

void PlayOpenMovie(MovieHandle* handle) {
    const size_t record = RecordOf(handle);
    MovieLog.playing = record;
    if (record != kNoRecord) MovieLog.played[record].playing = true;
    MoviePlay(handle, kMoviePlayAll);
    if (MovieLog.playing != kNoRecord) MovieLog.played[MovieLog.playing].playing = false;
    MovieLog.playing = kNoRecord;
}

void CloseOpenMovie(MovieHandle* handle) {
    if (handle == nullptr) return;
    MovieClose(handle);
    ForgetHandle(handle);
    MovieDestroy(handle);
}

void ConfigureMoviePlayer() {
    MovieDefaultConfig(&GameMovieConfig);
    GameMovieConfig.frameCallback = MovieKeyCallback;
    GameMovieConfig.bufferWidth = kMovieBufferWidth;
    GameMovieConfig.bufferHeight = kMovieBufferHeight;
    GameMovieConfig.videoMode = kMovieVideoMode13;
    GameMovieConfig.retraceSense = RetraceSense;
    GameMovieConfig.optionFlags |= kGameMovieOptions;
    if (SlowPaletteFlag != 0) GameMovieConfig.optionFlags |= kMovieSlowPalette;
    GameMovieConfig.cardId = static_cast<int32_t>(SoundCardId);
    GameMovieConfig.audioBlockSize = kMovieAudioBlockSize;
    GameMovieConfig.driverHandle = SoundDriverHandle();
    GameMovieConfig.volume = kMovieVolume;
    GameMovieConfig.audioRate = kMovieAudioRate;
    if (MovieSoundWanted()) GameMovieConfig.optionFlags |= kMovieSound;
}

int32_t MovieFileCallback(MovieHandle* handle, int32_t operation, void* buffer, int32_t size) {
    GameFile*& file = MovieFileOf(handle);
    switch (operation) {
        case kMovieFileOpen: {
            ReleaseMovieFile(handle);
            file = new GameFile(static_cast<const char*>(buffer));
            if (file->IsAvailable() && file->Open(FileRights::Read)) return 0;
            ReleaseMovieFile(handle);
            return 1;
        }
        case kMovieFileClose:
            if (file != nullptr) file->Close();
            ReleaseMovieFile(handle);
            return 0;
        case kMovieFileRead:
            // The whole count is passed on: a chunk of 64 KiB or more is read whole, never cut.
            if (file == nullptr || size < 0) return 1;
            return file->Read(buffer, size) < size ? 1 : 0;
        case kMovieFileSkip:
            if (file == nullptr) return 1;
            return file->Seek(size, 1) == -1 ? 1 : 0;
        case 6: return 1;
        default: return 0;
    }
}

int32_t MovieKeyCallback(uint8_t*, int32_t frame) {
    if (MovieLog.playing != kNoRecord) {
        ++MovieLog.played[MovieLog.playing].frames;
        MovieLog.played[MovieLog.playing].last_frame = frame;
    }
    BackgroundCallback();
    if (MovieEscapeAllowed != 0 && KeyPeek() != 0) {
        const uint16_t key = KeyGet();
        KeyQueueClear();
        if ((key & 0xFF) == kKeyEscape && (key & kKeyRelease) == 0) {
            MovieAborted = 1;
            if (MovieLog.playing != kNoRecord) MovieLog.played[MovieLog.playing].broken_off = true;
            return 1;
        }
    }
    return 0;
}

void PlayMovie(const char* name, int32_t theme, ClearAfterMovie clear, MovieScreen screen) {
    if (screen == MovieScreen::kReady) MovieScreenReady = 1;
    if (IsMultiplayer() || name == nullptr) return;
    char path[32];
    std::snprintf(path, sizeof path, "%s.VQA", name);
    ConfigureMoviePlayer();
    MouseHide();
    TheThemePlayer.QueueTheme(static_cast<ThemeId>(static_cast<uint8_t>(theme)));
    if (MovieScreenReady == 0) {
        FadeToPalette(BlackPalette, kFadeTicks, BackgroundCallback);
        ClearScreen();
        SetOnesPalette();
    }
    MovieScreenReady = 0;
    KeyQueueClear();
    if (MovieSoundWanted()) {
        GameMovieConfig.optionFlags |= kMovieSound;
    } else {
        GameMovieConfig.optionFlags &= ~kMovieSound;
    }

    if (MovieHandle* const handle = MovieCreate(); handle != nullptr) {
        MovieSetIoHandler(handle, MovieFileCallback);
        if (OpenAndNote(handle, path) == kMovieOk) {
            MovieAborted = 0;
            PlayOpenMovie(handle);
            MovieClose(handle);
            ForgetHandle(handle);
            if (MovieAborted != 0) {
                clear = ClearAfterMovie::kYes;
                ClearScreen();
                MovieAborted = 0;
            }
        }
        MovieDestroy(handle);
        if (clear == ClearAfterMovie::kYes) {
            ClearScreen();
            SetOnesPalette();
            SetDisplayPalette(BlackPalette);
        }
    }
    MouseShow();
}

bool MovieAvailable(const char* name) {
    if (name == nullptr) return false;
    char path[32];
    std::snprintf(path, sizeof path, "%s.VQA", name);
    GameFile file(path);
    return file.IsAvailable();
}

MovieHandle* OpenMovie(const char* name) {
    MovieHandle* const handle = MovieCreate();
    if (handle == nullptr) return nullptr;
    MovieSetIoHandler(handle, MovieFileCallback);
    if (OpenAndNote(handle, name) != kMovieOk) {
        MovieDestroy(handle);
        return nullptr;
    }
    return handle;
}

// ---- The data disc ----

namespace {

// The prompt as the game shows it: the message box, Retry or Cancel. Nobody can answer it when no
// input can come any more, so that counts as Cancel rather than asking for ever.
int32_t ShowDiscPrompt(const char* text) {
    if (NoInputCanCome()) return 1;
    int32_t caption = 0;
    return MessageBoxTextIds(caption, text, kTextRetry, kTextCancel, 0, SaveScreen::kYes);
}

bool LabelIs(const std::string& label, const char* wanted) {
    if (label.size() != std::strlen(wanted)) return false;
    for (size_t i = 0; i < label.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(label[i])) != wanted[i]) return false;
    }
    return true;
}

// The disc in the drive when it is the one asked for (any data disc for -1): its index, or -1 when
// the drive holds no such disc.
int32_t DiscInDrive(int drive, int32_t wanted, const DiscRules& rules) {
    std::string label;
    if (!platform::DiscVolumeLabel(drive, label)) return -1;
    char probe[24];
    std::snprintf(probe, sizeof probe, rules.probe_format, 'A' + drive);
    platform::DosError error{};
    const int handle = platform::DosOpen(probe, platform::DosOpenMode::Read, error);
    if (handle < 0) return -1;
    platform::DosClose(handle, error);
    if (wanted == kAnyDataDisc) {
        for (int32_t i = 0; i < rules.disc_count; ++i) {
            if (LabelIs(label, DiscLabels[static_cast<size_t>(i)])) return i;
        }
        return -1;
    }
    return LabelIs(label, DiscLabels[static_cast<size_t>(wanted)]) ? wanted : -1;
}

void PromptText(int32_t disc, char* out, size_t size) {
    if (disc == kAnyDataDisc) {
        std::snprintf(out, size, "%s", GameText(kTextInsertAnyDisc));
    } else if (disc == kExpansionDisc) {
        std::snprintf(out, size, "%s", GameText(kTextInsertExpansionDisc));
    } else {
        std::snprintf(out, size, GameText(kTextInsertDisc), disc + 1, DiscLabels[static_cast<size_t>(disc)]);
    }
}

// What the prompt changes and puts back: the drawing surface, the font, the palette on the display
// and the text colour map.
struct PromptDisplay {
    PixelView* surface = nullptr;
    const uint8_t* font = nullptr;
    Palette palette{};
    uint8_t colours[kFontColorMapSize]{};
    uint32_t hide_count = 0;
};

}  // namespace

DiscRules DiscRulesOf(GameVersion build) {
    // The builds before 1.20 knew no expansion disc; the builds up to 1.20 told a data disc by its
    // movies archive and asked for the expansion disc itself even without the expansion's archive.
    const bool knows_expansion = static_cast<int>(build) >= static_cast<int>(GameVersion::V120);
    const bool newest = static_cast<int>(build) >= static_cast<int>(GameVersion::V122);
    return {.disc_count = knows_expansion ? kDiscCount : 2,
            .probe_format = newest ? "%c:\\temperat.mix" : "%c:movies.mix",
            .expansion_takes_any_disc = newest};
}

int RequireDisc(int32_t disc) { return RequireDisc(disc, GameBuild::Version()); }

int RequireDisc(int32_t disc, GameVersion build) {
    const DiscRules rules = DiscRulesOf(build);
    if (disc == kNoDiscNeeded) return 1;
    if (disc == kExpansionDisc && rules.expansion_takes_any_disc) {
        DosFile expansion_archive("SC-001.MIX");
        if (!expansion_archive.IsAvailable()) disc = kAnyDataDisc;
    }
    const int drive = FirstCdDrive();
    if (drive == 0) return 0;
    if (disc < kAnyDataDisc || disc >= rules.disc_count) return 0;

    uint8_t noted_theme = kNoTheme;
    bool theme_noted = false;
    int32_t found = DiscInDrive(drive, disc, rules);
    while (found < 0) {
        char text[kMessageBufferSize];
        PromptText(disc, text, sizeof text);
        PromptDisplay saved;
        saved.surface = SelectDrawSurface(&ScreenSurface);
        if (!theme_noted) {
            theme_noted = true;
            noted_theme = static_cast<uint8_t>(TheThemePlayer.CurrentTheme());
            TheThemePlayer.StopTheme();
        }
        saved.hide_count = MouseHideCount();
        saved.font = CurrentFont;
        std::memcpy(saved.palette, PaletteShadow, kPaletteBytes);
        std::memcpy(saved.colours, FontColorMap(), kFontColorMapSize);
        if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
        KeyQueueClear();
        while (MouseHideCount() > 0) MouseShow();

        const int32_t answer = DiscPrompt != nullptr ? DiscPrompt(text) : ShowDiscPrompt(text);
        if (answer == 1) {
            RestoreDrawSurface(saved.surface);
            MouseHide();
            return 0;
        }
        for (uint32_t i = 0; i < saved.hide_count; ++i) MouseHide();
        SetDisplayPalette(saved.palette);
        FontSelect(saved.font);
        std::memcpy(FontColorMap(), saved.colours, kFontColorMapSize);
        RestoreDrawSurface(saved.surface);
        found = DiscInDrive(drive, disc, rules);
    }

    if (found != CurrentDiscIndex) {
        CurrentDiscIndex = found;
        RegisterDiscArchivesAgain();
        TheThemePlayer.ScanThemeFiles();
    }
    if (theme_noted && noted_theme != kNoTheme) TheThemePlayer.QueueTheme(noted_theme);
    return 1;
}
