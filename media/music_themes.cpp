/*
 * Plays music themes one at a time on a single stream tracker and decides what follows when one
 * ends. QueueTheme only records the wish and fades the tracker; ThemeService, called again and
 * again, starts the queued theme once the tracker is no longer busy and then queues the choice of
 * a successor. NextTheme makes that choice, taking repeat first, then shuffle, then table order.
 * Theme numbers depend on the build, so the table is reached through a row mapping.
 */
#include "media/music_themes.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "core/game_file.h"
#include "core/random.h"
#include "core/special_options.h"
#include "media/sound_game_hooks.h"
#include "media/sound_stream.h"
#include "media/sound_system.h"

namespace {

// The theme table: name, title text, first scenario, seconds, in rotation, variant, repeat.
constexpr ThemeInfo kThemeTable[kThemeRows] = {
    {"AIRSTRIK", 627, 0, 200, false, false, false},  // 0
    {"80MX226M", 716, 0, 248, false, false, false},  // 1
    {"CHRG226M", 712, 0, 256, true, false, false},   // 2
    {"CREP226M", 715, 0, 222, true, false, false},   // 3
    {"DRIL226M", 717, 0, 272, true, false, false},   // 4
    {"DRON226M", 713, 0, 275, true, false, false},   // 5
    {"FIST226M", 714, 0, 212, true, false, false},   // 6
    {"RECN226M", 719, 0, 261, true, false, false},   // 7
    {"VOIC226M", 720, 0, 306, true, false, false},   // 8
    {"HEAVYG", 628, 0, 180, true, false, false},     // 9
    {"J1", 629, 4, 187, true, false, false},         // 10
    {"JDI_V2", 630, 5, 183, true, false, false},     // 11
    {"RADIO", 631, 6, 183, true, false, false},      // 12
    {"RAIN", 632, 7, 156, true, false, false},       // 13
    {"AOI", 191, 0, 168, true, true, false},         // 14
    {"QZTHANG", 201, 12, 193, true, false, false},   // 15
    {"DIE", 205, 11, 162, false, false, false},      // 16
    {"FWP", 204, 10, 53, true, false, false},        // 17
    {"IND", 193, 1, 175, true, false, false},        // 18
    {"IND2", 633, 1, 38, true, false, false},        // 19
    {"JUSTDOIT", 197, 9, 142, true, false, false},   // 20
    {"LINEFIRE", 198, 8, 125, true, false, false},   // 21
    {"MARCH", 199, 7, 157, true, false, false},      // 22
    {"TARGET", 207, 0, 173, true, false, false},     // 23
    {"NOMERCY", 206, 2, 204, true, false, false},    // 24
    {"OTP", 195, 3, 182, true, false, false},        // 25
    {"PRP", 196, 4, 211, true, false, false},        // 26
    {"ROUT", 194, 12, 121, false, true, false},      // 27
    {"HEART", 634, 5, 206, false, true, false},      // 28
    {"STOPTHEM", 200, 0, 190, true, false, false},   // 29
    {"TROUBLE", 192, 6, 191, true, true, false},     // 30
    {"WARFARE", 203, 0, 182, true, false, false},    // 31
    {"BEFEARED", 202, 13, 164, false, true, false},  // 32
    {"I_AM", 208, 6, 161, false, false, false},      // 33
    {"WIN1", 209, 0, 41, false, true, true},         // 34
    {"MAP1", 209, 0, 61, false, false, true},        // 35
    {"VALKYRIE", 645, 0, 306, false, false, true},   // 36
};

// The older builds lack rows 1 to 8, so their later themes have numbers 8 lower.
constexpr int kOldThemeCount = 29;
constexpr int kMissingOldRows = 8;
constexpr int kRowJ1 = 10;
constexpr int kRowWin1 = 34;
constexpr int kLastRotationRow = 32;  // the sequential choice goes to 0 after it
constexpr int32_t kFadeTicks = 60;
constexpr int kShuffleDraws = 1024;

// Relies on the order of the enumerators; V119 itself still counts as old.
bool OldBuild(GameVersion version) {
    return static_cast<int>(version) <= static_cast<int>(GameVersion::V119);
}

// Theme 0 is row 0 in both numberings. In an older build number 1 becomes row 9 (HEAVYG) and
// number 28 becomes row 36, the last of the table.
int RowIndex(GameVersion version, ThemeId theme) {
    return OldBuild(version) && theme != 0 ? theme + kMissingOldRows : theme;
}

// The longest names have eight letters, so with the extension and the terminator they need 13
// bytes.
char fileNameBuffer[16];

}  // namespace

