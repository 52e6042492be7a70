/*
 * Holds the player's settings in one global object and carries them between it, a fixed binary
 * record and the [Options] section of the settings file. Setters store a value and pass it on at
 * once, to the palette or the music volume, so loading the file also changes what is seen and
 * heard. Brightness and contrast have two scales: the file and the sliders use the outer one, the
 * object and the record the inner one. The displayed palette is calculated from the base palette
 * each time, so repeated changes do not add up. How completely the file could be read decides
 * whether it may be used and whether it may be written.
 */
#include "interface/game_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/dos_file.h"
#include "core/game_build.h"
#include "core/ini_profile.h"
#include "core/palette.h"
#include "core/special_options.h"
#include "interface/command_line.h"
#include "interface/multiplayer_state.h"
#include "interface/run_files.h"
#include "media/sound_effects.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"
#include "platform/dos_files.h"
#include "world/game_state.h"

GameOptions Options;

namespace {

constexpr const char kSection[] = "Options";
constexpr int kBleepEffect = 103;
constexpr int32_t kNeutral = 128;
// One profile line for each of the 13 values in the table of SaveOptions; a value added there
// needs this count raised.
constexpr size_t kStoreRoom = 13 * kProfileLineCapacity;

// Frames at game speeds 0 to 7 for waits of 1 to 4 frames at the standard speed.
constexpr uint8_t kShortDelays[4][8] = {
    {2, 2, 1, 1, 1, 1, 1, 1},
    {3, 3, 3, 2, 2, 2, 1, 1},
    {5, 4, 4, 3, 3, 2, 2, 1},
    {7, 6, 5, 4, 4, 4, 3, 2},
};

// The hidden keys of [Options]: a value whose argument digest matches the key's own turns its special
// option on (or, for "Combat", off).
struct HiddenKey {
    const char* key;
    // Compared with HashArgument of the key's value in the file; the options change only when the
    // two are equal.
    uint32_t digest;
    uint32_t set_bits;
    uint32_t clear_bits;
    // Set for the one key that works through SetSixPlayers instead of a special option bit.
    bool six_players;
};
constexpr HiddenKey kHiddenKeys[] = {
    {"TrueNames", 0xD8223EADu, kSpecialTrueNames, 0, false},
    {"Players", 0x29E3B046u, 0, 0, true},
    {"Rotation", 0x7E5ED5C1u, kSpecialShortTurns, 0, false},
    {"Helipad", 0x520BE313u, kSpecialHelipadOwnCost, 0, false},
    {"MCV", 0xD78E1A0Eu, kSpecialMcvRedeploy, 0, false},
    {"Bibs", 0xBA4E1BF7u, kSpecialNoBibs, 0, false},
    {"TreeTarget", 0x849AE4EDu, kSpecialTreeTarget, 0, false},
    {"Combat", 0xDDBEF1FEu, 0, kSpecialFireOnTheMove, false},
    {"CombatIQ", 0xDBF2A63Bu, kSpecialEverySideHitsBack | kSpecialEveryoneScatters, 0, false},
    {"Overrun", 0x9AC7F0F8u, kSpecialNoOverlays, 0, false},
    {"Sounds", 0xA6FDFCE1u, kSpecialChildSounds, 0, false},
    {"Scrolling", 0x889298D3u, kSpecialTabBarEdge, 0, false},
};
// Only the builds before 1.22 know the alternative music files.
constexpr HiddenKey kScoresKey = {"Scores", 0xC01CD72Fu, kSpecialVariantScores, 0, false};

// Squeezes 0..255 into 64..192, so neither end of a slider goes below half or above one and a half
// times neutral. The added 128 rounds: 0 gives 64, 128 gives 64 + 64 = 128, and 255 gives 64 +
// (32768 >> 8) = 192.
uint8_t InnerScale(int32_t value) {
    // The product is held within 24 bits before the shift, as the stored byte's range needs.
    int64_t product = static_cast<int64_t>(value) * 128 + 128;
    product = std::clamp<int64_t>(product, INT32_MIN, 0xFFFFFF);
    return static_cast<uint8_t>(64 + static_cast<int32_t>(product >> 8));
}

int32_t Clamp255(int32_t value) { return std::clamp(value, 0, 255); }

// A value that does not match changes nothing, so reading the file again does not undo an option
// turned on earlier.
void ApplyHiddenKey(const HiddenKey& hidden, const char* text) {
    char value[128];
    ProfileGetString(kSection, hidden.key, "", value, sizeof value, text);
    if (HashArgument(value) != hidden.digest) return;
    SpecialOptions |= hidden.set_bits;
    SpecialOptions &= ~hidden.clear_bits;
    if (hidden.six_players) SetSixPlayers(true);
}

}  // namespace

