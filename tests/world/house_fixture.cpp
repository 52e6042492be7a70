#include "house_fixture.h"

#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "world/game_session.h"
#include "world/house_ai.h"

std::vector<std::string> HouseTest::calls;
std::vector<const SideType*> HouseTest::types;

namespace {

ObjectKind ObjectKindOf(ObjectKind type_kind) {
    switch (type_kind) {
        case ObjectKind::InfantryType: return ObjectKind::Infantry;
        case ObjectKind::AircraftType: return ObjectKind::Aircraft;
        case ObjectKind::BuildingType: return ObjectKind::Building;
        default: return ObjectKind::Unit;
    }
}

TargetKind TargetKindOf(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Infantry: return TargetKind::Infantry;
        case ObjectKind::Aircraft: return TargetKind::Aircraft;
        case ObjectKind::Building: return TargetKind::Building;
        default: return TargetKind::Unit;
    }
}

}  // namespace

SideType::SideType(ObjectKind kind, int8_t id, int32_t cost, uint8_t level, int32_t prerequisites,
                   uint16_t owners)
    : CombatType(1, "SIDE", false, false, false, true, true, false, false, 256, 0,
                 CombatTraits{id, CombatTypeFlag::kBuildable, 2, cost, level, level, prerequisites, 0, 10, -1,
                              owners, kNoWeapon, kNoWeapon}),
      kind_(kind) {}

GameObject* SideType::CreateObject(int32_t house) const {
    ObjectPool* pool = PoolOfKind(TargetKindOf(ObjectKindOf(kind_)));
    if (pool == nullptr) return nullptr;
    void* slot = pool->AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) SideObject(this, house);
}

SideObject::SideObject(const SideType* type, int32_t owner) : CombatObject(owner), type_(type) {
    strength = type->max_strength;
}

ObjectKind SideObject::Kind() const { return ObjectKindOf(type_->Kind()); }

Target SideObject::AsTarget() const { return TargetOfPoolElement(TargetKindOf(Kind()), this); }

DamageResult SideObject::TakeDamage(int32_t& damage, int32_t, int32_t warhead, GameObject*) {
    if (log != nullptr)
        log->push_back("damage " + std::to_string(damage) + " warhead " + std::to_string(warhead));
    strength = static_cast<uint16_t>(strength > damage ? strength - damage : 0);
    return DamageResult::Damaged;
}

void SideObject::operator delete(void* element) {
    if (ObjectPool* pool = PoolOfKind(TargetKindOf(static_cast<SideObject*>(element)->Kind()))) {
        pool->FreeToPool(element);
    }
}

void HouseTest::SetUp() {
    for (auto* pool : {&units_, &infantry_, &aircraft_, &buildings_}) ASSERT_TRUE(pool->SetPoolCapacity(40));
    GameFrame = 0;
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    BuildLevel = 10;
    BonusMissionMode = false;
    MultiplayerUnitCount = 0;
    StartGraceFrames = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
    PlayerCount = 0;
    calls.clear();
    types.clear();
    ResetHouseTypes();
    HouseHooks = HouseWorldHooks{};
    HouseHooks.type_of = [](ObjectKind kind, int32_t id) -> const CombatType* {
        for (const SideType* type : types) {
            if (type->Kind() == kind && type->id == id) return type;
        }
        return nullptr;
    };
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Speech) calls.push_back("speech " + std::to_string(call.id));
    });
    ResetHousePool();
    ResetFactoryPool();
}

void HouseTest::TearDown() {
    ResetFactoryPool();
    ResetHousePool();
    HouseHooks = HouseWorldHooks{};
    RecordGameSounds(nullptr);
    GameType = GameMode::Single;
}

SideObject* HouseTest::Make(const SideType& type, int32_t house, bool off_map) {
    auto* object = static_cast<SideObject*>(type.CreateObject(house));
    EXPECT_NE(object, nullptr);
    if (object != nullptr && !off_map) object->PutOnMap();
    return object;
}

House& HouseTest::NewHouse(int32_t id) {
    House* house = AllocateHouse(id);
    EXPECT_NE(house, nullptr);
    return *house;
}

void HouseTest::Register(const SideType& type) { types.push_back(&type); }
