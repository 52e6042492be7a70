/*
 * Takes a scenario from its file to play and from its end to the next one. ReadScenarioFile resets
 * the world, reads and finishes; BeginScenario adds movies, briefing and music, and the win, lose
 * and restart sequences all lead back to it. They share the scenario choice (number, letters,
 * name), which outlives the reset, while houses and buildings do not, so whatever a mission hands
 * on is saved before the next read. Clearing GameRunning is how a sequence ends play.
 */
#include "world/scenario_start.h"

#include <cstdio>
#include <cstring>

#include "core/game_file.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "world/base_plan.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/placement_cursor.h"
#include "world/plans_state.h"
#include "world/scenario.h"
#include "world/tactical_map.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"
#include "world/world_state.h"
#include "world/world_text.h"

namespace {

constexpr int32_t kAirfieldType = 11;
constexpr int32_t kDefaultTheme = 14;

template <typename... Params, typename... Args>
void Call(void (*hook)(Params...), Args... args) {
    if (hook != nullptr) hook(args...);
}

bool MouseHidden() { return FrontEnd().mouse_hidden(); }

bool MovieFileExists(const char* movie) {
    // A movie name of 13 characters with its extension and the closing NUL takes 18 bytes, which
    // fits the 22 here.
    char file_name[kMovieNameSize + 8];
    std::snprintf(file_name, sizeof file_name, "%s.VQA", movie);
    return FileExists(file_name);
}

HouseId PlayerHouseType() { return LocalPlayerHouse(); }

// The win and lose sequences' common start: the cursor back, the mouse hidden, the chat closed, the
// result texts and speech.
void ShowResult(int32_t text, int32_t speech) {
    FrontEnd().default_cursor();
    FrontEnd().hide_mouse();
    if (IsMultiplayer()) FrontEnd().close_chat();
    FrontEnd().show_result(647, text, speech);
}

// Playback skips the game count and score screen, but the round ends in either case. The score
// round stops rising at 3.
void EndMultiplayerRound() {
    if (!PlaybackOn) {
        ++MultiplayerGamesPlayed;
        FrontEnd().multiplayer_score_screen();
        if (MultiplayerScoreRound < 3) ++MultiplayerScoreRound;
    }
    GameRunning = false;
}

void ExitProgram(int code) { FrontEnd().exit_program(code); }

// Scenario 7 after the first faction sabotaged the airfield in 6: the enemy's first building of that
// type goes, with its base-plan node.
void RemoveSabotagedBuilding() {
    // 255 stands for no sabotage.
    if (SabotagedBuildingType == 255) return;
    if (ScenarioNumber == 7 && PlayerHouseType() == HouseId::kGoodGuy) {
        for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
            Building* building = BuildingPool.LiveObjectAt(i);
            if (building->IsOffMap() || building->owner == PlayerHouseType() ||
                building->Type()->id != SabotagedBuildingType) {
                continue;
            }
            // Only the first match goes, and the loop is left at once because deleting changes the
            // pool being walked. The base-plan node is removed even when no such building was
            // found.
            building->RemoveFromMap();
            delete building;
            break;
        }
        RemoveBasePlanNodeOfType(TheBasePlan, SabotagedBuildingType);
    }
    // Cleared whatever the scenario, so that a sabotage affects no more than the one mission begun
    // after it.
    SabotagedBuildingType = 255;
}

}  // namespace

void FinishScenarioRead() {
    // A depth rather than a flag: ReadScenarioFile already holds one level when it calls this, and
    // setup must still count as running after the return. Every exit has to give its level back.
    ++ScenarioSetupDepth;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) BuildingPool.LiveObjectAt(i)->UpdateBuildables();
    if (TacticalMapBase* map = GameTacticalMap()) map->CenterOnOwnForces();
    if (GameMap != nullptr) GameMap->FlagToRedraw(true);
    if (IsMultiplayer()) FrontEnd().display_changed(DisplayPart::PlayerList);
    --ScenarioSetupDepth;
}