ThemePlayer TheThemePlayer;

// Until ScanThemeFiles has run, every theme counts as having its file.
ThemePlayer::ThemePlayer(GameVersion version) : version_(version) { available_.fill(true); }

int ThemePlayer::ThemeCount() const { return OldBuild(version_) ? kOldThemeCount : kThemeRows; }

const ThemeInfo* ThemePlayer::Row(ThemeId theme) const {
    return IsTheme(theme) ? &kThemeTable[RowIndex(version_, theme)] : nullptr;
}

// The limits are theme numbers, not rows: 16 in V107 is row 24 (NOMERCY), while 24 in the other
// older builds and 32 in the later ones both mean row 32 (BEFEARED).
ThemeId ThemePlayer::ShuffleLimit() const {
    if (version_ == GameVersion::V107) return 16;
    return OldBuild(version_) ? 24 : 32;
}

ThemeId ThemePlayer::RotationLast() const {
    return static_cast<ThemeId>(OldBuild(version_) ? kLastRotationRow - kMissingOldRows : kLastRotationRow);
}

bool ThemePlayer::MusicAllowed() const {
    return MusicReady && SoundCardId != 0 && NoDigitalSoundFlag == 0 && SoundGame().musicVolume() != 0;
}

// A particular theme already waiting is kept and the new request dropped; only an empty queue or
// the automatic "next" entry gives way.
void ThemePlayer::QueueTheme(ThemeId theme) {
    if (!MusicAllowed() || (queued_ != kNoTheme && queued_ != kNextTheme)) return;
    queued_ = theme;
    FadeTracker(tracker_, kFadeTicks);
}

// The stream is serviced even at music volume 0; the volume only keeps new themes from starting.
void ThemePlayer::ThemeService() {
    if (SoundCardId == 0 || NoDigitalSoundFlag != 0) return;
    if (MusicReady && SoundGame().musicVolume() != 0 && !ThemePlaying() && queued_ != kNoTheme) {
        // current_ still names the theme that has just ended, because only StopTheme and PlayTheme
        // change it. The choice must therefore come before PlayTheme.
        if (queued_ == kNextTheme) queued_ = NextTheme(current_);
        PlayTheme(queued_);
        // Must follow PlayTheme, whose StopTheme call can empty the queue. It is also set when
        // nothing could be started, so the choice is tried again on the next pass.
        queued_ = kNextTheme;  // when this theme ends, the next one follows by itself
    }
    SoundService();
}

int ThemePlayer::PlayTheme(ThemeId theme) {
    if (!MusicAllowed()) return -1;
    // Stopping comes first because it resets current_ and tracker_, which are set again below. For
    // a number that is no theme this leaves silence.
    StopTheme();
    current_ = theme;
    if (IsTheme(theme)) tracker_ = AudioFileStream(ThemeFileName(theme), 255, kStreamPreload);
    return tracker_;
}

// Volume is not tested, so a theme can be stopped after the volume went to 0. Stopping also
// empties the queue, so no successor starts by itself; without a tracker the function returns
// early and a queued theme stays queued.
void ThemePlayer::StopTheme() {
    if (!MusicReady || SoundCardId == 0 || NoDigitalSoundFlag != 0 || tracker_ == -1) return;
    TrackerStop(tracker_);
    tracker_ = -1;
    current_ = kNoTheme;
    queued_ = kNoTheme;
}

// tracker_ keeps its number after the theme has run out, so the tracker itself has to be asked.
bool ThemePlayer::ThemePlaying() const { return tracker_ != -1 && TrackerBusy(tracker_); }

