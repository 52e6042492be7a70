#include "tests/objects/combat_fixture.h"

#include <algorithm>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/object_hooks.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/game_state.h"

std::vector<std::string> CombatTest::calls;
std::vector<std::string> CombatTest::hits;
int32_t CombatTest::player = 0;
int32_t CombatTest::money = 0;
std::vector<std::vector<int32_t>> CombatTest::alliances;
ProjectileTraits CombatTest::projectile;
bool CombatTest::keys[128];

FakeCombatType::FakeCombatType(ObjectKind kind, int8_t id, int8_t primary, int8_t secondary, uint16_t flags,
                               int32_t cost)
    : CombatType(1, "FAKE", false, false, false, true, true, false, false, 200, 0,
                 CombatTraits{id, flags, 2, cost, 1, 1, 0, 0, 10, -1, 0xFFFF, primary, secondary}),
      kind_(kind) {}

namespace {

TargetKind TargetKindFor(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Infantry: return TargetKind::Infantry;
        case ObjectKind::Aircraft: return TargetKind::Aircraft;
        case ObjectKind::Building: return TargetKind::Building;
        default: return TargetKind::Unit;
    }
}

}  // namespace

Combatant::Combatant(const FakeCombatType* type, int32_t owner) : CombatObject(owner), type_(type) {
    strength = type->max_strength;
    ammo = type->max_ammo;
    discovery |= DiscoveryFlag::kDoubleShot;
}

Target Combatant::AsTarget() const { return TargetOfPoolElement(TargetKindFor(Kind()), this); }

bool Combatant::MarkOnMap(MarkMode mode) {
    const bool was_marked = IsMarked();
    if (!CombatObject::MarkOnMap(mode)) return false;
    Cell& cell = GameMap->CellAt(CoordToCell(coord));
    if (mode == MarkMode::Put && !was_marked) CellAddOccupier(cell, this);
    if (mode == MarkMode::Lift && was_marked) CellRemoveOccupier(cell, this);
    return true;
}

DamageResult Combatant::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    CombatTest::Hits().push_back("hit " + std::to_string(PoolIndexOf()) + " distance " +
                                 std::to_string(distance) + " damage " + std::to_string(damage));
    return CombatObject::TakeDamage(damage, distance, warhead, source);
}

int32_t Combatant::PoolIndexOf() const {
    const ObjectPool* pool = PoolOfKind(TargetKindFor(Kind()));
    return pool != nullptr ? pool->PoolIndexOf(this) : -1;
}

void Combatant::operator delete(void* element) {
    if (ObjectPool* pool = PoolOfKind(TargetKindFor(static_cast<Combatant*>(element)->Kind()))) {
        pool->FreeToPool(element);
    }
}

void CombatTest::SetUp() {
    GameMap = &map_;
    map_.OneTimeInit();
    map_.Init();
    map_.SetMapBounds(1, 1, 62, 62);
    ObjectHooks = ObjectWorldHooks{};
    InstallCellMapObjectHooks();
    InstallDamageHook();
    CombatHooks = CombatWorldHooks{};
    calls.clear();
    hits.clear();
    player = 0;
    money = 0;
    alliances.clear();
    projectile = ProjectileTraits{};
    std::fill(std::begin(keys), std::end(keys), false);
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    GameFrame = 0;
    GameRunning = true;
    ForcedPlacement = 0;
    AllowVoice = false;
    ResetSelectedList();
    SeedRandomNumbers(12345);
    ASSERT_TRUE(units_.SetPoolCapacity(64));
    ASSERT_TRUE(infantry_.SetPoolCapacity(64));
    ASSERT_TRUE(aircraft_.SetPoolCapacity(8));
    ASSERT_TRUE(buildings_.SetPoolCapacity(16));

    ObjectHooks.player_house = [] { return player; };
    CombatHooks.houses_allied = [](int32_t a, int32_t b) {
        if (a == -1 || b == -1) return false;
        if (a == b) return true;
        for (const auto& pair : alliances) {
            if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a)) return true;
        }
        return false;
    };
    CombatHooks.house_is_human = [](int32_t house) { return house == player; };
    CombatHooks.house_money = [](int32_t) { return money; };
    CombatHooks.house_spend = [](int32_t house, int32_t credits) {
        money -= credits;
        calls.push_back("spend " + std::to_string(house) + " " + std::to_string(credits));
    };
    CombatHooks.projectile_traits = [](int32_t, ProjectileTraits& traits) {
        traits = projectile;
        return true;
    };
    RecordAttachedAnims(
        [](const AttachedAnimCall& call) { calls.push_back("anim " + std::to_string(call.type_id)); });
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Effect) calls.push_back("sound " + std::to_string(call.id));
    });
    CombatHooks.key_held = [](int32_t key) { return key >= 0 && key < 128 && keys[key]; };
}

void CombatTest::TearDown() {
    // The animations go first, while the objects they stick to still stand.
    ResetAnimPool();
    RecordGameSounds(nullptr);
    ResetSelectedList();
    units_.ResetPool();
    infantry_.ResetPool();
    aircraft_.ResetPool();
    buildings_.ResetPool();
    CombatHooks = CombatWorldHooks{};
    RecordAttachedAnims(nullptr);
    ObjectHooks = ObjectWorldHooks{};
    GameRunning = false;
    GameMap = nullptr;
}

Combatant* CombatTest::Make(const FakeCombatType& type, int32_t house, int32_t column, int32_t row) {
    TypedPool<Combatant>* pool = &units_;
    if (type.Kind() == ObjectKind::Infantry) pool = &infantry_;
    if (type.Kind() == ObjectKind::Aircraft) pool = &aircraft_;
    if (type.Kind() == ObjectKind::Building) pool = &buildings_;
    void* slot = pool->AllocateFromPool();
    EXPECT_NE(slot, nullptr);
    Combatant* object = ::new (slot) Combatant(&type, house);
    if (column >= 0) {
        ++ForcedPlacement;
        EXPECT_TRUE(object->PlaceOnMap(CellCentre(column, row), 0));
        --ForcedPlacement;
    }
    return object;
}

int32_t CombatTest::DrawsSince(uint32_t before) {
    uint32_t state = before;
    for (int32_t n = 0; n < 1000; ++n) {
        if (state == RandomLibraryState) return n;
        state = state * 1103515245u + 12345u;
    }
    return -1;
}

uint32_t CombatTest::StateAfterCalls(uint32_t before, int32_t lo, int32_t hi, int32_t calls) {
    const uint32_t now = RandomLibraryState;
    RandomLibraryState = before;
    for (int32_t i = 0; i < calls; ++i) RandomBetween(lo, hi);
    const uint32_t after = RandomLibraryState;
    RandomLibraryState = now;
    return after;
}
