#pragma once

#include <cstdint>

#include "objects/record_stream.h"

// The parts of a saved game that save_game.cpp takes from the rest of the library. The object classes
// and the sides cannot share one file (their headers each name the side ids their own way), so the
// object pools' table and the scenario's state live apart from the rest.

// The scenario's state that a saved game keeps, as the scenario module holds it.
constexpr int32_t kSavedMovieNameSize = 14;
constexpr int32_t kSavedWaypointCount = 28;
constexpr int32_t kSavedBookmarkCount = 4;
constexpr int32_t kSavedBriefingSize = 512;
struct SavedScenarioState {
    SavedScenarioState() {
        for (int16_t& waypoint : waypoints) waypoint = -1;
        for (uint16_t& bookmark : bookmarks) bookmark = 0xFFFF;
    }

    int32_t scenario_number = 0;
    int8_t direction = 0;
    int8_t variant = 0;
    int32_t carried_money = 0;
    uint32_t carry_over_fraction = 0;
    char win_movie[kSavedMovieNameSize] = {};
    char lose_movie[kSavedMovieNameSize] = {};
    char brief_movie[kSavedMovieNameSize] = {};
    char action_movie[kSavedMovieNameSize] = {};
    int16_t waypoints[kSavedWaypointCount];   // -1 unset
    uint16_t bookmarks[kSavedBookmarkCount];  // 0xFFFF unset
    char briefing[kSavedBriefingSize] = {};
};

struct PoolSlot {
    bool (*save)(RecordStream&);
    bool (*load)(RecordStream&);
    void (*encode)();
    void (*decode)();
    // After the decoding: true when every reference of every live element names what it should.
    bool (*references_sound)();
};

// The fifteen pool blocks in file order: House, TeamType, Team, Trigger, Aircraft, Anim, Building,
// Bullet, Infantry, Overlay, Smudge, Template, Terrain, Unit, Factory.
constexpr int32_t kSavedPoolCount = 15;
// Every entry but House (slot 0, left empty): each pool's own blocks, and an empty block for the pools
// nothing keeps between frames.
void SavedObjectPools(PoolSlot out[kSavedPoolCount]);

// The scenario's state before a save, and back after a load (`has_action` false: the file ends before
// the Action movie name, and the current one stays); `player` is the loaded player's side, whose id
// becomes the player's faction and chooses the scenario's side letter.
void GatherSavedScenario(SavedScenarioState& state);
void RestoreSavedScenario(const SavedScenarioState& state, bool has_action, HouseId player);
// After the records of a load are decoded: the tables the world keeps beside the records (each side's
// trigger list, each team type's count of live teams) are made again from them, and the links between
// records checked; false refuses the file.
bool RebuildSavedTables();
