/*
 * Checks the saved form of a vehicle by comparing raw bytes and by reading altered records back.
 * The first test fills one vehicle, compares the bytes after the turret level, sends the whole
 * pool through a memory stream and expects the same record again. The second copies a good record,
 * changes it in one place per row and expects the reader to take or refuse it. Pointers have to be
 * encoded before records are compared and decoded before they are followed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/target.h"
#include "objects/unit.h"
#include "tests/objects/record_cases.h"
#include "world/cell_map.h"
#include "world/game_state.h"

// The saved-game record of a vehicle: a round trip through a pool block, its layout after the turret
// level, and the values refused.

namespace {

// The base class sets up first, then the unit pool gets its capacity; if that fails, the fatal
// assertion keeps the test body from running.
class UnitRecordTest : public MobileRecordTest {
  protected:
    void SetUp() override {
        MobileRecordTest::SetUp();
        ASSERT_TRUE(UnitPool.SetPoolCapacity(kUnitPoolCapacity));
    }
    static std::vector<uint8_t> Record(const Unit& unit) { return RecordBytes(unit); }
};

TEST_F(UnitRecordTest, RoundTripKeepsTheTypeTheFlagAndTheLowerLevels) {
    Unit* craft = CreateUnit(UnitTypeId::kLandingCraft, HouseId::kBadGuy);
    Unit* harvester = CreateUnit(UnitTypeId::kHarvester, HouseId::kNeutral);
    ASSERT_NE(craft, nullptr);
    ASSERT_NE(harvester, nullptr);
    harvester->carried_flag = HouseId::kSpecial;
    harvester->load = 17;
    harvester->turret = {40, 64};
    harvester->destination = CellToTarget(900);
    harvester->contact = craft;

    // The contact pointer must be in its encoded form here, because these bytes are compared at
    // the end with those of the reloaded vehicle, which is encoded again first.
    UnitPool.EncodePoolPointers();
    const std::vector<uint8_t> bytes = Record(*harvester);
    const uint8_t* level = bytes.data() + kTurretVehicleRecordSize;
    const std::vector<uint8_t> fields(level, level + 5);
    // The type value sits in the first byte with three zero bytes after it, and the carried flag
    // follows at offset 4, where kSpecial is 3.
    const std::vector<uint8_t> expected = {UnitTypeId::kHarvester, 0, 0, 0, 3};
    EXPECT_EQ(fields, expected);
    for (uint32_t i = kTurretVehicleRecordSize + 5; i < Unit::kRecordSize; ++i) EXPECT_EQ(bytes[i], 0) << i;

    MemoryRecordStream stream;
    ASSERT_TRUE(UnitPool.SavePool(stream));
    UnitPool.ResetPool();
    MemoryRecordStream in(stream.Bytes());
    ASSERT_TRUE(UnitPool.LoadPool(in));
    UnitPool.DecodePoolPointers();
    ASSERT_EQ(UnitPool.LiveCount(), 2);
    Unit* loaded = UnitPool.LiveObjectAt(1);
    EXPECT_EQ(loaded->TypeIdOf(), UnitTypeId::kHarvester);
    EXPECT_EQ(loaded->owner, HouseId::kNeutral);
    EXPECT_EQ(loaded->carried_flag, HouseId::kSpecial);
    EXPECT_EQ(loaded->load, 17);
    EXPECT_EQ(loaded->turret.desired, 64);
    EXPECT_EQ(loaded->contact, UnitPool.LiveObjectAt(0));
    EXPECT_EQ(loaded->destination, CellToTarget(900));
    loaded->EncodePointers();
    EXPECT_EQ(Record(*loaded), bytes);
}

TEST_F(UnitRecordTest, ReaderRefusesValuesOutOfRange) {
    Unit* unit = CreateUnit(UnitTypeId::kMediumTank, HouseId::kBadGuy);
    ASSERT_NE(unit, nullptr);
    const std::vector<uint8_t> good = Record(*unit);
    const uint32_t level = kTurretVehicleRecordSize;
    struct Case {
        const char* what;
        uint32_t offset;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // A row replaces bytes from its offset on, and an empty list leaves the good record as it was.
    const Case cases[] = {
        {"unchanged", 0, {}, true},
        {"last type", level, {kUnitTypeCount - 1}, true},
        {"type past the table", level, {kUnitTypeCount}, false},
        {"flag of side 11", level + 4, {11}, true},
        {"flag of side 12", level + 4, {12}, false},
        {"no flag", level + 4, {255}, true},
        {"flag byte 0x80", level + 4, {0x80}, false},
        {"a mobile-level field", kCombatObjectRecordSize + 17, {9}, false},  // path facing 9
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (!c.bytes.empty()) std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
        void* slot = UnitPool.AllocateFromPool();
        ASSERT_NE(slot, nullptr);
        auto* read = ::new (slot) Unit(NoInit{});
        RecordReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool accepted = ReadRecordInto(reader, *read);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        // A refused record must not leave a half-read vehicle behind: it ends with no owner and no
        // type.
        if (!accepted) {
            EXPECT_EQ(read->owner, HouseId::kNone) << c.what;
            EXPECT_EQ(read->TypeOf(), nullptr) << c.what;
        }
        UnitPool.FreeToPool(slot);
    }
}

}  // namespace