ThemeId ThemePlayer::NextTheme(ThemeId theme) const {
    if (theme == kNoTheme) theme = kNextTheme;
    // A repeated theme is returned without asking ThemeAvailable.
    if (IsTheme(theme) && (Row(theme)->repeat || (SoundGame().optionFlags() & kOptionScoreRepeat) != 0))
        return theme;

    if ((SoundGame().optionFlags() & kOptionScoreShuffle) != 0) {
        // Draw only when another theme can come up, so that the drawing ends.
        bool another = false;
        for (int r = 0; r <= ShuffleLimit() && !another; ++r) another = r != theme && ThemeAvailable(r);
        if (!another) return kNoTheme;
        // The number of draws is bounded; if they all miss, the choice falls through to the table
        // order below.
        for (int draw = 0; draw < kShuffleDraws; ++draw) {
            const ThemeId r = static_cast<ThemeId>(TableRandomPick(0, ShuffleLimit()));
            if (r != theme && ThemeAvailable(r)) return r;
        }
    }

    ThemeId candidate = theme;
    // RotationLast() + 1 steps try every number from 0 to the last once, the given theme itself at
    // the end. After 32 in a later build comes 0; "none" and numbers past the rotation also begin
    // at 0.
    for (int step = 0; step <= RotationLast(); ++step) {
        candidate = candidate >= RotationLast() ? 0 : static_cast<ThemeId>(candidate + 1);
        if (ThemeAvailable(candidate)) return candidate;
    }
    return kNoTheme;
}

bool ThemePlayer::ThemeAvailable(ThemeId theme) const {
    const ThemeInfo* row = Row(theme);
    if (row == nullptr) return false;
    const int index = RowIndex(version_, theme);
    // The older builds ignore the file flags, which ScanThemeFiles does not set for them either.
    if (!OldBuild(version_) && !available_[static_cast<size_t>(index)]) return false;
    // J1 is taken out of the rotation in the older builds, and as it has no variant it is never
    // available there.
    const bool inRotation = row->inRotation && !(OldBuild(version_) && index == kRowJ1);
    if (inRotation) return true;
    if (!SpecialOptionOn(kSpecialVariantScores) || !row->variant || index == kRowWin1) return false;
    // The first scenario matters only for variant rows outside the rotation: ROUT needs scenario
    // 12 or later when the game type is 0, and any scenario otherwise.
    return SoundGame().gameType() != 0 || SoundGame().scenarioNumber() >= row->firstScenario;
}

const char* ThemePlayer::ThemeFileName(ThemeId theme) const {
    const ThemeInfo* row = Row(theme);
    if (row == nullptr) return nullptr;
    if (row->variant && SpecialOptionOn(kSpecialVariantScores)) {
        std::snprintf(fileNameBuffer, sizeof fileNameBuffer, "%s.VAR", row->name);
        // The variant is used only if its file exists; the AUD name below is returned without such
        // a check.
        if (GameFile(fileNameBuffer).IsAvailable()) return fileNameBuffer;
    }
    std::snprintf(fileNameBuffer, sizeof fileNameBuffer, "%s.AUD", row->name);
    return fileNameBuffer;
}

const char* ThemePlayer::ThemeTitle(ThemeId theme) const {
    const ThemeInfo* row = Row(theme);
    if (row == nullptr) return nullptr;
    return SoundGame().text(row->titleText);
}

int32_t ThemePlayer::ThemeLength(ThemeId theme) const {
    const ThemeInfo* row = Row(theme);
    return row != nullptr ? row->length : 0;
}

// Two passes, so that a full name match anywhere in the table wins over a title that merely
// contains the text. The title search respects case. Empty text is refused first, since it would
// be found in any title.
int ThemePlayer::ThemeFromName(const char* text) const {
    if (text == nullptr || *text == '\0') return -1;
    for (int theme = 0; theme < ThemeCount(); ++theme) {
        if (strcasecmp(Row(static_cast<ThemeId>(theme))->name, text) == 0) return theme;
    }
    for (int theme = 0; theme < ThemeCount(); ++theme) {
        const char* title = ThemeTitle(static_cast<ThemeId>(theme));
        if (title != nullptr && std::strstr(title, text) != nullptr) return theme;
    }
    return -1;
}

// The flags are indexed by theme number, which equals the row in the builds that get this far. For
// rows with a variant the result depends on the variant option at the time of the scan.
void ThemePlayer::ScanThemeFiles() {
    if (OldBuild(version_)) return;
    for (int theme = 0; theme < ThemeCount(); ++theme) {
        available_[static_cast<size_t>(theme)] =
            GameFile(ThemeFileName(static_cast<ThemeId>(theme))).IsAvailable();
    }
}