// These values hold until a settings file is read. LoadOptions has its own defaults for a key
// missing from the file, and they differ for the volumes: 160 and 255 there, 224 and 144 here.
GameOptions::GameOptions()
    : game_speed(4),
      scroll_rate(4),
      flags(kOptionAutoScroll),
      brightness_(kNeutral),
      effect_volume_(224),
      score_volume_(144),
      contrast_(kNeutral),
      color_(kNeutral),
      tint_(kNeutral) {}

// The record is 18 bytes, little-endian and without padding: two 32-bit numbers, six single bytes,
// then the flags at the unaligned offset 14. ReadRecord must keep the same offsets.
void GameOptions::WriteRecord(uint8_t* out) const {
    WriteLittle32(out, static_cast<uint32_t>(game_speed));
    WriteLittle32(out + 4, static_cast<uint32_t>(scroll_rate));
    out[8] = brightness_;
    out[9] = effect_volume_;
    out[10] = score_volume_;
    out[11] = contrast_;
    out[12] = color_;
    out[13] = tint_;
    WriteLittle32(out + 14, flags);
}

// Fills the fields directly with inner values, past the setters, so the palette and the music
// volume stay as they were until Apply runs.
void GameOptions::ReadRecord(const uint8_t* in) {
    game_speed = static_cast<int32_t>(ReadLittle32(in));
    scroll_rate = static_cast<int32_t>(ReadLittle32(in + 4));
    brightness_ = in[8];
    effect_volume_ = in[9];
    score_volume_ = in[10];
    contrast_ = in[11];
    color_ = in[12];
    tint_ = in[13];
    flags = ReadLittle32(in + 14);
}

// Does nothing visible while there is no palette yet, which lets the setters run before one is
// loaded.
void GameOptions::Recolour() const {
    RefreshPalette();
    if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
}

void GameOptions::SetBrightness(int32_t value) {
    brightness_ = InnerScale(value);
    Recolour();
}

void GameOptions::SetContrast(int32_t value) {
    contrast_ = InnerScale(value);
    Recolour();
}

// Color and tint are kept as given, without InnerScale; only a byte is stored, so the value has to
// lie in 0..255.
void GameOptions::SetColor(int32_t value) {
    color_ = static_cast<uint8_t>(value);
    Recolour();
}

void GameOptions::SetTint(int32_t value) {
    tint_ = static_cast<uint8_t>(value);
    Recolour();
}

// Undoes InnerScale by doubling the distance from 64: 128 gives 128, and 192 gives 256. That 256
// goes back to 192 when set again, so saving and loading do not drift.
int32_t GameOptions::Brightness() const { return (brightness_ - 64) * 256 / 128; }
int32_t GameOptions::Contrast() const { return (contrast_ - 64) * 256 / 128; }

// The volume is stored before the sample is played, so the player hears the new level; loading and
// Apply pass false to stay silent.
void GameOptions::SetVolume(int32_t value, bool sample) {
    effect_volume_ = static_cast<uint8_t>(Clamp255(value));
    if (sample) PlayEffectAt(kBleepEffect, 0, 0);
}

// The call below needs its `::`, as without it the method would call itself without end.
void GameOptions::SetScoreVolume(int32_t value) {
    score_volume_ = static_cast<uint8_t>(Clamp255(value));
    ::SetScoreVolume(score_volume_);
}

void GameOptions::ApplyScoreVolume() const { ::SetScoreVolume(score_volume_); }

// Only the lowest bit of `on` counts, so 2 turns the flag off.
void GameOptions::SetScoreRepeat(int32_t on) {
    flags = (on & 1) != 0 ? flags | kOptionRepeatScore : flags & ~kOptionRepeatScore;
}

void GameOptions::SetScoreShuffle(int32_t on) {
    flags = (on & 1) != 0 ? flags | kOptionShuffleScore : flags & ~kOptionShuffleScore;
}

void GameOptions::Apply() {
    // The getter is used because the setter expects the outer scale: handing it the stored 192
    // would give 64 + 96 = 160.
    SetBrightness(Brightness());
    SetContrast(Contrast());
    SetColor(color_);
    SetTint(tint_);
    SetVolume(effect_volume_, false);
    SetScoreVolume(score_volume_);
    SetScoreRepeat(IsScoreRepeat() ? 1 : 0);
    SetScoreShuffle(IsScoreShuffle() ? 1 : 0);
}

