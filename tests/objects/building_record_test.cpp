/*
 * Checks that a building survives being written to bytes and read back, and that damaged bytes are
 * turned down. Pointers are first encoded as numbers, since the record holds a factory as its pool
 * index plus 1, with 0 for none. One test sends two buildings through a save, a pool reset and a
 * load, then compares fields and whole records. The other takes one good record and tries altered
 * values in it, at and beyond the limits of several fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/building.h"
#include "objects/factory.h"
#include "objects/target.h"
#include "tests/objects/building_fixture.h"
#include "tests/objects/record_cases.h"

// The saved-game record of a building: a round trip through a pool block with and without a factory,
// its layout after the combat level, and the values a reader refuses.

namespace {

class BuildingRecordTest : public BuildingTest {
  protected:
    static std::vector<uint8_t> Record(const Building& b) { return RecordBytes(b); }
    // Saves the building pool, empties it and loads it back; false when the load refused.
    static bool SaveAndLoad() {
        // The encoded form is needed only while the pool is written, so the live buildings are
        // decoded again straight after the save.
        BuildingPool.EncodePoolPointers();
        MemoryRecordStream stream;
        EXPECT_TRUE(BuildingPool.SavePool(stream));
        BuildingPool.DecodePoolPointers();
        BuildingPool.ResetPool();
        EXPECT_EQ(BuildingPool.LiveCount(), 0);
        MemoryRecordStream in(stream.Bytes());
        // A refused load returns before the decode step, so pointers are decoded only after a load
        // that succeeded.
        if (!BuildingPool.LoadPool(in)) return false;
        BuildingPool.DecodePoolPointers();
        return true;
    }
};

TEST_F(BuildingRecordTest, RoundTripKeepsTheFactoryByItsPoolIndexAndNoneAsNone) {
    Building* plain = Place(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    Building* weap = Place(BuildingId::kWeap, HouseId::kBadGuy, 20, 20);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(weap, nullptr);
    // Takes pool index 0, so that the job below gets index 1 and its coded number 2 differs from
    // both the 0 of no factory and the bare index.
    AllocateFactory();
    Factory* job = AllocateFactory();
    ASSERT_NE(job, nullptr);
    weap->factory = job;
    weap->demolisher = plain->AsTarget();
    weap->anim_state = BuildingAnimState::Active;
    weap->last_strength = 0x12345678;
    weap->exit_countdown = {77, 5};

    weap->EncodePointers();
    EXPECT_EQ(weap->coded_factory, 2);  // pool index 1, plus 1
    plain->EncodePointers();
    EXPECT_EQ(plain->coded_factory, 0);
    const std::vector<uint8_t> weap_bytes = Record(*weap);
    const std::vector<uint8_t> plain_bytes = Record(*plain);
    // The building level follows the combat level: type id, factory number, then the rest; the tail
    // past the fields is zero.
    const uint8_t* level = weap_bytes.data() + kCombatObjectRecordSize;
    EXPECT_EQ(level[0], BuildingId::kWeap);
    EXPECT_EQ(level[4], 2);
    EXPECT_EQ(plain_bytes[kCombatObjectRecordSize], BuildingId::kPyle);
    EXPECT_EQ(plain_bytes[kCombatObjectRecordSize + 4], 0);
    for (uint32_t i = kCombatObjectRecordSize + 35; i < Building::kRecordSize; ++i)
        EXPECT_EQ(weap_bytes[i], 0);

    ASSERT_TRUE(SaveAndLoad());
    // The earlier building pointers date from before the reset, so both buildings are fetched
    // anew, in the order they were placed.
    ASSERT_EQ(BuildingPool.LiveCount(), 2);
    Building* loaded_plain = BuildingPool.LiveObjectAt(0);
    Building* loaded_weap = BuildingPool.LiveObjectAt(1);
    // The factory pool is not reset by the round trip, so index 1 still leads to the very same
    // job.
    EXPECT_EQ(loaded_weap->factory, job);
    EXPECT_EQ(loaded_plain->factory, nullptr);
    EXPECT_EQ(loaded_weap->Type()->id, BuildingId::kWeap);
    EXPECT_EQ(loaded_weap->anim_state, BuildingAnimState::Active);
    EXPECT_EQ(TargetToBuilding(loaded_weap->demolisher), loaded_plain);
    // The load left the pointers decoded; they must be encoded again before the bytes can match
    // the first record.
    loaded_weap->EncodePointers();
    EXPECT_EQ(Record(*loaded_weap), weap_bytes);
}

TEST_F(BuildingRecordTest, ReaderRefusesValuesOutOfRange) {
    Building* b = Place(BuildingId::kFact, HouseId::kGoodGuy, 10, 10);
    ASSERT_NE(b, nullptr);
    AllocateFactory();  // the factory pool has its capacity
    b->EncodePointers();
    const std::vector<uint8_t> good = Record(*b);
    const uint32_t level = kCombatObjectRecordSize;
    // Each row gives an offset, the bytes put there and whether the record should load. Factory
    // numbers are one above the pool index, so the capacity itself names the last slot and one
    // more is refused. In the side byte 255 means none, yet 0x80 and 0xFE, also negative as signed
    // bytes, are refused. The owner row reaches into a level before the building's own.
    CheckRecordCases(BuildingPool, good,
                     {
                         {"unchanged", 0, {}, true},
                         {"type 64", level, {64}, true},
                         {"type 65", level, {65}, false},
                         {"type above a byte", level + 1, {1}, false},
                         {"last factory", level + 4, {kFactoryPoolCapacity}, true},
                         {"factory past the pool", level + 4, {kFactoryPoolCapacity + 1}, false},
                         {"side 12", level + 8, {12}, false},
                         {"no side", level + 8, {255}, true},
                         {"side byte 0x80", level + 8, {0x80}, false},
                         {"side byte 0xFE", level + 8, {0xFE}, false},
                         {"animation state 6", level + 18, {6}, false},
                         {"queued state none", level + 19, {255}, true},
                         {"queued state 9", level + 19, {9}, false},
                         {"last attacker none", level + 20, {255}, true},
                         {"last attacker 40", level + 20, {40}, false},
                         {"demolisher of kind 15", level + 21, {0x00, 0xF0}, false},
                         {"owner 77", kRadioObjectRecordSize + 21, {77}, false},
                     },
                     [](Building& read, const char* what) {
                         // Without a type its destructor does nothing.
                         EXPECT_EQ(read.type, nullptr) << what;
                     });
}

}  // namespace
