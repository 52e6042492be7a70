/*
 * Keeps a table of players by name across the rounds of a multiplayer game and draws it as an
 * animated score screen. EndMultiplayerGame sets the local outcome flag and calls
 * RecordMultiplayerRound, which stores kills and wins in slot MultiplayerScoreRound.
 * ShowMultiplayerScore reads that same slot, so a round has to be recorded before it is shown. At
 * round index 3 showing also changes the table: the results shift down, which frees the last slot
 * for the next round.
 */
#include "interface/multiplayer_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/cursor_layer.h"
#include "interface/front_end_state.h"
#include "interface/mission_score.h"
#include "interface/run_files.h"
#include "interface/screen_animation.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "media/sound_system.h"
#include "media/zva_animation.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

MultiplayerScoreRow MultiplayerScores[kMultiplayerScoreRows];

namespace {

// Entries 2, 4, 6, 8 and 14 of each player colour's map; the others are 0.
constexpr uint8_t kColourEntries[kMultiplayerColourCount][5] = {
    {5, 238, 241, 242, 125},   {34, 36, 38, 40, 32}, {2, 10, 11, 11, 9},
    {209, 210, 211, 212, 208}, {18, 20, 22, 24, 16}, {202, 203, 204, 205, 200},
};

// Built at compile time, with unset slots left at 0. Colour 0, for example, gets 5 in slot 2, 238
// in slot 4, 241 in slot 6, 242 in slot 8 and 125 in slot 14.
struct ColourMaps {
    uint8_t maps[kMultiplayerColourCount][16] = {};
    constexpr ColourMaps() {
        for (int32_t c = 0; c < kMultiplayerColourCount; ++c) {
            maps[c][2] = kColourEntries[c][0];
            maps[c][4] = kColourEntries[c][1];
            maps[c][6] = kColourEntries[c][2];
            maps[c][8] = kColourEntries[c][3];
            maps[c][14] = kColourEntries[c][4];
        }
    }
};
constexpr ColourMaps kColourMaps;

// The closing line shimmers in the colours WaitScoreKey rotates.
constexpr uint8_t kColoursD[16] = {0, 0, 236, 0, 235, 0, 234, 0, 233, 0, 0, 0, 0, 0, 237, 0};

// What a side destroyed in the round: the units and the buildings of every other side.
int32_t SideKills(const House& house) {
    int32_t kills = 0;
    for (HouseId victim : kHouseIds) kills += house.UnitsKilled(victim) + house.BuildingsKilled(victim);
    return kills;
}

// The row of a player's name: its own, else the first empty one; null when all eight are others'.
MultiplayerScoreRow* RowOfName(const char* name) {
    MultiplayerScoreRow* empty = nullptr;
    for (MultiplayerScoreRow& row : MultiplayerScores) {
        if (row.name[0] == 0) {
            // The scan goes on past a gap because the name may stand further down; taking the gap
            // at once could give one player two rows.
            if (empty == nullptr) empty = &row;
        } else if (std::strncmp(row.name, name, kMultiplayerScoreNameSize) == 0) {
            return &row;
        }
    }
    return empty;
}

void Type(const char* text, int32_t x, int32_t y, const uint8_t* map) {
    StartScreenAnimation(new TypewriterAnimation(text, x, y, map));
}

}  // namespace

void ResetMultiplayerScores() {
    for (MultiplayerScoreRow& row : MultiplayerScores) {
        row = MultiplayerScoreRow{};
        // A zero would count as a round without kills, so unused slots need -1, which the screen
        // leaves blank.
        std::fill(std::begin(row.results), std::end(row.results), -1);
    }
}

void RecordMultiplayerRound() {
    const int32_t round = MultiplayerScoreRound;
    // The index is used to write into results, so one outside 0 to 3 records nothing at all.
    if (round < 0 || round >= kMultiplayerScoreRounds) return;
    bool played[kMultiplayerScoreRows] = {};
    const int32_t count = std::clamp(PlayerCount, 0, kPlayerTableSize);
    for (int32_t i = 0; i < count; ++i) {
        char name[kMultiplayerScoreNameSize] = {};
        // Copies 11 bytes into a zeroed buffer of 12, so the name is terminated even when the
        // source fills its field.
        std::memcpy(name, PlayerNames[i], sizeof name - 1);
        MultiplayerScoreRow* const row = RowOfName(name);
        // With eight other names in the table, a further player is left out of this round.
        if (row == nullptr) continue;
        played[row - MultiplayerScores] = true;
        std::memcpy(row->name, name, sizeof row->name);
        // The colour is the high nibble of the player id: 0x42 gives colour 4.
        row->colour = PlayerIds[i] >> 4;
        const House* const house = HouseAt(PlayerHouseIds[i]);
        row->results[round] = house != nullptr ? SideKills(*house) : 0;
        // Wins add up while the result is overwritten, so recording the same round twice would
        // count the win twice.
        if (house != nullptr && !house->IsDefeated()) ++row->wins;
    }
    // After a shift, slot 3 still holds the round before. Without this pass a player who sat out
    // would show those kills again.
    for (int32_t r = 0; r < kMultiplayerScoreRows; ++r) {
        if (!played[r]) MultiplayerScores[r].results[round] = -1;
    }
}

