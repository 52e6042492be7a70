#include "tests/world/team_fixture.h"

#include "core/random.h"
#include "objects/anim.h"
#include "objects/game_sound.h"
#include "objects/path_find.h"
#include "objects/target.h"
#include "tests/support/object_lists.h"
#include "world/base_plan.h"
#include "world/cell.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"
#include "world/tactical_map.h"

std::vector<std::string> TeamTest::calls;
std::vector<const TroopType*> TeamTest::types;

namespace {

ObjectKind ObjectKindOf(ObjectKind type_kind) {
    switch (type_kind) {
        case ObjectKind::InfantryType: return ObjectKind::Infantry;
        case ObjectKind::AircraftType: return ObjectKind::Aircraft;
        case ObjectKind::BuildingType: return ObjectKind::Building;
        default: return ObjectKind::Unit;
    }
}

TargetKind PoolKindOf(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Infantry: return TargetKind::Infantry;
        case ObjectKind::Aircraft: return TargetKind::Aircraft;
        case ObjectKind::Building: return TargetKind::Building;
        default: return TargetKind::Unit;
    }
}

}  // namespace

TroopType::TroopType(ObjectKind kind, int8_t id, const char* name, uint16_t flags, int8_t weapon)
    : CombatType(1, name, false, false, false, true, true, false, false, 100, 0,
                 CombatTraits{id, flags, 2, 100, 1, 1, 0, 0, 10, -1, 0xFFFF, weapon, kNoWeapon}),
      kind_(kind) {}

GameObject* TroopType::CreateObject(int32_t house) const {
    ObjectPool* pool = PoolOfKind(PoolKindOf(ObjectKindOf(kind_)));
    if (pool == nullptr) return nullptr;
    void* slot = pool->AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) Trooper(this, house);
}

Trooper::Trooper(const TroopType* type, int32_t owner) : MobileUnit(owner), type_(type) {
    strength = type->max_strength;
}

ObjectKind Trooper::Kind() const { return ObjectKindOf(type_->Kind()); }

Target Trooper::AsTarget() const { return TargetOfPoolElement(PoolKindOf(Kind()), this); }

PassResult Trooper::CanEnterCell(CellNumber cell, int32_t) const {
    if (!CellOnMap(cell) || GameMap == nullptr) return PassResult::Blocked;
    const Cell& place = GameMap->CellAt(cell);
    if (place.land == LandType::Rock) return PassResult::Blocked;
    if (place.land == LandType::Water && Kind() != ObjectKind::Aircraft && type_->id != 13 && type_->id != 15)
        return PassResult::Blocked;
    for (GameObject* other = place.occupiers; other != nullptr; other = other->next) {
        if (other != this && other->IsActive()) return PassResult::Blocked;
    }
    return PassResult::Free;
}

bool Trooper::MarkOnMap(MarkMode mode) {
    const bool was_marked = IsMarked();
    if (!MobileUnit::MarkOnMap(mode)) return false;
    Cell& cell = GameMap->CellAt(CoordToCell(coord));
    if (mode == MarkMode::Put && !was_marked) CellAddOccupier(cell, this);
    if (mode == MarkMode::Lift && was_marked) CellRemoveOccupier(cell, this);
    return true;
}

Target Trooper::FindTarget(uint32_t flags) {
    if (scan_count < 8) scans[scan_count] = flags;
    ++scan_count;
    return quarry;
}

Trooper::~Trooper() {
    if (IsMarked() && GameMap != nullptr) CellRemoveOccupier(GameMap->CellAt(CoordToCell(coord)), this);
}

void Trooper::operator delete(void* element) {
    // The object is gone by now: each pool ignores an element that is not one of its slots.
    for (TargetKind kind :
         {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft, TargetKind::Building}) {
        if (ObjectPool* pool = PoolOfKind(kind)) pool->FreeToPool(element);
    }
}

