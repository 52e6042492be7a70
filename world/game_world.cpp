#include "world/game_world.h"

#include "world/save_game.h"

#include "media/sound_game_hooks.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/building_hooks.h"
#include "objects/bullet.h"
#include "objects/combat_hooks.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/mobile_object.h"
#include "objects/object_hooks.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "objects/type_tables.h"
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
#include "world/house_hooks.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/tactical_map.h"
#include "world/team.h"
#include "world/team_hooks.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/trigger.h"

namespace {

TacticalMapBase TheHeadlessMap;

template <typename Pool>
void SizePool(Pool& pool, const char* name) {
    const PoolLayout* layout = PoolLayoutOf(name);
    if (layout != nullptr && pool.Capacity() == 0) pool.SetPoolCapacity(layout->capacity);
}

void SizePools() {
    SizePool(FactoryPool, "Factory");
    SizePool(TerrainPool, "Terrain");
    SizePool(InfantryPool, "Infantry");
    SizePool(BulletPool, "Bullet");
    SizePool(BuildingPool, "Building");
    SizePool(AnimPool, "Anim");
    SizePool(HousePool, "House");
    SizePool(UnitPool, "Unit");
    SizePool(TriggerPool, "Trigger");
    SizePool(TeamTypePool, "TeamType");
    SizePool(TeamPool, "Team");
    SizePool(AircraftPool, "Aircraft");
}

// The objects of the other classes, by the ObjectKind number of their type.
CombatObject* MakeObject(int32_t kind, int32_t type, int32_t house) {
    if (kind == static_cast<int32_t>(ObjectKind::InfantryType)) return CreateInfantry(type, house);
    if (kind == static_cast<int32_t>(ObjectKind::UnitType)) return CreateUnit(type, house);
    if (kind == static_cast<int32_t>(ObjectKind::AircraftType)) return CreateAircraft(type, house);
    return nullptr;
}

// The game check covers infantry, then units, then buildings, each in its pool's live-list order.
void SumCheckedObjects(uint32_t* check) {
    for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i) {
        const Infantry* infantry = InfantryPool.LiveObjectAt(i);
        CrcStep(check, infantry->coord + infantry->facing.current);
    }
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        const Unit* unit = UnitPool.LiveObjectAt(i);
        CrcStep(check, unit->coord + unit->facing.current + unit->turret.current);
    }
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        const Building* building = BuildingPool.LiveObjectAt(i);
        CrcStep(check, building->coord + building->facing.current);
    }
}

void InstallBuildingHooks() {
    BuildingHooks.scenario_number = []() -> int32_t { return static_cast<int32_t>(ScenarioNumber); };
    BuildingHooks.house_type_from_name = HouseTypeFromName;
    BuildingHooks.make_object = MakeObject;
    BuildingHooks.add_power = [](int32_t id, int32_t delta) {
        if (House* house = HouseOfTypeId(id)) house->power_output += delta;
    };
    BuildingHooks.add_drain = [](int32_t id, int32_t delta) {
        if (House* house = HouseOfTypeId(id)) house->power_drain += delta;
    };
    BuildingHooks.change_storage = [](int32_t id, int32_t delta, bool keep) {
        if (House* house = HouseOfTypeId(id)) ChangeStorageCapacity(*house, keep, delta);
    };
    BuildingHooks.stored_mineral = [](int32_t id) -> int32_t {
        House* house = HouseOfTypeId(id);
        return house != nullptr ? house->stored : 0;
    };
    BuildingHooks.storage_capacity = [](int32_t id) -> int32_t {
        House* house = HouseOfTypeId(id);
        return house != nullptr ? house->capacity : 0;
    };
    BuildingHooks.store_harvest = [](int32_t id, int32_t amount) {
        if (House* house = HouseOfTypeId(id)) StoreHarvest(*house, amount);
    };
    BuildingHooks.credit = [](int32_t id, int32_t amount) {
        if (House* house = HouseOfTypeId(id)) AddCredits(*house, amount);
    };
    BuildingHooks.power_ratio = [](int32_t id) -> int32_t {
        House* house = HouseOfTypeId(id);
        return house != nullptr ? static_cast<int32_t>(PowerRatio(*house)) : static_cast<int32_t>(kFullPower);
    };
    BuildingHooks.production_allowed = [](int32_t id) {
        House* house = HouseOfTypeId(id);
        return house != nullptr && house->Has(HouseFlag::kProductionAllowed);
    };
    BuildingHooks.find_trigger = [](const char* name) -> Trigger* {
        return FindTriggerByName(name);
    };
    BuildingHooks.trigger_attached = [](Trigger& trigger) {
        ++trigger.holders;
    };
    BuildingHooks.allocate_factory = AllocateFactory;
    BuildingHooks.set_product = [](Factory& factory, int32_t id, int32_t kind, int32_t type) {
        return SetProductType(factory, HouseOfTypeId(id),
                              CombatTypeOfKind(static_cast<ObjectKind>(kind), type));
    };
    BuildingHooks.start_factory = [](Factory& factory) { StartFactory(factory); };
    BuildingHooks.factory_completed = FactoryHasCompleted;
    BuildingHooks.factory_running = FactoryIsRunning;
    BuildingHooks.factory_product = FactoryProduct;
    BuildingHooks.factory_take_completed = FactoryTakeCompleted;
    BuildingHooks.abandon_factory = [](Factory& factory) { AbandonFactory(factory); };
    BuildingHooks.free_factory = [](Factory& factory) {
        DestroyFactory(factory);
        FreeFactory(&factory);
    };
}

