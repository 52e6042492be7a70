/*
 * Sets up the simulation and moves it on frame by frame. InstallGameWorld sizes the pools, chooses
 * the map, readies the display layers and the logic list, and then gives the event, sound and
 * check modules the functions through which they reach the world. RunGameFrame relies on that
 * set-up and runs the passes in a fixed order, which every machine of a lockstep game has to
 * share.
 */
#include "world/game_world.h"

#include "media/sound_game_hooks.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/crate.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_event_world.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/scenario_state.h"
#include "world/tactical_map.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"
#include "world/world_state.h"

namespace {

TacticalMapBase TheHeadlessMap;

// The game check covers infantry, then units, then buildings, each in its pool's live-list order.
void SumCheckedObjects(uint32_t* check) {
    // Check values can be compared only between machines that sum the same fields over the same
    // live-list order, so a change to either changes the check.
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        const Infantry* infantry = InfantryPool.LiveObjectAt(i);
        CrcStep(check, infantry->coord + infantry->facing.current);
    }
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        const Unit* unit = UnitPool.LiveObjectAt(i);
        // A unit also adds its turret's facing, so turrets that point differently show up in the
        // check.
        CrcStep(check, unit->coord + unit->facing.current + unit->turret.current);
    }
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building* building = BuildingPool.LiveObjectAt(i);
        CrcStep(check, building->coord + building->facing.current);
    }
}

// The sound engine's questions about the game: where on the map an effect is, where the view stands,
// and the game's mode and scenario. The player's volumes, the options' flags and the texts are the
// front end's answers, which stay as they are.
void InstallSoundAnswers() {
    // Works on a copy of the current services and installs it whole, which is how the entries not
    // set here survive.
    SoundGameServices sound = SoundGame();
    sound.cellOf = [](uint32_t coordinate) -> int32_t { return CoordToCell(coordinate); };
    sound.cellInView = [](int32_t cell) {
        // GameMap is read when the question is asked, not when the function is installed, so a map
        // installed later is followed.
        return GameMap != nullptr && GameMap->IsCellInView(static_cast<CellNumber>(cell));
    };
    sound.viewCell = []() -> int32_t {
        const TacticalMapBase* map = GameTacticalMap();
        return map != nullptr ? map->ViewTopLeftCell() : 0;
    };
    sound.viewWidth = []() -> int32_t {
        const TacticalMapBase* map = GameTacticalMap();
        return map != nullptr ? map->ViewWidth() : 0;
    };
    // Cell 200, for example, is column 8, since 200 = 3 * 64 + 8.
    sound.cellColumn = [](int32_t cell) -> int32_t { return cell % 64; };  // 64 cells a row
    sound.cellDistance = [](int32_t from, int32_t to) -> int32_t {
        return CellDistance(static_cast<CellNumber>(from), static_cast<CellNumber>(to));
    };
    sound.gameType = []() -> int32_t { return static_cast<int32_t>(GameType); };
    sound.scenarioNumber = []() -> int32_t { return static_cast<int32_t>(ScenarioNumber); };
    InstallSoundGameServices(sound);
}

}  // namespace

TacticalMapBase& HeadlessTacticalMap() { return TheHeadlessMap; }

// Events run after the logic pass, so the logic pass first meets their effects in the next frame.
// The counter rises last, so that all the passes of a frame see the same GameFrame. The grace
// count stops at 0: a start of 450 is used up after 450 calls.
void RunGameFrame() {
    SortLayerPass(DisplayLayers[0]);
    RunLogicPass(ObjectLogicList);
    ProcessEventQueue();
    if (StartGraceFrames > 0) --StartGraceFrames;
    ++GameFrame;
}

void InstallGameWorld(TacticalMapBase* map) {
    SizeObjectPools();
    TacticalMapBase* installed = map != nullptr ? map : &TheHeadlessMap;
    // The map's one-time set-up runs only when the map object changes; a second call with the same
    // map leaves its state alone. The layers and the logic list below are set up again on every
    // call.
    if (GameMap != installed) {
        GameMap = installed;
        installed->OneTimeInit();
    }
    for (DisplayLayer& layer : DisplayLayers) layer.OneTimeInit();
    ObjectLogicList.OneTimeInit();

    SetEventWorld(&TheGameEventWorld());
    InstallSoundAnswers();
    SetGameCheckObjectsHook(SumCheckedObjects);
}