void TeamTest::SetUp() {
    GameMap = &map_;
    map_.OneTimeInit();
    map_.Init();
    map_.SetMapBounds(1, 1, 62, 62);
    for (auto* pool : {&units_, &infantry_, &buildings_}) ASSERT_TRUE(pool->SetPoolCapacity(300));
    ASSERT_TRUE(aircraft_.SetPoolCapacity(30));
    GameFrame = 0;
    GameRunning = true;
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    ForcedPlacement = 0;
    StartGraceFrames = 0;
    BuildLevel = 10;
    PlayerCount = 0;
    SeedRandomNumbers(4321);
    calls.clear();
    types = {&e1_, &e2_, &tank_, &apc_, &harvester_, &lst_, &boat_, &tran_, &cargo_plane_, &fact_};
    ResetHouseTypes();
    HouseHooks = HouseWorldHooks{};
    EmptyObjectLists();
    HouseHooks.type_of = [](ObjectKind kind, int32_t id) -> const CombatType* {
        for (const TroopType* type : types) {
            if (type->Kind() == kind && type->id == id) return type;
        }
        return nullptr;
    };
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    FrontEndServices sidebar = NullFrontEndServices();
    sidebar.sidebar_add = [](int32_t id, int32_t kind) {
        calls.push_back("strip " + std::to_string(id) + " " + std::to_string(kind));
    };
    InstallFrontEndServices(sidebar);
    ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    // Waypoints 0 to 25 along row 10 from column 10; the view's and the landing zone's are not set.
    for (int32_t i = 0; i < kWaypointCount; ++i) Waypoints[i] = static_cast<int16_t>(i < 26 ? 650 + i : -1);
    ResetHousePool();
    SetPlayerHouse(nullptr);
    ResetTeamPool();
    ResetTeamTypePool();
    ResetTriggerPool();
    TheBasePlan.Clear();
}

void TeamTest::TearDown() {
    InstallFrontEndServices(NullFrontEndServices());
    ResetAnimPool();
    for (int16_t& waypoint : Waypoints) waypoint = -1;
    RecordGameSounds(nullptr);
    ResetTeamPool();
    GameRunning = false;
    for (auto* pool : {&units_, &infantry_, &aircraft_, &buildings_}) pool->ResetPool();
    ResetTeamTypePool();
    ResetTriggerPool();
    ResetHousePool();
    SetPlayerHouse(nullptr);
    TheBasePlan.Clear();
    HouseHooks = HouseWorldHooks{};
    EmptyObjectLists();
    GameMap = nullptr;
}

Trooper* TeamTest::Make(const TroopType& type, int32_t house, int32_t column, int32_t row) {
    auto* object = static_cast<Trooper*>(type.CreateObject(house));
    EXPECT_NE(object, nullptr);
    if (object != nullptr && column >= 0) {
        EXPECT_TRUE(object->PlaceOnMap(CellToCoord(CellAt(column, row)), 0));
    }
    return object;
}

House& TeamTest::NewHouse(int32_t id, bool human) {
    House* house = AllocateHouse(id);
    EXPECT_NE(house, nullptr);
    house->Set(HouseFlag::kHuman, human);
    return *house;
}

TeamType& TeamTest::NewTeamType(const char* name, const char* value) {
    TeamType* type = AllocateTeamType();
    EXPECT_NE(type, nullptr);
    ParseTeamType(*type, value, name);
    return *type;
}

Trigger& TeamTest::NewTrigger(const char* name, const char* value) {
    Trigger* trigger = AllocateTrigger();
    EXPECT_NE(trigger, nullptr);
    ParseTrigger(*trigger, value, name);
    return *trigger;
}

bool TeamTest::TeamLives(const Team* team) const {
    for (int32_t i = 0; i < TeamPool.LiveCount(); ++i) {
        if (TeamPool.LiveObjectAt(i) == team) return true;
    }
    return false;
}

bool TeamTest::RunFrames(Team* team, int32_t frames) {
    for (int32_t frame = 0; frame < frames; ++frame) {
        if (!TeamLives(team)) return false;
        team->RunTeamAI();
        ++GameFrame;
    }
    return TeamLives(team);
}