void GameOptions::RefreshPalette() const {
    AdjustPalette(BasePalette, CurrentPalette, brightness_, color_, tint_, contrast_);
}

uint32_t GameOptions::SpeedScaledDelay(uint32_t delay) const {
    // A zero must also stay out of the table lookup below, where delay - 1 would wrap round.
    if (delay == 0) return 0;
    // Speeds outside the table's 0..7 count as the nearest end of it.
    const uint32_t speed = static_cast<uint32_t>(std::clamp(game_speed, 0, 7));
    // A delay of 3 at speed 4 reads row 2, column 4, and gives 3 frames.
    if (delay <= 4) return kShortDelays[delay - 1][speed];
    // Speed 7 leaves the delay as it is; at speed 4 a delay of 10 becomes 80 / 5 = 16, and at
    // speed 0 it becomes 80.
    return delay * 8 / (speed + 1);
}

int32_t GameOptions::VolumeScale(int32_t volume) const {
    // Adding 128 rounds the division by 256: volume 255 at an effect volume of 224 gives 57248 >>
    // 8 = 223. The upper limit keeps the result within 65535.
    const int64_t product = std::min<int64_t>(static_cast<int64_t>(volume) * effect_volume_ + 128, 0xFFFFFF);
    return static_cast<int32_t>(product >> 8);
}

void AdjustPalette(const uint8_t* source, uint8_t* target, uint8_t brightness, uint8_t color, uint8_t tint,
                   uint8_t contrast) {
    if (source == nullptr || target == nullptr) return;
    // The loop stops before colour 255, which is copied unadjusted at the end.
    for (int entry = 0; entry < kPaletteEntries - 1; ++entry) {
        const uint8_t* rgb = source + entry * 3;
        int32_t hue = 0;
        int32_t saturation = 0;
        int32_t value = 0;
        RgbToHsv(rgb[0], rgb[1], rgb[2], hue, saturation, value);
        // Brightness multiplies, with 128 as one: at 192 a value of 100 becomes 150. Contrast then
        // stretches the distance from the middle, so at 192 a value of 200 becomes 128 + 108 =
        // 236. Changing the order would change the colours.
        value = std::clamp((brightness * value) >> 7, 0, 255);
        // Signed division, rounding toward zero as C++ does.
        value = std::clamp(128 + contrast * (value - 128) / 128, 0, 255);
        saturation = std::clamp((color * saturation) >> 7, 0, 255);
        // Tint multiplies the hue and stops at 255 instead of wrapping round, so hue 0 stays where
        // it is at any tint.
        hue = std::clamp((tint * hue) >> 7, 0, 255);
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        HsvToRgb(hue, saturation, value, red, green, blue);
        target[entry * 3] = static_cast<uint8_t>(red);
        target[entry * 3 + 1] = static_cast<uint8_t>(green);
        target[entry * 3 + 2] = static_cast<uint8_t>(blue);
    }
    std::memmove(target + 255 * 3, source + 255 * 3, 3);
}

// Whole alone passes both tests: a file with a zero byte may be read but not written, a missing
// one written but not read.
bool SettingsReadable(SettingsRead read) {
    return read == SettingsRead::Whole || read == SettingsRead::ZeroByte;
}
bool SettingsWritable(SettingsRead read) {
    return read == SettingsRead::Whole || read == SettingsRead::Missing;
}

// Whatever the result, `text` ends in at least 1 + `room` zero bytes, so callers can treat it as a
// string and let it grow in place by `room`.
SettingsRead ReadSettingsText(std::vector<char>& text, size_t room) {
    text.assign(1 + room, 0);
    DosFile file(kSettingsFileName);
    if (!file.IsAvailable()) return SettingsRead::Missing;
    const int32_t size = file.Size();
    if (size < 0) return SettingsRead::Short;
    text.assign(static_cast<size_t>(size) + 1 + room, 0);
    // An empty file skips the read and counts as whole, with no settings in it.
    const int32_t read = size > 0 ? file.Read(text.data(), size) : 0;
    file.Close();
    if (read != size) {
        // What was read so far is thrown away, so that half a file is not taken for settings.
        text.assign(1 + room, 0);
        return SettingsRead::Short;
    }
    // A zero byte inside the file ends the text early: a write would lose what follows it.
    if (std::memchr(text.data(), 0, static_cast<size_t>(size)) != nullptr) {
        static bool said = false;
        if (!said) {
            std::fprintf(stderr,
                         "%s holds a zero byte: its settings after that byte are not read, and the file "
                         "is not written.\n",
                         kSettingsFileName);
            said = true;
        }
        return SettingsRead::ZeroByte;
    }
    return SettingsRead::Whole;
}

