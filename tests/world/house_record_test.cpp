/*
 * Pins the byte layout of a saved house and the way it is read back. RecordOf writes a house into
 * a buffer, and U32At and U16At pick fields out by their offset, so a field that moves, changes
 * size or drops out fails at a known place. Later tests send records back through the reader,
 * first as a single house and then as a whole pool, and check which values it refuses. The last
 * tests cover the type tables, the player's house and the differences between game builds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/special_options.h"
#include "house_fixture.h"
#include "objects/factory.h"
#include "world/game_session.h"

namespace {

std::vector<uint8_t> RecordOf(const House& house) {
    // Filled with 0xEE instead of zero, so a byte the writer skips is not mistaken for a field
    // that is 0.
    std::vector<uint8_t> bytes(kHouseRecordSize, 0xEE);
    RecordWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    WriteRecordOf(writer, house);
    EXPECT_EQ(writer.Position(), static_cast<uint32_t>(kHouseRecordSize));
    EXPECT_FALSE(writer.Overflowed());
    return bytes;
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Built byte by byte, low byte first, because fields sit at odd offsets such as 5. The top
    // byte is cast before the shift, since a value of 0x80 or more shifted by 24 does not fit an
    // int.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
uint32_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8;
}

using HouseRecordTest = HouseTest;

TEST_F(HouseRecordTest, ConstructionDefaults) {
    // A frame other than 0 shows that the timers take their start from GameFrame and are not
    // merely zeroed.
    GameFrame = 500;
    House& house = NewHouse(HouseId::kGoodGuy);
    const std::vector<uint8_t> bytes = RecordOf(house);
    EXPECT_EQ(U32At(bytes, 0), 0u);  // HouseType id
    EXPECT_EQ(bytes[4], 0);
    // Bit 0, bit 11 and bits 14 to 16: 0x1 + 0x800 + 0x1C000 = 0x1C801.
    EXPECT_EQ(U32At(bytes, 5), 0x0001C801u);  // active, recheck, three nuke pieces
    for (size_t offset : {9u, 106u, 114u}) {
        EXPECT_EQ(U32At(bytes, offset), 500u) << offset;
        EXPECT_EQ(U32At(bytes, offset + 4), 0u) << offset;
    }
    // Charges: full times and speeches.
    EXPECT_EQ(U32At(bytes, 17 + 24), 9000u);
    // The three charges lie at 17, 45 and 73, 28 bytes each, so the last ends at 101, where the
    // built-it byte follows. Offsets inside a charge are those of its own record.
    EXPECT_EQ(U32At(bytes, 17 + 12), 0xFFFFFFFFu);
    EXPECT_EQ(bytes[17 + 20], 27);
    EXPECT_EQ(bytes[17 + 21], 26);
    EXPECT_EQ(U32At(bytes, 45 + 24), 7200u);
    EXPECT_EQ(bytes[45 + 21], 255);
    EXPECT_EQ(U32At(bytes, 73 + 24), 12600u);
    EXPECT_EQ(bytes[73 + 23], 16);
    EXPECT_EQ(bytes[101], 0xFF);  // built-it none
    // Five production slots of four bytes, 255 to 274, each -1 for no factory.
    for (size_t slot = 255; slot < 275; slot += 4) EXPECT_EQ(U32At(bytes, slot), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[284])), "Computer");
    EXPECT_EQ(bytes[384], 0);  // last killer = own id
    EXPECT_EQ(U32At(bytes, 1681), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(bytes, 1685), 0u);
    // The mask has one bit per house id; this side is id 0, so its own bit is 1.
    EXPECT_EQ(U32At(bytes, 1691), 1u);  // allied with itself
    const uint32_t durations[] = {900, 90, 0, 1, 1, 1, 1};
    // Seven timers of eight bytes, start then duration, the last one at 1695 + 8 * 6 = 1743.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(U32At(bytes, 1695 + 8 * i), 500u) << i;
        EXPECT_EQ(U32At(bytes, 1699 + 8 * i), durations[i]) << i;
    }
    EXPECT_EQ(house.Remap(), HouseTypeAt(HouseId::kGoodGuy).remap);
}

TEST_F(HouseRecordTest, SentinelAtEveryOffset) {
    House& house = NewHouse(HouseId::kBadGuy);
    // Not a real house id; this byte is saved and read back as it stands, unlike the type id,
    // which the reader checks.
    house.SetActLike(HouseIdOf(0x44));
    house.SetFlags(0x05060708);
    // A timer's setter stores the current GameFrame as its start, so the frame is changed before
    // each one to give start and duration different values.
    GameFrame = 0x11;
    house.SetHarvesterDelay(0x12);
    house.IonCannon().flags = 0x0D;
    house.Airstrike().countdown = {0x21, 0x22};
    house.NuclearMissile().held_frames = 0x33;
    house.SetBuiltIt(0x15);
    for (int i = 0; i < 0x16; ++i) house.AddWinBlocker();
    GameFrame = 0x17;
    house.SetStrike(0x18);
    GameFrame = 0x19;
    house.SetEndDelay(0x1A);
    // Sixteen masks numbered 0x100 to 0x10F in record order; class 2, for example, holds 0x108 to
    // 0x10B.
    for (int k = 0; k < 4; ++k)
        house.Census(static_cast<CensusClass>(k)) = {0x100u + k * 4, 0x101u + k * 4, 0x102u + k * 4,
                                                     0x103u + k * 4};
    // The 17 counts in record order, from 0x200 on (the totals and the factory counts start at 0).
    int32_t count = 0x200;
    // Each value shows its place in the record, so these calls must stay in record order: the n-th
    // from zero is expected at 186 + 4 * n.
    house.AddTotalSpent(count++);
    house.AddTotalHarvested(count++);
    house.SetLiveUnits(count++);
    house.SetLiveBuildings(count++);
    house.SetMaxUnit(count++);
    house.SetMaxBuilding(count++);
    house.SetStored(count++);
    house.SetCredits(count++);
    house.SetStartingCredits(count++);
    house.SetCapacity(count++);
    house.AddAircraftFactories(count++);
    house.AddInfantryFactories(count++);
    house.AddVehicleFactories(count++);
    house.AddConstructionFactories(count++);
    house.SetStartingUnits(count++);
    house.SetPowerOutput(count++);
    house.SetPowerDrain(count++);
    house.SetEdge(0x2B);
    for (int i = 0; i < 5; ++i) house.SetFactoryIndex(i, 10 + i);
    house.SetFlagLocation(0x3031);
    house.SetFlagHome(0x3233);
    house.SetScheme(0x34);
    // Eleven letters fill bytes 284 to 294, which leaves one byte before the kill counts begin at
    // 296.
    house.SetName("Abcdefghijk");
    for (int i = 0; i < 10; ++i) house.SetUnitsKilled(HouseIdOf(i), 0x400 + i);
    house.SetUnitsLost(0x40A);
    for (int i = 0; i < 10; ++i) house.SetBuildingsKilled(HouseIdOf(i), 0x500 + i);
    house.SetBuildingsLost(0x50A);
    house.SetLastKiller(HouseIdOf(0x0B));
    // Values above 0xFFFF would show a table entry cut to 16 bits. The 324 entries run from 385 up
    // to 1681.
    for (int i = 0; i < 324; ++i) house.Threat()[i] = 0x10000 + i;
    house.SetNukeCell(0x0FED);
    house.SetAllies(0x3FF);
    GameFrame = 0x61;
    house.SetStorageFullPause(0x62);

    const std::vector<uint8_t> bytes = RecordOf(house);
    EXPECT_EQ(U32At(bytes, 0), 1u);
    EXPECT_EQ(bytes[4], 0x44);
    EXPECT_EQ(U32At(bytes, 5), 0x05060708u);
    EXPECT_EQ(U32At(bytes, 9), 0x11u);
    EXPECT_EQ(U32At(bytes, 13), 0x12u);
    EXPECT_EQ(bytes[17], 0x0D);
    EXPECT_EQ(U32At(bytes, 45 + 4), 0x21u);
    EXPECT_EQ(U32At(bytes, 73 + 16), 0x33u);
    EXPECT_EQ(bytes[101], 0x15);
    EXPECT_EQ(U32At(bytes, 102), 0x16u);
    EXPECT_EQ(U32At(bytes, 106), 0x17u);
    EXPECT_EQ(U32At(bytes, 118), 0x1Au);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(U32At(bytes, 122 + 4 * k), 0x100u + k) << k;
    for (int i = 0; i < 17; ++i) EXPECT_EQ(U32At(bytes, 186 + 4 * i), 0x200u + i) << i;
    EXPECT_EQ(bytes[254], 0x2B);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(U32At(bytes, 255 + 4 * i), 10u + i);
    EXPECT_EQ(U16At(bytes, 275), 0x3031u);
    EXPECT_EQ(U16At(bytes, 277), 0x3233u);
    // Written as 0, so no memory address gets into a saved record.
    EXPECT_EQ(U32At(bytes, 279), 0u);  // remap pointer
    EXPECT_EQ(bytes[283], 0x34);
    EXPECT_EQ(bytes[284], 'A');
    EXPECT_EQ(bytes[294], 'k');
    EXPECT_EQ(U32At(bytes, 296), 0x400u);
    EXPECT_EQ(U32At(bytes, 336), 0x40Au);
    EXPECT_EQ(U32At(bytes, 340), 0x500u);
    EXPECT_EQ(U32At(bytes, 380), 0x50Au);
    EXPECT_EQ(bytes[384], 0x0B);
    EXPECT_EQ(U32At(bytes, 385), 0x10000u);
    EXPECT_EQ(U32At(bytes, 385 + 4 * 323), 0x10000u + 323);
    EXPECT_EQ(U16At(bytes, 1689), 0x0FEDu);
    EXPECT_EQ(U32At(bytes, 1691), 0x3FFu);
    EXPECT_EQ(U32At(bytes, 1743), 0x61u);
    EXPECT_EQ(U32At(bytes, 1747), 0x62u);

    // Read back into a blank record: the same bytes come out again.
    for (int32_t slot = 0; slot < kProductionSlots; ++slot) house.SetFactoryIndex(slot, -1);
    const std::vector<uint8_t> again_in = RecordOf(house);
    // Made without a house id, so whatever matches afterwards was supplied by the record.
    House copy{NoInit{}};
    RecordReader reader(again_in.data(), kHouseRecordSize);
    ASSERT_TRUE(ReadRecordInto(reader, copy));
    EXPECT_EQ(RecordOf(copy), again_in);
    // The record holds only the type's id; reading must turn it back into a reference to the entry
    // in the type table.
    EXPECT_EQ(&copy.Type(), &HouseTypeAt(HouseId::kBadGuy));
}

TEST_F(HouseRecordTest, RefusesBadTypeAndSlot) {
    House& house = NewHouse(HouseId::kGoodGuy);
    std::vector<uint8_t> bytes = RecordOf(house);
    House copy{NoInit{}};
    // The first id past the ten house types, 0 to 9.
    bytes[0] = 10;
    RecordReader bad_type(bytes.data(), kHouseRecordSize);
    EXPECT_FALSE(ReadRecordInto(bad_type, copy));
    // Made valid again, so that a refusal below can come only from the production slot.
    bytes[0] = 0;
    // A production slot holds a factory of the pool or none (-1), in the first slot as in the last.
    struct SlotCase {
        int32_t slot;
        int32_t factory;
        bool read;
    };
    // Values on both sides of each limit: -2 lies just below none, and the capacity itself is the
    // first index outside the pool.
    const SlotCase cases[] = {
        {0, -1, true}, {0, -2, false}, {0, kFactoryPoolCapacity - 1, true}, {0, kFactoryPoolCapacity, false},
        {4, -1, true}, {4, -2, false}, {4, kFactoryPoolCapacity - 1, true}, {4, kFactoryPoolCapacity, false},
    };
    for (const SlotCase& c : cases) {
        std::vector<uint8_t> slotted = bytes;
        // Unsigned before the split into bytes, low one first: -2 becomes 0xFFFFFFFE and is stored
        // as FE FF FF FF.
        const uint32_t value = static_cast<uint32_t>(c.factory);
        for (int32_t b = 0; b < 4; ++b)
            slotted[255 + 4 * c.slot + b] = static_cast<uint8_t>(value >> (8 * b));
        RecordReader reader(slotted.data(), kHouseRecordSize);
        EXPECT_EQ(ReadRecordInto(reader, copy), c.read) << "slot " << c.slot << " factory " << c.factory;
    }
}

TEST_F(HouseRecordTest, PoolBlockRoundTrip) {
    // Even an empty scenario text makes all ten houses, in id order, so live object 3 is kSpecial.
    ReadHouses("");
    HousePool.LiveObjectAt(3)->SetCredits(777);
    MemoryRecordStream stream;
    ASSERT_TRUE(HousePool.SavePool(stream));
    // Four bytes for the pool, then eight more in front of or behind each house's own record.
    EXPECT_EQ(stream.Bytes().size(), 4u + 10u * (8u + kHouseRecordSize));
    // Empties the pool first, so the houses found after loading must come from the stream.
    ResetHouseState();
    MemoryRecordStream in(stream.Bytes());
    ASSERT_TRUE(HousePool.LoadPool(in));
    ASSERT_EQ(HousePool.LiveCount(), 10);
    EXPECT_EQ(HouseAt(HouseId::kSpecial)->Credits(), 777);
    EXPECT_EQ(HousePool.PoolIndexOf(HouseAt(HouseId::kSpecial)), 3);
}

TEST_F(HouseRecordTest, TypesAndPlayerIndex) {
    EXPECT_EQ(HouseTypeFromName("multi6"), HouseId::kMulti6);
    EXPECT_EQ(HouseTypeFromName("Nobody"), HouseId::kNone);
    EXPECT_EQ(HouseTypeFromName(nullptr), HouseId::kNone);
    EXPECT_EQ(HouseTypeAt(HouseId::kNeutral).remap, NeutralRemap());
    // The colour scheme changes entry 176 but leaves 175 mapped to itself.
    EXPECT_EQ(HouseTypeAt(HouseId::kBadGuy).remap[176], 161);  // scheme 5
    EXPECT_EQ(HouseTypeAt(HouseId::kBadGuy).remap[175], 175);
    EXPECT_EQ(SchemeRemap(0)[180], 180);
    // Recolours the shared type table; the fixture's SetUp resets it, so the change does not reach
    // the next test.
    RecolorSpecialHouse(kSpecialBonusMissions, false);
    EXPECT_EQ(HouseTypeAt(HouseId::kSpecial).color1, 205);
    RecolorSpecialHouse(kSpecialBonusMissions, true);
    EXPECT_EQ(HouseTypeAt(HouseId::kSpecial).color1, 123);

    ReadHouses("");
    SetPlayerHouse(HouseAt(HouseId::kMulti1));
    EXPECT_EQ(PlayerHouseIndex, 4);
    EXPECT_EQ(LocalPlayerHouse(), HouseId::kMulti1);
    // Freeing the player's house must also clear PlayerHouse, or it would point at a freed object.
    FreeHouse(HouseAt(HouseId::kMulti1));
    EXPECT_EQ(PlayerHouse, nullptr);
    EXPECT_EQ(HouseAt(HouseId::kMulti1), nullptr);
}

TEST_F(HouseRecordTest, BuildDifferences) {
    EXPECT_TRUE(StartsWithNukePieces(GameVersion::V122));
    EXPECT_FALSE(StartsWithNukePieces(GameVersion::V118));
    EXPECT_FALSE(StartsWithNukePieces(GameVersion::V107));
    EXPECT_EQ(ScheduledEndDelay(GameVersion::V122, false), 15);
    // V122 is the one build tried with both flag values, giving 15 without it and 45 with it.
    EXPECT_EQ(ScheduledEndDelay(GameVersion::V122, true), 45);
    EXPECT_EQ(ScheduledEndDelay(GameVersion::V120, true), 15);
    EXPECT_EQ(ScheduledEndDelay(GameVersion::V119, false), 45);
}

}  // namespace