bool ReadScenarioFile(const char* name) {
    ResetGameState();
    ++ScenarioSetupDepth;
    if (!ReadScenarioIni(name, true)) {
        // The palette and mouse are brought back first, so that the message can be seen and
        // answered.
        FrontEnd().fade_to_game_palette(7);
        FrontEnd().show_mouse();
        WorldMessageBox(243, 37, 0);
        FrontEnd().hide_mouse();
        --ScenarioSetupDepth;
        return false;
    }
    FinishScenarioRead();
    --ScenarioSetupDepth;
    return true;
}

bool BeginScenario(const char* name, bool show_briefing) {
    if (!ReadScenarioFile(name)) return false;
    KeepScenarioLetters(name);
    const bool bonus = SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode;
    if (ScenarioNumber < 20 && !bonus) {
        // A restart (no briefing) plays neither the intro nor the briefing movie again.
        if (show_briefing && !(ScenarioNumber == 1 && PlayerFaction != HouseId::kGoodGuy)) {
            FrontEnd().play_movie(ScenarioMovies.intro, -1);
        }
        // In scenario 1 the two factions differ: kGoodGuy gets the intro but no briefing movie,
        // kBadGuy the briefing movie but no intro. From scenario 2 on both are played.
        if (show_briefing && (ScenarioNumber > 1 || PlayerFaction == HouseId::kBadGuy)) {
            FrontEnd().set_first_mission(ScenarioNumber == 1);
            FrontEnd().play_movie(ScenarioMovies.brief, -1);
        }
        FrontEnd().play_movie(ScenarioMovies.action, static_cast<int32_t>(ScenarioTheme));
        if (ScenarioTheme == -1) FrontEnd().queue_theme(kDefaultTheme);
    } else {
        // Scenarios from 20 on and bonus missions play these movies on a restart too, as
        // show_briefing is not looked at here. In single play the text box stands in for a missing
        // briefing movie.
        FrontEnd().play_movie(ScenarioMovies.brief, -1);
        FrontEnd().play_movie(ScenarioMovies.action, static_cast<int32_t>(ScenarioTheme));
        if (!IsMultiplayer() && !MovieFileExists(ScenarioMovies.brief)) {
            FrontEnd().clear_screen();
            FrontEnd().set_game_palette();
            ShowBriefingDialog(ScenarioName, 37, 0);
            if (ScenarioTheme == -1) FrontEnd().queue_theme(kDefaultTheme);
        }
    }
    FrontEnd().apply_game_options();
    return true;
}

void DoWinSequence() {
    ShowResult(22, 0);
    if (IsMultiplayer()) {
        EndMultiplayerRound();
        FrontEnd().show_mouse();
        return;
    }
    const HouseId player_type = PlayerHouseType();
    // A value of -2 is kept as it is. Otherwise the disc is 2 for scenarios from 20 on (builds
    // from 1.20), else 0 for kGoodGuy and 1 for the other side.
    if (RequiredDisc != -2) {
        const bool expansion = ScenarioNumber >= 20 && GameBuild::AtLeast(GameVersion::V120);
        RequiredDisc = expansion ? 2 : player_type == HouseId::kGoodGuy ? 0 : 1;
    }
    FrontEnd().play_movie(ScenarioMovies.win, -1);
    FrontEnd().clear_keys();
    // In playback the scores, endings and map are left out and the number does not advance.
    if (!PlaybackOn) {
        // These scenarios have no successor: the score screen is shown and play ends.
        if (ScenarioNumber >= 20) {
            FrontEnd().clear_keys();
            FrontEnd().mission_score_screen();
            GameRunning = false;
            FrontEnd().show_mouse();
            return;
        }
        const bool bonus = SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode;
        if ((player_type == HouseId::kBadGuy && ScenarioNumber == 13) ||
            (player_type == HouseId::kGoodGuy && ScenarioNumber == 15)) {
            FrontEnd().play_ending(IndexOf(player_type));
            ExitProgram(0);
            return;
        }
        if (bonus && ScenarioNumber == 5) {
            ExitProgram(0);
            return;
        }
        if (!bonus) {
            FrontEnd().clear_keys();
            FrontEnd().mission_score_screen();
            if (ScenarioNumber == 6 && player_type == HouseId::kGoodGuy &&
                SabotagedBuildingType == kAirfieldType) {
                // The common increment below then makes it 8, so sabotaging the airfield in 6
                // skips scenario 7.
                ScenarioNumber = 7;
            }
            FrontEnd().territory_map();
        }
        ++ScenarioNumber;
        FrontEnd().clear_keys();
    }
    // Credits and nuke pieces must be read before BeginScenario, whose reset does away with the
    // house that holds them. The pieces are merged into the new house afterwards, replacing only
    // those flag bits.
    CarriedMoney = PlayerHouse != nullptr ? PlayerHouse->Credits() : 0;
    const uint32_t pieces = PlayerHouse != nullptr ? PlayerHouse->Flags() & HouseFlag::kNukePieces : 0;
    ScenarioFileName(ScenarioName, ScenarioNumber, ScenarioSide, ScenarioDirection, ScenarioVariant);
    if (!BeginScenario(ScenarioName, true)) {
        // The next mission cannot be read (its box has said so): there is nothing to play on, and the
        // game goes back to the main menu.
        GameRunning = false;
        FrontEnd().show_mouse();
        return;
    }
    if (PlayerHouse != nullptr)
        PlayerHouse->SetFlags((PlayerHouse->Flags() & ~HouseFlag::kNukePieces) | pieces);
    // Has to follow the read, since it looks for the building in the new scenario and tests the
    // new number.
    RemoveSabotagedBuilding();
    FrontEnd().render_map();
    FrontEnd().fade_to_game_palette(7);
    FrontEnd().show_mouse();
}

