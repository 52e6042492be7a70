/*
 * Compares the bytes written for a soldier with a list made by hand, sends a whole pool through a
 * stream and back, and alters single values of a good record to see which the reader accepts.
 * Pointers are encoded before a pool is saved and decoded after it is loaded, so a contact
 * survives although the objects are built anew.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/infantry.h"
#include "objects/target.h"
#include "tests/objects/record_cases.h"
#include "world/cell_map.h"
#include "world/game_state.h"

// The saved-game record of an infantry object: a round trip through a pool block that keeps the
// radio contact and the mobile level, its layout after the mobile level, and the values refused.

namespace {

// The game's own infantry pool on a real cell map, with every hook empty.
class InfantryRecordTest : public MobileRecordTest {
  protected:
    // CreateInfantry takes its objects from this pool, so the capacity has to be there before a
    // test begins.
    void SetUp() override {
        MobileRecordTest::SetUp();
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(kInfantryPoolCapacity));
    }
    static std::vector<uint8_t> Record(const Infantry& infantry) { return RecordBytes(infantry); }
};

TEST_F(InfantryRecordTest, RoundTripKeepsTheTypeFieldsAndContacts) {
    Infantry* first = CreateInfantry(0, HouseId::kGoodGuy);
    Infantry* second = CreateInfantry(5, HouseId::kNeutral);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->action = InfantryAction::kCrawl;
    second->action_timer = {1234, 56};
    second->infantry_flags = InfantryState::kProne | InfantryState::kSurvivor;
    second->fear = 200;
    second->destination = CellToTarget(700);
    second->contact = first;

    InfantryPool.EncodePoolPointers();
    const std::vector<uint8_t> bytes = Record(*second);
    const uint8_t* level = bytes.data() + kMobileUnitRecordSize;
    // The 18 bytes are type (4), action (1), timer start (4), timer length (4), flags (4) and fear
    // (1), with low bytes first: 1234 is 0x04D2 and is stored as D2 04 00 00.
    const std::vector<uint8_t> fields(level, level + 18);
    const std::vector<uint8_t> expected = {
        5, 0, 0, 0, uint8_t(InfantryAction::kCrawl), 0xD2, 0x04, 0, 0, 56, 0, 0, 0, 5, 0, 0, 0, 200};
    EXPECT_EQ(fields, expected);
    // The rest of the record holds no field and must be written as zeros.
    for (uint32_t i = kMobileUnitRecordSize + 18; i < Infantry::kRecordSize; ++i) EXPECT_EQ(bytes[i], 0);

    MemoryRecordStream stream;
    ASSERT_TRUE(InfantryPool.SavePool(stream));
    // Empties the pool, so what is found after loading can only come from the stream.
    InfantryPool.ResetPool();
    MemoryRecordStream in(stream.Bytes());
    ASSERT_TRUE(InfantryPool.LoadPool(in));
    InfantryPool.DecodePoolPointers();
    ASSERT_EQ(InfantryPool.LiveCount(), 2);
    Infantry* loaded = InfantryPool.LiveObjectAt(1);
    EXPECT_EQ(loaded->Type().id, 5);
    EXPECT_EQ(loaded->owner, HouseId::kNeutral);
    // The contact must lead to the object now in first place, which shows that it was rebuilt from
    // the record.
    EXPECT_EQ(loaded->contact, InfantryPool.LiveObjectAt(0));
    EXPECT_TRUE(loaded->IsProne());
    EXPECT_EQ(loaded->destination, CellToTarget(700));
    // The bytes kept above were taken with pointers encoded, so they are encoded again before the
    // comparison.
    loaded->EncodePointers();
    EXPECT_EQ(Record(*loaded), bytes);
}

TEST_F(InfantryRecordTest, ReaderRefusesValuesOutOfRange) {
    Infantry* infantry = CreateInfantry(3, HouseId::kBadGuy);
    ASSERT_NE(infantry, nullptr);
    const std::vector<uint8_t> good = Record(*infantry);
    const uint32_t level = kMobileUnitRecordSize;
    // Each case gives an offset, the bytes put there and whether the reader must accept them. The
    // type sits at the start of the level and the action 4 bytes on. The action is a signed byte:
    // 0xFF reads as -1, no action, and is allowed, while 0xFE reads as -2 and is refused.
    CheckRecordCases(InfantryPool, good,
                     {
                         {"unchanged", 0, {}, true},
                         {"last type", level, {kInfantryTypeCount - 1}, true},
                         {"type past the table", level, {kInfantryTypeCount}, false},
                         {"no action", level + 4, {0xFF}, true},
                         {"action 34", level + 4, {kInfantryActionCount}, false},
                         {"action -2", level + 4, {0xFE}, false},
                         {"a mobile-level field", kCombatObjectRecordSize + 17, {9}, false},  // path facing 9
                     },
                     [](Infantry& read, const char* what) {
                         // Never lived: no owner for the destructor to count off, no type to remove.
                         EXPECT_EQ(read.owner, HouseId::kNone) << what;
                         EXPECT_EQ(read.TypeOf(), nullptr) << what;
                     });
}

}  // namespace
