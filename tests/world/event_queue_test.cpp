/*
 * Follows events through the two ring lists between the moment they are made and the moment they
 * run. New events wait in the outgoing list of 64. In single play a step moves them to the do list
 * of 512 and executes those whose frame has come; for a network game, packing writes them to a
 * packet and keeps copies in the do list, and unpacking adds received events to that same list.
 * The tests fill each list to its limit, since a full list is handled differently at each stage.
 */
#include "world/event_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/mono_screen.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world_fakes.h"

namespace {

// The marker goes into byte 12, the last of the 13 bytes of a record, so that a test can tell
// otherwise equal events apart.
GameEvent EventOf(EventType type, uint32_t frame, uint8_t marker = 0) {
    GameEvent event;
    event.SetType(type);
    event.SetFrameAndHouse(frame, 0);
    event.PutU8(12, marker);
    return event;
}

TEST(EventRing, WrapsAroundItsMaskAndRefusesWhenFull) {
    EventRing<64> ring;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(ring.Add(EventOf(EventType::Idle, 0, static_cast<uint8_t>(i))));
        EXPECT_TRUE(ring.Full());
        EXPECT_FALSE(ring.Add(EventOf(EventType::Idle, 0, 99)));
        // The newest entry still has marker 63, so the refused event with marker 99 overwrote
        // nothing.
        EXPECT_EQ(ring.At(63).U8(12), 63);
        for (int i = 0; i < 40; ++i) ring.RemoveHead();
        EXPECT_EQ(ring.At(0).U8(12), 40);
        for (int i = 0; i < 24; ++i) ring.RemoveHead();
        EXPECT_TRUE(ring.Empty());
    }
    // Head and tail are equal in an empty ring, but also after 64 adds, when the tail has come
    // round to the head. Comparing them cannot tell full from empty.
    EXPECT_EQ(ring.Head(), ring.Tail());
    EXPECT_EQ(ring.Head(), (3 * 64) & 63);
    ring.RemoveHead();  // removing from an empty ring does nothing
    EXPECT_EQ(ring.Count(), 0);
}

TEST(EventQueues, AFullOutgoingListDropsTheEventAndReportsIt) {
    ResetWorldState();
    MonoEnabled = 0;
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(QueueOptionsEvent());
    EXPECT_FALSE(QueueExitEvent());
    EXPECT_FALSE(QueueMegaMissionEvent(1, 2, 3, 4));
    EXPECT_EQ(OutgoingEventList.Count(), 64);
    EXPECT_EQ(OutgoingEventList.At(63).Type(), EventType::Options);
}

TEST(EventQueues, TheDoListHolds512AndWrapsAroundItsMask) {
    ResetWorldState();
    for (int i = 0; i < 700; ++i) {
        if (DoEventList.Full()) DoEventList.RemoveHead();
        ASSERT_TRUE(AddToDoList(EventOf(EventType::Idle, static_cast<uint32_t>(i))));
    }
    // Of 700 events the 188 oldest were removed to make room, so the head is 188. The tail has
    // wrapped to 700 & 511 = 188 as well, and frames 188 to 699 remain.
    EXPECT_EQ(DoEventList.Count(), 512);
    EXPECT_EQ(DoEventList.Head(), 700 - 512);
    EXPECT_EQ(DoEventList.Tail(), 700 & 511);
    EXPECT_EQ(DoEventList.At(0).Frame(), 188u);
    EXPECT_EQ(DoEventList.At(511).Frame(), 699u);
    EXPECT_FALSE(AddToDoList(EventOf(EventType::Idle, 1)));
}

// Packing stamps every moved event for GameFrame + delay with the player's side and id, clears its
// flag, keeps a copy in the local do list, and stops at the buffer's size.
TEST(PackOutgoingEvents, StampsCopiesAndStopsAtThePacketSize) {
    ResetWorldState();
    GameFrame = 100;
    PlayerHouseIndex = 6;
    PlayerId = 0x23;
    GameCheck = 0xCAFEF00D;
    for (int i = 0; i < 50; ++i) {
        GameEvent event = EventOf(EventType::Sell, 7, static_cast<uint8_t>(i));
        event.SetExecuted(true);
        ASSERT_TRUE(AddToOutgoing(event));
    }
    uint8_t packet[533];
    const int length = PackOutgoingEvents(packet, sizeof packet, 3, 77, 50);
    EXPECT_EQ(length, 13 + 40 * 13);  // 533 bytes hold a FRAMEINFO and 40 events
    EXPECT_EQ(OutgoingEventList.Count(), 10);
    EXPECT_EQ(DoEventList.Count(), 40);

    // The record's frame is 100 + 3 = 103. Side 6 is stored as 6 << 3 = 0x30 in byte 4, followed
    // by the player's id, then GameCheck with its lowest byte first, then 77 and the delay 3.
    const uint8_t info[13] = {23, 103, 0, 0, 0x30, 0x23, 0x0D, 0xF0, 0xFE, 0xCA, 77, 0, 3};
    EXPECT_EQ(std::memcmp(packet, info, 13), 0);
    for (int i = 0; i < 40; ++i) {
        GameEvent sent;
        std::memcpy(sent.bytes, packet + 13 + 13 * i, 13);
        EXPECT_EQ(sent.Frame(), 103u);
        EXPECT_EQ(sent.HouseIndex(), 6);
        EXPECT_EQ(sent.Sender(), 0x23);
        EXPECT_FALSE(sent.Executed());
        EXPECT_EQ(sent.U8(12), i);
        // Index 0 of the do list is the first event: the FRAMEINFO goes into the packet only.
        EXPECT_EQ(std::memcmp(DoEventList.At(i).bytes, sent.bytes, 13), 0);
    }

    // `most` limits the events; a buffer too small for one more event sends only the FRAMEINFO.
    EXPECT_EQ(PackOutgoingEvents(packet, sizeof packet, 3, 77, 2), 13 + 2 * 13);
    // 25 bytes leave 12 after the FRAMEINFO, one short of an event, and 12 bytes cannot hold even
    // the FRAMEINFO. Neither call takes an event off the list, so 8 of the 10 remain.
    EXPECT_EQ(PackOutgoingEvents(packet, 25, 3, 77, 50), 13);
    EXPECT_EQ(PackOutgoingEvents(packet, 12, 3, 77, 50), 0);
    EXPECT_EQ(OutgoingEventList.Count(), 8);
}

