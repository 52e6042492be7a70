#pragma once

#include <cstdint>
#include <vector>

#include "objects/mission_id.h"
#include "objects/target.h"
#include "world/event_queue.h"

// The players' orders waiting in the game's outgoing event list, the oldest first.
struct QueuedOrder {
    Target object;
    Mission mission;
    Target target;
    Target destination;
};

inline std::vector<QueuedOrder> QueuedOrders() {
    std::vector<QueuedOrder> orders;
    for (int32_t i = 0; i < OutgoingEventList.Count(); ++i) {
        const GameEvent& event = OutgoingEventList.At(i);
        if (event.Type() != EventType::MegaMission) continue;
        orders.push_back({event.U16(event_field::kObject),
                          static_cast<Mission>(event.U8(event_field::kMission)),
                          event.U16(event_field::kTarget), event.U16(event_field::kDestination)});
    }
    return orders;
}

// Fills the outgoing event list with empty events until only `free` entries are left.
inline void FillOutgoingLeaving(int32_t free) {
    while (OutgoingEventList.Count() < kOutgoingEventCapacity - free) OutgoingEventList.Add(GameEvent());
}
