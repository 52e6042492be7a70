/*
 * Checks how a target, one number made of a kind and an index, is turned into an object, a
 * coordinate or a cell number. The fixture builds small pools with known live and freed slots; the
 * look-ups are given the target alone and must find the pool by its kind. The tests ask for live,
 * freed and out-of-range indices, for cells, which are places without an object, and for kinds
 * that have no pool. A target that cannot be resolved gives null or 0.
 */
#include "objects/target.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/objects/object_fixture.h"

namespace {

// A record-less element for the pools of triggers, teams and team types.
struct PlainElement {
    uint32_t value;
};

// One pool of capacity 4 for every kind that has a pool, each with slot 1 live and slot 2 freed.
class TargetResolution : public ObjectTest {
  protected:
    static constexpr TargetKind kMapKinds[] = {
        TargetKind::Unit,     TargetKind::Infantry,   TargetKind::Building, TargetKind::Terrain,
        TargetKind::Aircraft, TargetKind::Projectile, TargetKind::Animation};
    static constexpr TargetKind kPlainKinds[] = {TargetKind::Trigger, TargetKind::Team, TargetKind::TeamType};

    // Takes three slots from each pool and gives back slot 2; the fourth is never handed out. The
    // object in slot i gets x = 0x0180 + i * 0x100, so slot 1 lies at (0x0280, 0x0280), the centre
    // of cell 2 * 64 + 2, which the tests below expect.
    void SetUp() override {
        ObjectTest::SetUp();
        for (const TargetKind kind : kMapKinds) {
            auto pool = std::make_unique<TypedPool<TestObject>>(kind);
            ASSERT_TRUE(pool->SetPoolCapacity(4));
            for (int i = 0; i < 3; ++i) {
                auto* object = ::new (pool->AllocateFromPool()) TestObject(&type_, kind);
                object->coord = MakeCoord(0x0180 + i * 0x100, 0x0280);
                // Terrain is kept out of the combat objects, so TargetToCombatGameObject can be
                // seen to turn down a live map object.
                object->combat = kind != TargetKind::Terrain;
            }
            pool->FreeToPool(pool->PoolElementAt(2));
            map_pools_[Index(kind)] = std::move(pool);
        }
        for (const TargetKind kind : kPlainKinds) {
            auto pool = std::make_unique<TypedPool<PlainElement>>(kind);
            ASSERT_TRUE(pool->SetPoolCapacity(4));
            for (int i = 0; i < 3; ++i) pool->AllocateFromPool();
            pool->FreeToPool(pool->PoolElementAt(2));
            plain_pools_[Index(kind)] = std::move(pool);
        }
    }
    // SetUp built the objects in pool memory with placement new, so the destructors of those still
    // live are called by hand, before the base fixture is taken down. Entries for kinds without
    // such a pool are null.
    void TearDown() override {
        for (auto& pool : map_pools_) {
            if (pool == nullptr) continue;
            for (int32_t i = 0; i < pool->LiveCount(); ++i) pool->LiveObjectAt(i)->~TestObject();
        }
        ObjectTest::TearDown();
    }

    static int Index(TargetKind kind) { return static_cast<int>(kind); }
    // Gives the slot's address untyped, from whichever of the two arrays holds the kind, and null
    // for a kind in neither. The tests compare look-up results with it.
    void* Element(TargetKind kind, int32_t index) {
        if (map_pools_[Index(kind)]) return map_pools_[Index(kind)]->PoolElementAt(index);
        if (plain_pools_[Index(kind)]) return plain_pools_[Index(kind)]->PoolElementAt(index);
        return nullptr;
    }