void LoadOptions() {
    std::vector<char> buffer;
    // Without a readable file Options keeps its present values, and the hidden keys are not looked
    // at.
    if (!SettingsReadable(ReadSettingsText(buffer, 0))) return;
    const char* text = buffer.data();
    // The speed is taken without a range check; SpeedScaledDelay limits it where it is used.
    Options.game_speed = ProfileGetInt(kSection, "GameSpeed", 4, text);
    Options.scroll_rate = ProfileGetInt(kSection, "ScrollRate", 4, text);
    Options.SetBrightness(ProfileGetInt(kSection, "Brightness", 128, text));
    Options.SetVolume(ProfileGetInt(kSection, "Volume", 160, text), false);
    Options.SetScoreVolume(ProfileGetInt(kSection, "ScoreVolume", 255, text));
    Options.SetContrast(ProfileGetInt(kSection, "Contrast", 128, text));
    Options.SetColor(ProfileGetInt(kSection, "Color", 128, text));
    Options.SetTint(ProfileGetInt(kSection, "Tint", 128, text));
    auto set_flag = [](uint32_t bit, int32_t value) {
        Options.flags = (value & 1) != 0 ? Options.flags | bit : Options.flags & ~bit;
    };
    set_flag(kOptionAutoScroll, ProfileGetInt(kSection, "AutoScroll", 1, text));
    Options.SetScoreRepeat(ProfileGetInt(kSection, "IsScoreRepeat", 0, text));
    Options.SetScoreShuffle(ProfileGetInt(kSection, "IsScoreShuffle", 0, text));
    set_flag(kOptionDeathAnnounce, ProfileGetInt(kSection, "DeathAnnounce", 0, text));
    set_flag(kOptionFreeScrolling, ProfileGetInt(kSection, "FreeScrolling", 0, text));
    // SaveOptions has no entry for this key, so the game reads it but does not store it.
    if (!GameBuild::Is107()) SlowPaletteFlag = ProfileGetInt(kSection, "SlowPalette", 1, text);

    for (const HiddenKey& hidden : kHiddenKeys) ApplyHiddenKey(hidden, text);
    if (!GameBuild::AtLeast(GameVersion::V122)) ApplyHiddenKey(kScoresKey, text);
}

bool SaveOptions() {
    std::vector<char> buffer;
    // A file that could not be read whole is never written over: its lost part would be gone.
    if (!SettingsWritable(ReadSettingsText(buffer, kStoreRoom))) return false;
    char* text = buffer.data();
    // The capacity includes the spare room, since new keys make the text longer than the file was.
    const size_t capacity = buffer.size();
    const struct {
        const char* key;
        int32_t value;
    } stores[] = {
        {"GameSpeed", Options.game_speed},
        {"ScrollRate", Options.scroll_rate},
        {"Brightness", Options.Brightness()},
        {"Volume", Options.EffectVolume()},
        {"ScoreVolume", Options.ScoreVolume()},
        {"Contrast", Options.Contrast()},
        {"Color", Options.Color()},
        {"Tint", Options.Tint()},
        {"AutoScroll", Options.IsAutoScroll() ? 1 : 0},
        {"IsScoreRepeat", Options.IsScoreRepeat() ? 1 : 0},
        {"IsScoreShuffle", Options.IsScoreShuffle() ? 1 : 0},
        {"DeathAnnounce", Options.IsDeathAnnounce() ? 1 : 0},
        {"FreeScrolling", Options.IsFreeScrolling() ? 1 : 0},
    };
    for (const auto& store : stores) {
        // A value that cannot be stored ends the save before the file is touched, so the old
        // settings remain whole.
        if (ProfilePutInt(kSection, store.key, store.value, text, capacity) == 0) return false;
    }
    // The length comes from the text, not the buffer, whose unused zero bytes would otherwise land
    // in the file and bar later saves.
    return platform::ReplaceFileWhole(kSettingsFileName, text, static_cast<uint32_t>(std::strlen(text)));
}
