/*
 * Carries commands from the outgoing ring to the do ring and runs them from there.
 * MoveOutgoingToDoList hands them over directly, while PackOutgoingEvents writes them to a packet
 * and keeps a local copy, and UnpackIncomingEvents adds those a packet brings. ExecuteDueEvents
 * sets the executed flag by which RemoveExecutedHead then frees slots.
 */
#include "world/event_lists.h"

#include "core/mono_screen.h"
#include "world/event_execute.h"
#include "world/game_check.h"
#include "world/game_session.h"

EventLists TheEventLists;

namespace {

template <int N>
bool AddOrReport(EventRing<N>& ring, const GameEvent& event) {
    if (ring.Add(event)) return true;
    MonoPrintf("Queue Add failed Count %d size %d tail %d head %d \n", ring.Count(), N, ring.Tail(),
               ring.Head());
    return false;
}

// An event arriving with its flag set would be skipped by ExecuteDueEvents and dropped at the head
// without running.
GameEvent ClearedCopy(const GameEvent& event) {
    GameEvent copy = event;
    copy.SetExecuted(false);
    return copy;
}

}  // namespace

bool AddToOutgoing(const GameEvent& event) { return AddOrReport(OutgoingEventList, event); }
bool AddToDoList(const GameEvent& event) { return AddOrReport(DoEventList, event); }

bool QueueEvent(const GameEvent& event) { return AddToOutgoing(event); }

bool QueueMegaMissionEvent(uint16_t object, uint8_t mission, uint16_t target, uint16_t destination) {
    GameEvent event;
    return QueueEvent(MakeMegaMissionEvent(event, object, mission, target, destination));
}

bool QueueOptionsEvent() {
    GameEvent event;
    return QueueEvent(MakeEvent(event, EventType::Options));
}

bool QueueExitEvent() {
    GameEvent event;
    return QueueEvent(MakeEvent(event, EventType::Exit));
}

int PackOutgoingEvents(uint8_t* buffer, int size, int32_t delay, uint16_t command_count, int most) {
    if (size < kEventSize) return 0;
    const uint32_t frame = GameFrame + static_cast<uint32_t>(delay);
    GameEvent info;
    MakeEvent(info, EventType::FrameInfo);
    info.SetFrameAndHouse(frame, PlayerHouseIndex);
    info.SetSender(PlayerId);
    info.PutU32(event_field::kCheck, GameCheck);
    info.PutU16(event_field::kCommandCount, command_count);
    info.PutU8(event_field::kLead, static_cast<uint8_t>(delay));
    std::memcpy(buffer, info.bytes, kEventSize);
    int length = kEventSize;

    int taken = 0;
    // With 13-byte records and a size of 40, the FRAMEINFO and two events take 39 bytes; a third
    // would need 52, so the loop ends.
    while (!OutgoingEventList.Empty() && taken < most && length + kEventSize <= size) {
        GameEvent event = OutgoingEventList.At(0);
        event.SetFrameAndHouse(frame, PlayerHouseIndex);
        event.SetSender(PlayerId);
        event.SetExecuted(false);
        // The local append comes before the copy into the packet, so an event the do list refuses
        // is neither sent nor removed.
        if (!AddToDoList(event)) break;
        std::memcpy(buffer + length, event.bytes, kEventSize);
        length += kEventSize;
        OutgoingEventList.RemoveHead();
        ++taken;
    }
    return length;
}

int UnpackIncomingEvents(const uint8_t* packet, int length) {
    int added = 0;
    // A trailing partial record is ignored: length 30 yields records at 0 and 13 and leaves 4
    // bytes unread.
    for (int at = 0; at + kEventSize <= length; at += kEventSize) {
        GameEvent event;
        std::memcpy(event.bytes, packet + at, kEventSize);
        if (event.Type() == EventType::FrameSync) continue;
        if (!AddToDoList(ClearedCopy(event))) return -1;
        ++added;
    }
    return added;
}

void MoveOutgoingToDoList() {
    while (!OutgoingEventList.Empty()) {
        AddToDoList(ClearedCopy(OutgoingEventList.At(0)));
        OutgoingEventList.RemoveHead();
    }
}

void ExecuteDueEvents() {
    for (int32_t i = 0; i < DoEventList.Count(); ++i) {
        GameEvent& event = DoEventList.At(i);
        // A later frame's event is passed over without ending the loop, so due entries behind it
        // still run.
        if (event.Frame() > GameFrame || event.Executed()) continue;
        ExecuteEvent(event);
        event.SetExecuted(true);
    }
}

// Stops at the first pending entry; an executed one behind it keeps its slot, and its flag
// prevents a second run.
void RemoveExecutedHead() {
    while (!DoEventList.Empty() && DoEventList.At(0).Executed()) DoEventList.RemoveHead();
}

void ResetEventQueues() {
    TheEventLists.outgoing.Reset();
    TheEventLists.do_list.Reset();
}