    TestType type_;
    // Indexed by kind. The kind takes the top four bits of a target (0x6001 is kind 6, index 1),
    // so 16 entries cover each value it can have.
    std::unique_ptr<TypedPool<TestObject>> map_pools_[16];
    std::unique_ptr<TypedPool<PlainElement>> plain_pools_[16];
};

TEST_F(TargetResolution, EveryKindLiveFreedAndPastTheCapacity) {
    // Kinds without a pool run through the same checks: live is null for them, so the object
    // look-ups must answer null.
    for (int kind_number = 0; kind_number <= 12; ++kind_number) {
        const auto kind = static_cast<TargetKind>(kind_number);
        const bool map_kind = map_pools_[kind_number] != nullptr;
        void* live = Element(kind, 1);
        const Target live_target = MakeTarget(kind, 1);
        const Target freed_target = MakeTarget(kind, 2);
        // Index 4 is the first one past a capacity of 4; 0xFFF below is the highest that twelve
        // bits can hold.
        const Target past_target = MakeTarget(kind, 4);
        SCOPED_TRACE(kind_number);

        EXPECT_EQ(static_cast<void*>(TargetToObject(live_target)), map_kind ? live : nullptr);
        EXPECT_EQ(TargetToObject(freed_target), nullptr);
        EXPECT_EQ(TargetToObject(past_target), nullptr);
        EXPECT_EQ(TargetToObject(MakeTarget(kind, 0xFFF)), nullptr);

        // Lambdas without captures convert to plain function pointers. They bring the different
        // return types down to void*, so one loop can compare addresses.
        const struct {
            TargetKind kind;
            void* (*resolve)(Target);
        } single_kind[] = {
            {TargetKind::Unit, [](Target t) -> void* { return TargetToUnit(t); }},
            {TargetKind::Infantry, [](Target t) -> void* { return TargetToInfantry(t); }},
            {TargetKind::Building, [](Target t) -> void* { return TargetToBuilding(t); }},
            {TargetKind::Aircraft, [](Target t) -> void* { return TargetToAircraft(t); }},
            {TargetKind::Trigger, [](Target t) -> void* { return TargetToTrigger(t); }},
            {TargetKind::Team, [](Target t) -> void* { return TargetToTeam(t); }},
            {TargetKind::TeamType, [](Target t) -> void* { return TargetToTeamType(t); }},
        };
        for (const auto& lookup : single_kind) {
            // A look-up for a single kind turns down live targets of other kinds: a live infantry
            // target gives null from TargetToUnit.
            EXPECT_EQ(lookup.resolve(live_target), lookup.kind == kind ? live : nullptr) << int(lookup.kind);
            EXPECT_EQ(lookup.resolve(freed_target), nullptr) << int(lookup.kind);
            EXPECT_EQ(lookup.resolve(past_target), nullptr) << int(lookup.kind);
        }

        const bool combat = map_kind && kind != TargetKind::Terrain;  // terrain is no combat object
        EXPECT_EQ(static_cast<void*>(TargetToCombatGameObject(live_target)), combat ? live : nullptr);

        const Coordinate expected_coord = map_kind ? MakeCoord(0x0280, 0x0280) : 0;
        // A cell's index is itself a place, so it yields a coordinate without a pool;
        // CellsAndUnsetTargets checks that.
        if (kind != TargetKind::Cell) {
            EXPECT_EQ(TargetToCoord(live_target), expected_coord);
            EXPECT_EQ(TargetToDockingCoord(live_target), expected_coord);
            EXPECT_EQ(TargetToCoord(freed_target), 0u);
        }
    }
}

TEST_F(TargetResolution, CellsAndUnsetTargets) {
    const Target cell = CellToTarget(5 * 64 + 9);
    EXPECT_EQ(TargetToObject(cell), nullptr);
    // Cell 5 * 64 + 9 is column 9, row 5. Its centre is x = 9 * 256 + 128 = 0x0980 and y = 5 * 256
    // + 128 = 0x0580.
    EXPECT_EQ(TargetToCoord(cell), MakeCoord(0x0980, 0x0580));
    EXPECT_EQ(TargetToDockingCoord(cell), MakeCoord(0x0980, 0x0580));
    EXPECT_EQ(TargetToCellNumber(cell), 5 * 64 + 9);
    EXPECT_EQ(TargetToCoord(0), 0u);
    EXPECT_EQ(TargetToCellNumber(0), 0);
    EXPECT_EQ(TargetToObject(0), nullptr);
    EXPECT_EQ(TargetToObject(MakeTarget(TargetKind::Template, 1)), nullptr);
    EXPECT_EQ(TargetToCellNumber(MakeTarget(TargetKind::Unit, 1)), 2 * 64 + 2);
}

TEST_F(TargetResolution, ALookUpGivesTheObjectAndThePlaceTogether) {
    const struct {
        Target target;
        void* object;
        Coordinate coord;
    } cases[] = {
        {MakeTarget(TargetKind::Unit, 1), Element(TargetKind::Unit, 1), MakeCoord(0x0280, 0x0280)},
        {MakeTarget(TargetKind::Unit, 2), nullptr, 0},  // freed: no object, coordinate 0
        {CellToTarget(5 * 64 + 9), nullptr, MakeCoord(0x0980, 0x0580)},
        {MakeTarget(TargetKind::Team, 1), nullptr, 0},
        {kNoTarget, nullptr, 0},
    };
    for (const auto& c : cases) {
        const AimedTarget aimed = LookUpTarget(c.target);
        EXPECT_EQ(aimed.target, c.target);
        EXPECT_EQ(static_cast<void*>(aimed.object), c.object) << std::hex << c.target;
        EXPECT_EQ(aimed.coord, c.coord) << std::hex << c.target;
    }
}

TEST_F(TargetResolution, LiveListsGiveMapObjectsOnlyFromPoolsOfThem) {
    for (const TargetKind kind : kMapKinds) {
        const ObjectPool* pool = map_pools_[Index(kind)].get();
        EXPECT_EQ(static_cast<void*>(pool->LiveMapObjectAt(0)), Element(kind, 0));
        EXPECT_EQ(static_cast<void*>(pool->LiveMapObjectAt(1)), Element(kind, 1));
        EXPECT_EQ(pool->LiveMapObjectAt(2), nullptr);  // two live elements
        EXPECT_EQ(pool->LiveMapObjectAt(-1), nullptr);
    }
    for (const TargetKind kind : kPlainKinds) {
        EXPECT_NE(plain_pools_[Index(kind)]->LiveElementAt(0), nullptr);
        // The element is live but no map object, so the answer is null and not a pointer of the
        // wrong type.
        EXPECT_EQ(plain_pools_[Index(kind)]->LiveMapObjectAt(0), nullptr);
    }
}

TEST_F(TargetResolution, PoolElementsAnswerWithTheirKindAndIndex) {
    auto* object = static_cast<TestObject*>(Element(TargetKind::Aircraft, 1));
    EXPECT_EQ(object->AsTarget(), 0x6001);
    EXPECT_EQ(TargetOfPoolElement(TargetKind::Team, Element(TargetKind::Team, 1)), 0xB001);
    EXPECT_EQ(TargetOfPoolElement(TargetKind::Team, nullptr), 0);
    EXPECT_EQ(TargetOfPoolElement(TargetKind::Cell, object), 0);  // no pool for cells
}

}  // namespace
