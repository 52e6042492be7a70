/*
 * Compares aircraft with their byte records in both directions. The first test encodes the pool's
 * pointers, keeps one record, saves, empties the pool, loads and decodes, then encodes again to
 * compare bytes. The second patches single fields of a good record and reads each copy into a
 * fresh pool slot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/aircraft.h"
#include "objects/target.h"
#include "tests/objects/record_cases.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/save_game_pools.h"

// The saved-game record of an aircraft: a round trip through the pool block the saved game writes,
// the layout of its own fields after the mobile level, and the values refused.

namespace {

class AircraftRecordTest : public MobileRecordTest {
  protected:
    void SetUp() override {
        MobileRecordTest::SetUp();
        ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
    }
    static std::vector<uint8_t> Record(const Aircraft& aircraft) { return RecordBytes(aircraft); }
};

// The saved game writes the aircraft in their own pool block (the fifth).
TEST_F(AircraftRecordTest, RoundTripThroughTheSavedGamePoolBlock) {
    PoolSlot pools[kSavedPoolCount];
    SavedObjectPools(pools);
    const PoolSlot& block = pools[4];
    // Created first, so it is live object 0 and the orca is 1; the checks after loading rely on
    // that order.
    Aircraft* pad_partner = CreateAircraft(AircraftId::kTransport, HouseId::kGoodGuy);
    Aircraft* orca = CreateAircraft(AircraftId::kOrca, HouseId::kBadGuy);
    ASSERT_NE(orca, nullptr);
    orca->flight.accumulator = 7;
    orca->flight.speed = 20;
    orca->body = {64, 60};
    orca->flight_flags = FlightFlag::kLanding;
    orca->hover = 9;
    orca->altitude = 12;
    orca->sight_countdown = {100, 15};
    orca->reloads = 2;
    orca->destination = CellToTarget(900);
    orca->contact = pad_partner;

    // Must come before the record is taken: the contact pointer has to be in its saved form for
    // the comparison at the end.
    block.encode();
    const std::vector<uint8_t> bytes = Record(*orca);
    const uint8_t* level = bytes.data() + kMobileUnitRecordSize;
    const std::vector<uint8_t> fields(level, level + 26);
    // Numbers are stored low byte first. Counted from the start of this level, the type (4, the
    // orca) is at offset 5, the flight flags at 11, the hover counter at 12 and the altitude at
    // 13; the reloads close it at 25.
    const std::vector<uint8_t> expected = {7,  0, 0, 0, 20,  4, 0, 0, 0,  64, 60, 1, 9,
                                           12, 0, 0, 0, 100, 0, 0, 0, 15, 0,  0,  0, 2};
    EXPECT_EQ(fields, expected);
    for (uint32_t i = kMobileUnitRecordSize + 26; i < Aircraft::kRecordSize; ++i) EXPECT_EQ(bytes[i], 0);

    MemoryRecordStream stream;
    ASSERT_TRUE(block.save(stream));
    // Empties the pool so that whatever is found afterwards came from the stream.
    AircraftPool.ResetPool();
    EXPECT_EQ(AircraftPool.LiveCount(), 0);
    MemoryRecordStream in(stream.Bytes());
    ASSERT_TRUE(block.load(in));
    block.decode();
    ASSERT_EQ(AircraftPool.LiveCount(), 2);
    Aircraft* loaded = AircraftPool.LiveObjectAt(1);
    EXPECT_EQ(loaded->Type().id, AircraftId::kOrca);
    EXPECT_EQ(loaded->owner, HouseId::kBadGuy);
    EXPECT_EQ(loaded->altitude, 12);
    EXPECT_TRUE(loaded->IsLanding());
    EXPECT_EQ(loaded->reloads, 2);
    EXPECT_EQ(loaded->contact, AircraftPool.LiveObjectAt(0));
    EXPECT_EQ(loaded->destination, CellToTarget(900));
    // Decoding restored real pointers, so they are encoded once more; equal bytes then cover the
    // fields not checked singly above.
    loaded->EncodePointers();
    EXPECT_EQ(Record(*loaded), bytes);
}

TEST_F(AircraftRecordTest, ReaderRefusesValuesOutOfRange) {
    Aircraft* heli = CreateAircraft(AircraftId::kHelicopter, HouseId::kBadGuy);
    ASSERT_NE(heli, nullptr);
    const std::vector<uint8_t> good = Record(*heli);
    const uint32_t level = kMobileUnitRecordSize;
    struct Case {
        const char* what;
        uint32_t offset;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // Limits are tested from both sides: flags 7 sets all three known bits and 8 is the next one,
    // while altitude 25 is one above flight height. Altitude -1 needs four bytes because the field
    // is four wide.
    const Case cases[] = {
        {"unchanged", 0, {}, true},
        {"last type", level + 5, {kAircraftTypeCount - 1}, true},
        {"type past the table", level + 5, {kAircraftTypeCount}, false},
        {"landed", level + 13, {0}, true},
        {"altitude 25", level + 13, {25}, false},
        {"altitude -1", level + 13, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"all flight flags", level + 11, {7}, true},
        {"an unknown flight flag", level + 11, {8}, false},
        {"a mobile-level field", kCombatObjectRecordSize + 17, {9}, false},  // path facing 9
    };
    for (const Case& c : cases) {
        // A fresh copy each time keeps one row's change out of the next.
        std::vector<uint8_t> bytes = good;
        if (!c.bytes.empty()) std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
        void* slot = AircraftPool.AllocateFromPool();
        ASSERT_NE(slot, nullptr);
        auto* read = ::new (slot) Aircraft(NoInit{});
        RecordReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool accepted = ReadRecordInto(reader, *read);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        // A refused record must leave neither owner nor type behind from the half-read data.
        if (!accepted) {
            EXPECT_EQ(read->owner, HouseId::kNone) << c.what;
            EXPECT_EQ(read->TypeOf(), nullptr) << c.what;
        }
        // Hands back the raw slot without running the destructor, for accepted and refused records
        // alike.
        AircraftPool.FreeToPool(slot);
    }
}

}  // namespace
