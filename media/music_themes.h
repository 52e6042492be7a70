#pragma once

#include <array>
#include <cstdint>

#include "core/game_build.h"

// The music: themes streamed from AUD files, one at a time. The theme player fades the playing theme
// out when another is asked for and, when a theme ends, picks the next one by itself: the same again,
// a random one or the following one, as the options say.

// A theme number, 255 none (-1 as a signed byte: one value), 254 the next theme by choice.
using ThemeId = uint8_t;
constexpr ThemeId kNoTheme = 255;
constexpr ThemeId kNextTheme = 254;

constexpr int kThemeRows = 37;

struct ThemeInfo {
    const char* name;
    int32_t titleText;
    int32_t firstScenario;
    int32_t length;  // seconds
    bool inRotation;
    bool variant;
    bool repeat;
};

// Themes streamed from disk or an archive, played on one tracker.
class ThemePlayer {
  public:
    explicit ThemePlayer(GameVersion version = GameBuild::Version());

    void QueueTheme(ThemeId theme);
    // Every background pass: starts what is queued and keeps the stream fed.
    void ThemeService();
    // Starts a theme at once; the stream's tracker or -1.
    int PlayTheme(ThemeId theme);
    void StopTheme();
    bool ThemePlaying() const;
    int8_t CurrentTheme() const { return static_cast<int8_t>(current_); }
    ThemeId QueuedTheme() const { return queued_; }
    int ThemeTracker() const { return tracker_; }
    int ThemeCount() const;

    // The theme that follows `theme`, or 255 when none may be chosen.
    ThemeId NextTheme(ThemeId theme) const;
    bool ThemeAvailable(ThemeId theme) const;
    // The file to play, in a buffer that the next call overwrites.
    const char* ThemeFileName(ThemeId theme) const;
    const char* ThemeTitle(ThemeId theme) const;
    int32_t ThemeLength(ThemeId theme) const;
    // The theme of a scenario's theme text: a name (any case), else a title containing it; -1 none.
    int ThemeFromName(const char* text) const;
    // Marks the themes whose files are missing unavailable (the builds that keep the flag).
    void ScanThemeFiles();

    // The row of a theme in this build, null for a number past the table.
    const ThemeInfo* Row(ThemeId theme) const;
    // The highest theme number the shuffle draws.
    ThemeId ShuffleLimit() const;

  private:
    bool MusicAllowed() const;
    bool IsTheme(ThemeId theme) const { return theme < ThemeCount(); }
    ThemeId RotationLast() const;

    GameVersion version_;
    int tracker_ = -1;
    ThemeId current_ = kNoTheme;
    ThemeId queued_ = kNoTheme;
    std::array<bool, kThemeRows> available_;
};

extern ThemePlayer TheThemePlayer;