void InstallObjectHooks() {
    CombatHooks.logic_count = []() -> int32_t { return static_cast<int32_t>(ObjectLogicList.Count()); };
    CombatHooks.logic_at = [](int32_t index) -> GameObject* { return ObjectLogicList[index]; };
    CombatHooks.cell_visible_to_player = [](CellNumber cell) {
        return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellVisible) != 0;
    };
    CombatHooks.cell_mapped_for_player = [](CellNumber cell) {
        return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellMapped) != 0;
    };
    CombatHooks.reveal_around_for_player = [](CellNumber cell, int32_t radius) {
        if (GameMap != nullptr) GameMap->RevealAround(false, radius, cell);
    };
    CombatHooks.queue_mission_event = [](Target object, Mission mission, Target target, Target destination) {
        return QueueMegaMissionEvent(object, static_cast<uint8_t>(mission), target, destination);
    };

    HouseHooks.type_of = CombatTypeOfKind;
}

void InstallMapHooks() {}

// The sound engine's questions about the game: where on the map an effect is, where the view stands,
// and the game's mode, scenario and option bits. The player's volumes, the options' flags and the
// texts are the front end's answers.
void InstallSoundAnswers() {
    SoundHooks.cellOf = [](uint32_t coordinate) -> int32_t { return CoordToCell(coordinate); };
    SoundHooks.cellInView = [](int32_t cell) {
        return GameMap != nullptr && GameMap->IsCellInView(static_cast<CellNumber>(cell));
    };
    SoundHooks.viewCell = []() -> int32_t {
        const TacticalMapBase* map = GameTacticalMap();
        return map != nullptr ? map->ViewTopLeftCell() : 0;
    };
    SoundHooks.viewWidth = []() -> int32_t {
        const TacticalMapBase* map = GameTacticalMap();
        return map != nullptr ? map->ViewWidth() : 0;
    };
    SoundHooks.cellColumn = [](int32_t cell) -> int32_t { return cell % 64; };  // 64 cells a row
    SoundHooks.cellDistance = [](int32_t from, int32_t to) -> int32_t {
        return CellDistance(static_cast<CellNumber>(from), static_cast<CellNumber>(to));
    };
    SoundHooks.gameType = []() -> int32_t { return static_cast<int32_t>(GameType); };
    SoundHooks.scenarioNumber = []() -> int32_t { return static_cast<int32_t>(ScenarioNumber); };
}

}  // namespace

TacticalMapBase& HeadlessTacticalMap() { return TheHeadlessMap; }

void RunGameFrame() {
    SortLayerPass(DisplayLayers[0]);
    RunLogicPass(ObjectLogicList);
    ProcessEventQueue();
    if (StartGraceFrames > 0) --StartGraceFrames;
    ++GameFrame;
}

void InstallGameWorld(TacticalMapBase* map) {
    SizePools();
    TacticalMapBase* installed = map != nullptr ? map : &TheHeadlessMap;
    if (GameMap != installed) {
        GameMap = installed;
        installed->OneTimeInit();
    }
    for (DisplayLayer& layer : DisplayLayers) layer.OneTimeInit();
    ObjectLogicList.OneTimeInit();

    SetEventWorld(&TheGameEventWorld());
    InstallCellMapObjectHooks();
    InstallLayerHooks();
    InstallHouseHooks();
    InstallDamageHook();
    InstallAnimHooks();
    InstallBulletHooks();
    InstallBuildingHooks();
    InstallObjectHooks();
    InstallMapHooks();
    InstallUnitHooks();
    InstallTeamHooks();
    InstallTriggerHooks();
    InstallAircraftHooks();
    InstallSoundAnswers();
    InstallSaveGameHooks();
    SetGameCheckObjectsHook(SumCheckedObjects);
    InstallSaveGameHooks();
}