void EndMultiplayerGame(bool player_won) {
    (player_won ? GameWinFlag : GameLoseFlag) = true;
    RecordMultiplayerRound();
}

const uint8_t* MultiplayerScoreColours(int32_t colour) {
    // A colour taken from an id's high nibble can be as high as 15, well past the six maps.
    return kColourMaps.maps[colour >= 0 && colour < kMultiplayerColourCount ? colour : 0];
}

void ShiftMultiplayerResults() {
    for (MultiplayerScoreRow& row : MultiplayerScores) {
        // Going upward reads each slot before it is overwritten: 4, 7, 2, 9 becomes 7, 2, 9, 9.
        // The last slot keeps its value until the next round is recorded.
        for (int32_t j = 0; j < kMultiplayerScoreRounds - 1; ++j) row.results[j] = row.results[j + 1];
    }
}

void FormatScoreNumber(int32_t value, char* text, int32_t size) {
    std::snprintf(text, static_cast<size_t>(size), "%d", value);
}

void ShowMultiplayerScore() {
    // The spacing, font and draw surface found on entry are kept and handed to CloseScoreScreen at
    // the end.
    const int16_t previous_spacing = FontCharSpacing;
    FontCharSpacing = 0;
    MapDisplay().SetCursorShape(0, false);
    TheThemePlayer.QueueTheme(GameBuild::AtLeast(GameVersion::V120) ? 34 : 26);
    ViewClear(VisiblePage, 0);
    ViewClear(HiddenPage, 0);
    if (BlackPalette != nullptr) SetDisplayPalette(BlackPalette);

    AnimFile* const anim = AnimFileOpen("MLTIPLYR.ZVA", nullptr, 0, 0, PicturePalette);
    MouseHide();
    // The first picture is drawn on the hidden page and copied over before the fade starts, so the
    // player sees it fade in rather than being drawn.
    AnimFrameToView(anim, HiddenPage, 1, 0, 0);
    ViewBlit(HiddenPage, VisiblePage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
    if (PicturePalette != nullptr) FadeToPalette(PicturePalette, 7, BackgroundCallback);
    for (int32_t frame = 1; frame < AnimFrameCount(anim); ++frame) {
        AnimFrameToView(anim, VisiblePage, frame, 0, 0);
        AnimatedPause(2);
    }
    AnimFileClose(anim);
    ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);

    const uint8_t* const previous_font = FontSelect(GameFonts.score);
    BackgroundCallback();
    PixelView* const previous_surface = SelectDrawSurface(&VisiblePage);
    // This alters the table itself, so running the screen twice at index 3 would drop two rounds.
    if (MultiplayerScoreRound == 3) ShiftMultiplayerResults();

    // Each number keeps a text of its own until its animation has typed it.
    static char numbers[kMultiplayerScoreRows][4][12];
    int32_t y = 41;
    // The last column to show: index 0 shows one round and index 2 shows three. Index 3 also stops
    // at 2, since the shift has just moved the newest round there.
    const int32_t shown_rounds = std::min(MultiplayerScoreRound, 2);
    for (int32_t r = 0; r < kMultiplayerScoreRows; ++r) {
        const MultiplayerScoreRow& row = MultiplayerScores[r];
        // Unused rows are skipped before y moves on, so the printed lines stay 12 pixels apart
        // without gaps.
        if (row.name[0] == 0) continue;
        const uint8_t* const map = MultiplayerScoreColours(row.colour);
        Type(row.name, 15, y, map);
        AnimatedPause(20);
        FormatScoreNumber(row.wins, numbers[r][0], sizeof numbers[r][0]);
        Type(numbers[r][0], 118, y, map);
        AnimatedPause(6);
        for (int32_t j = 0; j <= shown_rounds; ++j) {
            // A missed round leaves its column blank and the others stay in place: round slot 2 is
            // at x 225 + 48 = 273 either way.
            if (row.results[j] < 0) continue;
            // Text 0 of a row is its wins and texts 1 to 3 its results. Twelve bytes fit the
            // longest int32_t, 11 characters with its sign, and the terminator.
            FormatScoreNumber(row.results[j], numbers[r][j + 1], sizeof numbers[r][j + 1]);
            Type(numbers[r][j + 1], 225 + 24 * j, y, map);
            AnimatedPause(6);
        }
        y += 12;
    }
    StartScreenAnimation(new TypewriterAnimation(576, 109, 190, kColoursD));
    WaitScoreKey();

    DeleteScreenAnimations();
    CloseScoreScreen(previous_font, previous_spacing, previous_surface);
    MouseShow();
}
