/*
 * Sets up a small world in which combat objects can be made, placed, hit and destroyed, and
 * records what happens to them as text. SetUp puts the shared globals into a known state and sizes
 * the pools; Make then builds an object inside a pool slot, and the object's own methods keep the
 * cell occupier lists and the pools in step with it. The remaining helpers feed modifier keys to
 * the keyboard code and replay the random generator.
 */
#include "tests/objects/combat_fixture.h"

#include <algorithm>

#include "core/keyboard.h"
#include "core/random.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "platform/keyboard_controller.h"
#include "tests/support/object_lists.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"

// These are static because the recorders and Combatant::TakeDamage write to them without a fixture
// at hand. They outlive a test, so SetUp has to empty them.
std::vector<std::string> CombatTest::calls;
std::vector<std::string> CombatTest::hits;
HouseId CombatTest::player = HouseId::kGoodGuy;

// The fakes share a maximum strength of 200, which keeps health ratios easy to work out: strength
// 50 gives 50 × 256 / 200 = 64.
FakeCombatType::FakeCombatType(ObjectKind kind, int8_t id, int8_t primary, int8_t secondary, uint16_t flags,
                               int32_t cost)
    : CombatType(1, "FAKE", {.selectable = true, .targetable = true}, 200, 0,
                 CombatTraits{id, flags, 2, cost, 1, 1, 0, 0, 10, -1, 0xFFFF, primary, secondary}),
      kind_(kind) {}

namespace {

// Must agree with the pool choice in Make, which also falls back to units; otherwise an object
// would be looked up in a pool it does not live in.
TargetKind TargetKindFor(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Infantry: return TargetKind::Infantry;
        case ObjectKind::Aircraft: return TargetKind::Aircraft;
        case ObjectKind::Building: return TargetKind::Building;
        default: return TargetKind::Unit;
    }
}

}  // namespace

Combatant::Combatant(const FakeCombatType* type, HouseId owner) : CombatObject(owner), type_(type) {
    strength = type->max_strength;
    ammo = type->max_ammo;
    discovery |= DiscoveryFlag::kDoubleShot;
}

Target Combatant::AsTarget() const { return TargetOfPoolElement(TargetKindFor(Kind()), this); }

bool Combatant::MarkOnMap(MarkMode mode) {
    // Read before the base call, which may change the mark. Only a real change then touches the
    // occupier list, so a second Put does not add the object twice.
    const bool was_marked = IsMarked();
    if (!CombatObject::MarkOnMap(mode)) return false;
    Cell& cell = GameMap->CellAt(CoordToCell(coord));
    if (mode == MarkMode::Put && !was_marked) CellAddOccupier(cell, this);
    if (mode == MarkMode::Lift && was_marked) CellRemoveOccupier(cell, this);
    return true;
}

DamageResult Combatant::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // Recorded before the base call, since damage is a reference that the call may change. The
    // index counts within one kind's pool, so a tank and a plane can both be "hit 0".
    CombatTest::Hits().push_back("hit " + std::to_string(PoolIndexOf()) + " distance " +
                                 std::to_string(distance) + " damage " + std::to_string(damage));
    return CombatObject::TakeDamage(damage, distance, warhead, source);
}

int32_t Combatant::PoolIndexOf() const {
    const ObjectPool* pool = PoolOfKind(TargetKindFor(Kind()));
    return pool != nullptr ? pool->PoolIndexOf(this) : -1;
}

void Combatant::operator delete(void* element) {
    // The object is destroyed by now, so its kind cannot be asked: the pool is the one whose slots hold
    // the element.
    for (uint8_t kind = 0; kind < 16; ++kind) {
        ObjectPool* pool = PoolOfKind(static_cast<TargetKind>(kind));
        if (pool == nullptr) continue;
        const int32_t index = pool->PoolIndexOf(element);
        // The range is checked before the slot is asked for, and the address must equal the slot's
        // start, so a pool that does not hold the element is passed over.
        if (index >= 0 && index < pool->Capacity() && pool->PoolElementAt(index) == element) {
            pool->FreeToPool(element);
            return;
        }
    }
}

