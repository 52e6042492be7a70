/*
 * Fixes the byte layout of the 13-byte event record and what the makers write into it. Byte 0
 * holds the type, bytes 1 to 4 the stamp with its low byte first, byte 5 the sender and bytes 6 to
 * 12 the data. A maker fills the caller's record in place and takes the frame and side from
 * GameFrame and PlayerHouseIndex, so the maker tests set these globals before calling one.
 */
#include "world/game_event.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "world/game_session.h"
#include "world_fakes.h"

namespace {

using Bytes = std::array<uint8_t, kEventSize>;

// Copies the record into a std::array, which EXPECT_EQ compares by content; a plain array would be
// compared by address.
Bytes BytesOf(const GameEvent& event) {
    Bytes bytes;
    std::memcpy(bytes.data(), event.bytes, kEventSize);
    return bytes;
}

// A record as a caller might hand it to a maker: executed, sent by player 0x42, data bytes 0xEE.
GameEvent UsedRecord() {
    GameEvent event;
    // The fill has to come first, since it also covers the type, stamp and sender bytes set below.
    std::memset(event.bytes, 0xEE, kEventSize);
    event.SetType(EventType::Empty);
    // Sets the executed bit alone: frame and side start at 0, so whatever the results hold there
    // was written by the maker.
    WriteLittle32(event.bytes + 1, 0x80000000u);
    event.SetSender(0x42);
    return event;
}

TEST(GameEventRecord, DefaultIsEmptyAndFieldsPackIntoTheStamp) {
    GameEvent event;
    EXPECT_EQ(BytesOf(event), Bytes{});
    EXPECT_EQ(event.Type(), EventType::Empty);

    // The stamp keeps the frame in bits 0 to 26, the side in bits 27 to 30 and the executed flag
    // in bit 31. Here 15 << 27 is 0x78000000, which with the largest frame makes 0x7FFFFFFF.
    event.SetFrameAndHouse(0x07FFFFFF, 15);
    EXPECT_EQ(event.Stamp(), 0x7FFFFFFFu);
    event.SetExecuted(true);
    EXPECT_EQ(event.bytes[4], 0xFF);
    EXPECT_EQ(event.Frame(), 0x07FFFFFFu);
    EXPECT_EQ(event.HouseIndex(), 15);
    // A frame past 27 bits loses its top bits; the side and the flag stay.
    event.SetFrameAndHouse(0x08000005, 3);
    EXPECT_EQ(event.Frame(), 5u);
    EXPECT_EQ(event.HouseIndex(), 3);
    EXPECT_TRUE(event.Executed());
    event.SetExecuted(false);
    // 3 << 27 is 0x18000000, plus frame 5.
    EXPECT_EQ(event.Stamp(), 0x18000005u);
}

// The table is indexed by type number, so a name left out or added would shift those after it; the
// checks are spread from the first entry to the last to catch that.
TEST(GameEventRecord, TypeNamesStandInTypeOrder) {
    EXPECT_STREQ(EventTypeNames[0], "EMPTY");
    EXPECT_STREQ(EventTypeNames[static_cast<int>(EventType::MegaMission)], "MEGAMISSION");
    EXPECT_STREQ(EventTypeNames[static_cast<int>(EventType::SpecialPlace)], "SPECIAL_PLACE");
    EXPECT_STREQ(EventTypeNames[static_cast<int>(EventType::ResponseTime)], "RESPONSE_TIME");
    EXPECT_STREQ(EventTypeNames[kEventTypeCount - 1], "FRAMEINFO");
}

// Every maker, frame 0x123456 and side 5 (stamp 0x28123456 plus the executed bit), on a record that
// was executed and sent by player 0x42: the flag, the sender and the unused data bytes survive.
TEST(GameEventMakers, WriteTheirGoldenRecords) {
    ResetWorldState();
    GameFrame = 0x123456;
    PlayerHouseIndex = 5;
    struct Case {
        const char* name;
        GameEvent (*make)();
        Bytes expected;
    };
    const Case cases[] = {
        {"MakeEvent",
         [] {
             GameEvent e = UsedRecord();
             return MakeEvent(e, EventType::Destruct);
         },
         {0x05, 0x56, 0x34, 0x12, 0xA8, 0x42, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"MakeTargetEvent",
         [] {
             GameEvent e = UsedRecord();
             return MakeTargetEvent(e, EventType::Sell, 0x4007);
         },
         {0x12, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x07, 0x40, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"MakeValueEvent",
         [] {
             // -2 is stored as a 32-bit two's complement number, low byte first: FE FF FF FF.
             GameEvent e = UsedRecord();
             return MakeValueEvent(e, EventType::GameSpeed, -2);
         },
         {0x09, 0x56, 0x34, 0x12, 0xA8, 0x42, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE}},
        {"MakeKindEvent",
         [] {
             // The kind takes a single byte, so the 32-bit value starts unaligned at byte 7.
             GameEvent e = UsedRecord();
             return MakeKindEvent(e, EventType::Produce, 3, 0x01020304);
         },
         {0x0A, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x03, 0x04, 0x03, 0x02, 0x01, 0xEE, 0xEE}},
        {"MakeSpecialPlaceEvent",
         [] {
             // The first number takes four bytes and the second two, which leaves only byte 12
             // untouched.
             GameEvent e = UsedRecord();
             return MakeSpecialPlaceEvent(e, EventType::SpecialPlace, 2, 0x0FFF);
         },
         {0x0E, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x0F, 0xEE}},
        {"MakeMegaMissionEvent",
         [] {
             // Fields of two, one, two and two bytes fill all seven data bytes, so no 0xEE is
             // left.
             GameEvent e = UsedRecord();
             return MakeMegaMissionEvent(e, 0x2003, 9, 0x3011, 0x1234);
         },
         {0x02, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x03, 0x20, 0x09, 0x11, 0x30, 0x34, 0x12}},
        {"MakeAnimationEvent",
         [] {
             GameEvent e = UsedRecord();
             return MakeAnimationEvent(e, 71, 255, 0x0A800580);
         },
         {0x10, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x47, 0xFF, 0x80, 0x05, 0x80, 0x0A, 0xEE}},
        {"MakeSpecialEvent",
         [] {
             GameEvent e = UsedRecord();
             return MakeSpecialEvent(e, 0x80000201);
         },
         {0x13, 0x56, 0x34, 0x12, 0xA8, 0x42, 0x01, 0x02, 0x00, 0x80, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameEvent event = c.make();
        EXPECT_EQ(BytesOf(event), c.expected);
        EXPECT_TRUE(event.Executed());
        EXPECT_EQ(event.Sender(), 0x42);
    }
}

TEST(GameEventMakers, ARecordWithTheFlagClearKeepsItClear) {
    ResetWorldState();
    GameFrame = 7;
    PlayerHouseIndex = 1;
    GameEvent event;
    event.SetSender(9);
    MakeMegaMissionEvent(event, 1, 2, 3, 4);
    EXPECT_FALSE(event.Executed());
    EXPECT_EQ(event.Stamp(), 7u | 1u << 27);
    EXPECT_EQ(event.Sender(), 9);
}

}  // namespace
