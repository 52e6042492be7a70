#pragma once

#include <cstdint>

#include "core/special_options.h"

// The game-wide settings and counters that the world and the objects share, gathered by how long they
// live (HACKING.md, "The lifetimes of the game's state"). Every machine of a multiplayer game holds the
// same values at the same frame. The names callers use stand for the members (GameFrame is
// ThePlay.frame), so that a call site reads as it always did.

// How the game is played: `GameType`.
enum class GameMode : uint8_t { Single = 0, Modem = 1, NullModem = 2, Ipx = 3 };

// The player tables hold 8 entries, room beyond the 6 players a game can have.
constexpr int kMaxPlayers = 6;
constexpr int kPlayerTableSize = 8;

// ---- The run ----
// Kept from the start of the program to its end, across every game: the command line, the game flow
// and the multiplayer setup set them. ResetSessionState (world/world_state.h) puts back these values.
struct SessionState {
    GameMode game_type = GameMode::Single;
    // The build level the sides' rules allow (the scenario's, or the multiplayer setup's).
    int32_t build_level = 0;
    bool bonus_mission_mode = false;
    // The 1.07 compatibility switch of the command line.
    bool compatibility_mode = false;
    // The pool index of the local player's side; every event this machine makes carries it.
    uint8_t player_house_index = 0;
    // The players of a multiplayer game in player order (index 0 is the host): each a player id byte,
    // colour in the high nibble and side in the low nibble. `player_house_of_index` holds the pool
    // index of each player's side, in the same order.
    uint8_t player_id = 0;
    int32_t player_count = 0;
    uint8_t player_ids[kPlayerTableSize] = {};
    uint8_t player_house_of_index[kPlayerTableSize] = {};
    // The starting units of a multiplayer game.
    int32_t multiplayer_unit_count = 0;
    // The multiplayer score screen's counters: games played, and the round (0 to 3).
    int32_t multiplayer_games_played = 0;
    int32_t multiplayer_score_round = 0;
    // The recording switches of the game flow: the frame steps write each frame's events while
    // `record_on` and read them back instead of running the game type's step while `playback_on`.
    int32_t record_on = 0;
    int32_t playback_on = 0;
    // 0 none, 1 open the options menu (set by an OPTIONS event), 2 open the surrender dialog.
    uint8_t dialog_request = 0;
    // The type id of a building whose demolition charge ran out in the mission just won, 255 none: the
    // next mission of the campaign takes it away.
    uint8_t sabotaged_building_type = 255;
    // The type id of the last building whose demolition charge went off, and whether the last building
    // destroyed was a temple struck by the missile's warhead (the campaign's finale asks): they stand
    // as the last game left them.
    uint8_t last_demolished_type = 0;
    int32_t temple_struck = 0;
};
extern SessionState TheSession;

inline GameMode& GameType = TheSession.game_type;
inline int32_t& BuildLevel = TheSession.build_level;
inline bool& BonusMissionMode = TheSession.bonus_mission_mode;
inline bool& CompatibilityMode = TheSession.compatibility_mode;
inline uint8_t& PlayerHouseIndex = TheSession.player_house_index;
inline uint8_t& PlayerId = TheSession.player_id;
inline int32_t& PlayerCount = TheSession.player_count;
inline uint8_t (&PlayerIds)[kPlayerTableSize] = TheSession.player_ids;
inline uint8_t (&PlayerHouseOfIndex)[kPlayerTableSize] = TheSession.player_house_of_index;
inline int32_t& MultiplayerUnitCount = TheSession.multiplayer_unit_count;
inline int32_t& MultiplayerGamesPlayed = TheSession.multiplayer_games_played;
inline int32_t& MultiplayerScoreRound = TheSession.multiplayer_score_round;
inline int32_t& RecordOn = TheSession.record_on;
inline int32_t& PlaybackOn = TheSession.playback_on;
inline uint8_t& DialogRequest = TheSession.dialog_request;
inline uint8_t& SabotagedBuildingType = TheSession.sabotaged_building_type;
inline uint8_t& LastDemolishedType = TheSession.last_demolished_type;
inline int32_t& TempleStruck = TheSession.temple_struck;

// ---- The play of a game ----
// The frame step's counters and flags. The game flow sets them as a game starts from the menu (frame
// 0, running, the win and lose flags down, the map hidden again), a load restores the frame, and a
// mission restarted or followed by the next one keeps them; so they are not reset as one block.
struct PlayState {
    // The game-frame counter, raised by one each game frame.
    uint32_t frame = 0;
    // Set while a game runs; objects are placed on and taken off the map only then.
    bool running = false;
    // Raised around scenario reading and around actions that create objects or teams.
    int32_t setup_depth = 0;
    // Raised while a scenario's text is read, inside the set-up counter: the objects of its sections
    // are placed only where they may stand, where objects let out under the counter alone are forced.
    int32_t read_depth = 0;
    // While set every cell counts as seen (the player's side was defeated).
    bool reveal_whole_map = false;
    // The win and lose flags the side AI sets; the main loop ends the scenario on them.
    bool win = false;
    bool lose = false;
    // The mouse position the playback of a recording saw at its last step: a move from it ends the
    // playback (from the second frame on).
    int32_t playback_mouse_x = 0;
    int32_t playback_mouse_y = 0;
};
extern PlayState ThePlay;

inline uint32_t& GameFrame = ThePlay.frame;
inline bool& GameRunning = ThePlay.running;
inline int32_t& ScenarioSetupDepth = ThePlay.setup_depth;
inline int32_t& ScenarioReadDepth = ThePlay.read_depth;
inline bool& RevealWholeMap = ThePlay.reveal_whole_map;
inline bool& GameWinFlag = ThePlay.win;
inline bool& GameLoseFlag = ThePlay.lose;

// A timer on the game-frame counter: it runs out when start + duration - GameFrame is below 1.
struct FrameCountdown {
    int32_t start;
    int32_t duration;

    // Restart at the current frame for `frames` frames.
    void Set(int32_t frames) {
        start = static_cast<int32_t>(GameFrame);
        duration = frames;
    }
    // Frames left, never below 0.
    int32_t Remaining() const {
        const int32_t left =
            static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(duration) - GameFrame);
        return left > 0 ? left : 0;
    }
    bool RunOut() const { return Remaining() < 1; }
};
static_assert(sizeof(FrameCountdown) == 8);

// ---- One game ----
// The crate timer of a multiplayer game: stopped when a game begins, started by the first wooden
// crate taken, and from then on re-armed for 7 to 15 times 900 frames after every drop.
struct CrateTimer {
    bool running = false;
    FrameCountdown countdown{0, 0};
};
// The score statistics of a mission, read by the score screens.
struct MissionScoreRecord {
    uint8_t bytes[48];
};
// What one game (a scenario read, or a saved game loaded) holds beside its pools, lists and map, all
// put back by ResetGameState (world/world_state.h) as the game begins.
struct GameState {
    // The frames at the start in which the computer sides hold back (450 as a game begins).
    int32_t start_grace_frames = 0;
    // The crates on the map, and the timer of the next one.
    int32_t crate_count = 0;
    CrateTimer crate_drops;
    MissionScoreRecord score_record = {};
};
extern GameState TheGame;

inline int32_t& StartGraceFrames = TheGame.start_grace_frames;
inline int32_t& CrateCount = TheGame.crate_count;
inline CrateTimer& CrateDrops = TheGame.crate_drops;
inline MissionScoreRecord& ScoreRecord = TheGame.score_record;