void CombatTest::SetUp() {
    world_.Begin(map_);
    EmptyObjectLists();
    calls.clear();
    hits.clear();
    player = HouseId::kGoodGuy;
    // Sides 0 to 2, each allied with itself only; side 0 is the human player's.
    TestSides::Make({HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral});
    TestSides::SetHuman(HouseId::kGoodGuy);
    ResetEventQueues();
    // The keyboard as the game sets it up, no key held.
    KeyboardRemove();
    platform::ResetBiosKeyboard();
    KeyboardInstall(KeyboardBlockImage);
    KeyFlagsClear(0x0DEE);
    GameType = GameMode::Single;
    SpecialOptions = 0;
    ScenarioSetupDepth = 0;
    GameFrame = 0;
    GameRunning = true;
    ForcedPlacement = 0;
    ResetSelectedList();
    // A fixed seed makes the draws the same on each run.
    SeedRandomNumbers(12345);
    ASSERT_TRUE(units_.SetPoolCapacity(64));
    ASSERT_TRUE(infantry_.SetPoolCapacity(64));
    ASSERT_TRUE(aircraft_.SetPoolCapacity(8));
    ASSERT_TRUE(buildings_.SetPoolCapacity(16));
    ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));

    player_side_.Make(player);
    RecordAttachedAnims(
        [](const AttachedAnimCall& call) { calls.push_back("anim " + std::to_string(call.type_id)); });
    RecordGameSounds([](const GameSoundCall& call) {
        // Other kinds of sound are left out, so `calls` holds only effects.
        if (call.kind == GameSoundKind::Effect) calls.push_back("sound " + std::to_string(call.id));
    });
}

// A test may call TearDown and SetUp itself midway, so the pair has to work more than once on the
// same fixture.
void CombatTest::TearDown() {
    KeyboardRemove();
    RecordGameSounds(nullptr);
    ResetSelectedList();
    units_.ResetPool();
    infantry_.ResetPool();
    aircraft_.ResetPool();
    buildings_.ResetPool();
    RecordAttachedAnims(nullptr);
    EmptyObjectLists();
    player_side_.Release();
    ResetHouseState();
    ResetEventQueues();
    GameRunning = false;
    world_.End();
}

void CombatTest::HoldKey(int32_t key, bool down) {
    // The keyboard controller's bytes of each modifier key: pressed, and with bit 7 released.
    struct Scan {
        int32_t key;
        bool extended;
        uint8_t code;
    };
    static constexpr Scan kScans[] = {
        {kKeyLeftShift, false, 0x2A}, {kKeyRightShift, false, 0x36}, {kKeyLeftCtrl, false, 0x1D},
        {kKeyRightCtrl, true, 0x1D},  {kKeyLeftAlt, false, 0x38},    {kKeyRightAlt, true, 0x38},
    };
    for (const Scan& scan : kScans) {
        if (scan.key != key) continue;
        std::vector<uint8_t> bytes;
        // The right Ctrl and Alt keys share their code with the left ones and differ only by this
        // prefix: right Ctrl sends E0 1D when pressed and E0 9D when released.
        if (scan.extended) bytes.push_back(0xE0);
        bytes.push_back(static_cast<uint8_t>(down ? scan.code : scan.code | 0x80));
        platform::SendKeyboardBytes(bytes);
        KeyQueueClear();
    }
}

void CombatTest::SetLogicList(std::initializer_list<GameObject*> objects) {
    ObjectLogicList.Clear();
    for (GameObject* object : objects) ObjectLogicList.Add(object);
}

Combatant* CombatTest::Make(const FakeCombatType& type, HouseId house, int32_t column, int32_t row) {
    TypedPool<Combatant>* pool = &units_;
    if (type.Kind() == ObjectKind::Infantry) pool = &infantry_;
    if (type.Kind() == ObjectKind::Aircraft) pool = &aircraft_;
    if (type.Kind() == ObjectKind::Building) pool = &buildings_;
    void* slot = pool->AllocateFromPool();
    EXPECT_NE(slot, nullptr);
    Combatant* object = ::new (slot) Combatant(&type, house);
    // A negative column leaves the object off the map, as passengers need.
    if (column >= 0) {
        ++ForcedPlacement;
        EXPECT_TRUE(object->PlaceOnMap(CellCentre(column, row), 0));
        --ForcedPlacement;
    }
    return object;
}

int32_t CombatTest::DrawsSince(uint32_t before) {
    uint32_t state = before;
    // Steps a copy of the state until it meets the present one: from 0, one draw gives 12345 and
    // the result is 1. After 999 steps without a match the answer is -1.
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
    // EXPECT_EQ holds RandomLibraryState by reference and compares after this function has run.
    // Without putting the state back, the test would compare the replayed value with itself and
    // pass whatever happened.
    RandomLibraryState = now;
    return after;
}
