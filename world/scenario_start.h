#pragma once

#include <cstdint>

// Taking a scenario from its name to the first frame of play, and from the end of a mission to the
// next: the world reset, reading and finishing, the movies and the briefing box, and the win, lose and
// restart sequences of the campaign and of multiplayer games.

// The score statistics of a mission, cleared at the reset and read by the score screens.
struct MissionScoreRecord {
    uint8_t bytes[48];
};
extern MissionScoreRecord ScoreRecord;

// The type id of a building whose demolition charge ran out in this mission, 255 none.
extern uint8_t SabotagedBuildingType;
// The multiplayer score screen's counters: games played, and the round (0 to 3).
extern int32_t MultiplayerGamesPlayed;
extern int32_t MultiplayerScoreRound;

// What these sequences ask of the interface. A hook left null does nothing; a box without a hook
// answers its first button.
struct ScenarioFlowHooks {
    // Plays a movie by name ("x" or a missing file plays nothing); the theme starts with it (-1 none).
    void (*play_movie)(const char* name, int32_t theme) = nullptr;
    void (*set_first_mission)(bool first) = nullptr;
    void (*queue_theme)(int32_t theme) = nullptr;
    void (*apply_game_options)() = nullptr;
    void (*fade_to_game_palette)(int32_t ticks) = nullptr;
    void (*set_game_palette)() = nullptr;
    void (*clear_screen)() = nullptr;
    void (*show_mouse)() = nullptr;
    void (*hide_mouse)() = nullptr;
    bool (*mouse_hidden)() = nullptr;
    void (*default_cursor)() = nullptr;
    void (*clear_keys)() = nullptr;
    void (*render_map)() = nullptr;
    // The result texts in the middle of the tactical view, then the result speech: returns when the
    // 180-tick countdown and the speech have ended.
    void (*show_result)(int32_t text1, int32_t text2, int32_t speech) = nullptr;
    void (*close_chat)() = nullptr;
    void (*mission_score_screen)() = nullptr;
    void (*multiplayer_score_screen)() = nullptr;
    // The ending of a faction (HouseType id 0 or 1).
    void (*play_ending)(int32_t faction) = nullptr;
    // The territory map: sets ScenarioDirection and ScenarioVariant.
    void (*territory_map)() = nullptr;
    // The briefing box titled text 646 with the briefing and one or two buttons (text numbers, 0 none):
    // 0 for the first button, 1 for the second.
    int32_t (*briefing_box)(const char* briefing, int32_t button1, int32_t button2) = nullptr;
};
extern ScenarioFlowHooks ScenarioFlow;

// Clears the world: pools, lists, the map, the score record and the crate timer.
void ResetScenario();
// Reset, read and finish; false (after text 243) when the scenario cannot be read.
bool ReadScenarioFile(const char* name);
void FinishScenarioRead();
// Reads and presents a scenario: movies or the briefing box, the music; false when unreadable.
bool BeginScenario(const char* name, bool show_briefing);
void DoWinSequence();
void DoLoseSequence();
void AskRestartMission();
// True when the caller should play the briefing movie again.
bool ShowBriefingDialog(const char* name, int32_t button1, int32_t button2);