void DoLoseSequence() {
    ShowResult(23, 1);
    if (IsMultiplayer()) {
        EndMultiplayerRound();
        FrontEnd().show_mouse();
        return;
    }
    FrontEnd().play_movie(ScenarioMovies.lose, -1);
    FrontEnd().set_game_palette();
    FrontEnd().show_mouse();
    // Playback never opens the box and simply ends. Otherwise the first button (0) restarts the
    // mission and any other choice stops the game.
    if (PlaybackOn || WorldMessageBox(656, 18, 19) != 0) {
        FrontEnd().hide_mouse();
        GameRunning = false;
    } else {
        FrontEnd().hide_mouse();
        FrontEnd().clear_keys();
        BeginScenario(ScenarioName, false);
        FrontEnd().render_map();
    }
    FrontEnd().fade_to_game_palette(7);
    FrontEnd().show_mouse();
}

void AskRestartMission() {
    const bool hidden = MouseHidden();
    // From build 1.19 on a hidden mouse is shown for the box and hidden again afterwards; a
    // visible one is left alone, so the caller finds the state it had.
    if (hidden && GameBuild::AtLeast(GameVersion::V119)) FrontEnd().show_mouse();
    WorldMessageBox(706, 0, 0);
    FrontEnd().default_cursor();
    FrontEnd().clear_keys();
    BeginScenario(ScenarioName, false);
    if (hidden && GameBuild::AtLeast(GameVersion::V119)) FrontEnd().hide_mouse();
    FrontEnd().clear_keys();
    FrontEnd().render_map();
}

bool ShowBriefingDialog(const char* name, int32_t button1, int32_t button2) {
    if (name == nullptr || name[0] == 0) return false;
    const bool brief = MovieFileExists(ScenarioMovies.brief);
    const bool movie =
        GameBuild::AtLeast(GameVersion::V120) ? brief || MovieFileExists(ScenarioMovies.action) : brief;
    // With no movie to offer, the caller's buttons are replaced by a single one. From build 1.20
    // on an action movie also counts as a movie.
    if (!movie) {
        button1 = 37;
        button2 = 0;
    }
    if (BriefingText[0] == 0) return false;
    const bool hidden = MouseHidden();
    const bool mouse = hidden && GameBuild::AtLeast(GameVersion::V119);
    if (mouse) FrontEnd().show_mouse();
    const int32_t choice = FrontEnd().briefing_box(BriefingText, button1, button2);
    if (mouse) FrontEnd().hide_mouse();
    // The first button plays the movie (the options menu's box offers "play the movie" first);
    // without a movie the single button only closes the box.
    return choice == 0 && movie;
}
