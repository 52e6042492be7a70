#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interface/front_end_state.h"

// The player's settings that outlive a game: game speed, edge-scroll rate, the four picture settings,
// the effect and music volumes and five on/off flags. They are read from and written to the [Options]
// section of KORVALD.INI. The picture settings never change how anything is drawn: they recolour
// `BasePalette` into `CurrentPalette` through hue, saturation and value.

// The flag bits.
constexpr uint32_t kOptionAutoScroll = 1u << 0;
constexpr uint32_t kOptionRepeatScore = 1u << 1;
constexpr uint32_t kOptionShuffleScore = 1u << 2;
constexpr uint32_t kOptionDeathAnnounce = 1u << 3;
constexpr uint32_t kOptionFreeScrolling = 1u << 4;

// The settings file's name, opened through the search path.
constexpr const char kSettingsFileName[] = "KORVALD.INI";

class GameOptions {
  public:
    // The size of the packed record a recording's header holds.
    static constexpr int kRecordSize = 18;

    GameOptions();

    // The packed record, little-endian, in field order: game speed (i32), scroll rate (i32),
    // brightness, effect volume, music volume, contrast, color, tint (u8 each), flag bits (u32).
    void WriteRecord(uint8_t* out) const;
    void ReadRecord(const uint8_t* in);

    // Brightness and contrast take the outer scale 0..256 and store 64..192; both recolour the palette
    // and set it on the display, as do color and tint (stored as their low byte).
    void SetBrightness(int32_t value);
    void SetContrast(int32_t value);
    void SetColor(int32_t value);
    void SetTint(int32_t value);
    // The outer scale: (stored - 64) * 2.
    int32_t Brightness() const;
    int32_t Contrast() const;
    int32_t Color() const { return color_; }
    int32_t Tint() const { return tint_; }

    // Clamped to 0..255. With `sample`, a bleep plays at the new level.
    void SetVolume(int32_t value, bool sample);
    // Clamped to 0..255 and passed to the sound system.
    void SetScoreVolume(int32_t value);
    void ApplyScoreVolume() const;
    // Bit 0 of the value sets or clears the flag.
    void SetScoreRepeat(int32_t on);
    void SetScoreShuffle(int32_t on);

    // Re-applies every picture and sound setting at its current value.
    void Apply();
    // Recolours `CurrentPalette` from `BasePalette` without setting the display.
    void RefreshPalette() const;

    // A wait of `delay` frames at the standard speed turned into frames at the current game speed.
    uint32_t SpeedScaledDelay(uint32_t delay) const;
    // A sample volume 0..255 scaled by the effect volume.
    int32_t VolumeScale(int32_t volume) const;

    uint8_t EffectVolume() const { return effect_volume_; }
    uint8_t ScoreVolume() const { return score_volume_; }
    uint32_t Flags() const { return flags; }
    bool IsScoreRepeat() const { return (flags & kOptionRepeatScore) != 0; }
    bool IsScoreShuffle() const { return (flags & kOptionShuffleScore) != 0; }
    bool IsDeathAnnounce() const { return (flags & kOptionDeathAnnounce) != 0; }
    bool IsFreeScrolling() const { return (flags & kOptionFreeScrolling) != 0; }
    bool IsAutoScroll() const { return (flags & kOptionAutoScroll) != 0; }

    // Ticks of the 60 Hz clock per game frame (0 fastest) and the edge-scroll step, as read.
    int32_t game_speed;
    int32_t scroll_rate;
    uint32_t flags;

  private:
    void Recolour() const;

    uint8_t brightness_;
    uint8_t effect_volume_;
    uint8_t score_volume_;
    uint8_t contrast_;
    uint8_t color_;
    uint8_t tint_;
};

// The one set of options of the program.
extern GameOptions Options;

// The game speed in ticks of the 60 Hz clock per frame (4: 15 frames a second), and the options' game
// speed under the name the frame uses.
constexpr int32_t kDefaultGameSpeed = 4;
inline int32_t& GameSpeed = Options.game_speed;

// [Options] SlowPalette (1 unless the file says otherwise), read by the start-up.
inline int32_t& SlowPaletteFlag = TheFrontEndRun.slow_palette;

// Recolours `source` into `target` (256 x 3 six-bit components): for entries 0 to 254 the value is
// scaled by brightness and spread around 128 by contrast, the saturation scaled by color and the hue
// scaled by tint, each a factor in 1/128; entry 255 is copied as it is. Nothing for a null palette.
void AdjustPalette(const uint8_t* source, uint8_t* target, uint8_t brightness, uint8_t color, uint8_t tint,
                   uint8_t contrast);

// The settings file whole, ended by a zero byte and followed by `room` spare zero bytes for stores.
// A file that holds a zero byte is read as far as the profile reader reads, up to that byte, and is
// never written (what follows the byte would be lost); standard error says so once.
enum class SettingsRead {
    Whole,     // the file was read whole
    Missing,   // there is no settings file; `text` is an empty text
    Short,     // the file could not be read to its end; `text` is an empty text
    ZeroByte,  // the file holds a zero byte: `text` is the file, read as far as that byte
};
SettingsRead ReadSettingsText(std::vector<char>& text, size_t room);
// Whether a read's text holds settings to take, and whether the file may be written (replaced whole
// with the text and the stores made in it; a missing file is made).
bool SettingsReadable(SettingsRead read);
bool SettingsWritable(SettingsRead read);

// Fills the options from [Options] of KORVALD.INI (a file missing or not readable whole changes
// nothing), sets the palette through the picture settings, the slow-palette flag, the six-player
// allowance of network games (SetSixPlayers) and the special options of the hidden keys.
void LoadOptions();
// Stores the thirteen [Options] keys into KORVALD.INI, keeping every other line and section as it
// is. The file is replaced through a temporary file; false, with the file untouched, when the old file
// could not be read whole or the write failed.
bool SaveOptions();