TEST(PackOutgoingEvents, AFullDoListStopsPackingAndTheEventStays) {
    ResetWorldState();
    for (int i = 0; i < 511; ++i) AddToDoList(EventOf(EventType::Idle, 0));
    for (int i = 0; i < 3; ++i) AddToOutgoing(EventOf(EventType::Sell, 0));
    uint8_t packet[533];
    // The do list has one free place, so one event is packed: 13 + 13 = 26. An event that cannot
    // be kept locally is not sent either, which keeps packet and do list alike.
    EXPECT_EQ(PackOutgoingEvents(packet, sizeof packet, 3, 0, 3), 26);
    EXPECT_EQ(OutgoingEventList.Count(), 2);
    EXPECT_TRUE(DoEventList.Full());
}

TEST(UnpackIncomingEvents, AddsWholeRecordsButFrameSyncsAndFailsOnAFullList) {
    ResetWorldState();
    std::vector<uint8_t> packet;
    for (EventType type : {EventType::FrameInfo, EventType::Sell, EventType::FrameSync, EventType::Idle}) {
        GameEvent event = EventOf(type, 9);
        event.SetExecuted(true);
        packet.insert(packet.end(), event.bytes, event.bytes + 13);
    }
    packet.insert(packet.end(), 12, 0xAB);  // a torn record at the end is not read
    // Four whole records minus the FRAMESYNC make 3. The FRAMEINFO is kept.
    EXPECT_EQ(UnpackIncomingEvents(packet.data(), static_cast<int>(packet.size())), 3);
    ASSERT_EQ(DoEventList.Count(), 3);
    EXPECT_EQ(DoEventList.At(0).Type(), EventType::FrameInfo);
    EXPECT_EQ(DoEventList.At(2).Type(), EventType::Idle);
    EXPECT_FALSE(DoEventList.At(1).Executed());

    while (!DoEventList.Full()) AddToDoList(EventOf(EventType::Idle, 0));
    // 26 bytes are two whole records, both of kinds that need a place in the list, and there is
    // none.
    EXPECT_EQ(UnpackIncomingEvents(packet.data(), 26), -1);
}

class SinglePlayerStep : public testing::Test {
  protected:
    void SetUp() override {
        ResetWorldState();
        SetEventWorld(&world);
    }
    void TearDown() override { ResetWorldState(); }
    FakeEventWorld world;
};

TEST_F(SinglePlayerStep, AnEventMadeInAFrameExecutesInThatFrame) {
    GameFrame = 40;
    world.objects[0x2001] = {};
    GameEvent event;
    MakeTargetEvent(event, EventType::Repair, 0x2001);
    event.SetExecuted(true);  // the step clears it on the way to the do list
    ASSERT_TRUE(QueueEvent(event));
    ProcessEventQueue();
    EXPECT_EQ(world.log, std::vector<std::string>{"ToggleRepair 8193"});
    EXPECT_TRUE(OutgoingEventList.Empty());
    EXPECT_TRUE(DoEventList.Empty());
}

TEST_F(SinglePlayerStep, FutureEventsWaitAndExecutedHeadEntriesGo) {
    GameFrame = 10;
    AddToDoList(EventOf(EventType::Destruct, 12));
    AddToDoList(EventOf(EventType::Destruct, 10));
    StepEventsSinglePlayer();
    // The event for frame 10 runs although the one ahead of it still waits for frame 12.
    EXPECT_EQ(world.log.size(), 1u);
    // The executed entry stays behind the waiting head until the head itself goes.
    EXPECT_EQ(DoEventList.Count(), 2);
    GameFrame = 12;
    StepEventsSinglePlayer();
    // Two calls in all: the entry executed at frame 10 did not run again at frame 12.
    EXPECT_EQ(world.log.size(), 2u);
    EXPECT_TRUE(DoEventList.Empty());
}

TEST_F(SinglePlayerStep, AFullDoListLosesTheMovedEvent) {
    GameFrame = 5;
    for (int i = 0; i < 512; ++i) AddToDoList(EventOf(EventType::Destruct, 6));
    AddToOutgoing(EventOf(EventType::Destruct, 5));
    StepEventsSinglePlayer();
    // Unlike packing, the step takes the event off the outgoing list even when the do list has no
    // room, so it never runs. The 512 others wait for frame 6.
    EXPECT_TRUE(OutgoingEventList.Empty());
    EXPECT_TRUE(world.log.empty());
    EXPECT_EQ(DoEventList.Count(), 512);
}

}  // namespace
