/*
 * Builds game events in a record the caller supplies. Each specialised builder first goes through
 * MakeEvent, which sets the type and stamps the current GameFrame and PlayerHouseIndex, then
 * writes its own values from kEventData on or at the offsets of event_field. The same record comes
 * back by reference, so calls can be chained; nothing is queued here.
 */
#include "world/game_event.h"

#include "world/game_session.h"

// A count larger than this list would leave null pointers at its end.
const char* const EventTypeNames[kEventTypeCount] = {
    "EMPTY",     "ALLY",      "MEGAMISSION", "IDLE",    "SCATTER",   "DESTRUCT", "DEPLOY",        "PLACE",
    "OPTIONS",   "GAMESPEED", "PRODUCE",     "SUSPEND", "ABANDON",   "PRIMARY",  "SPECIAL_PLACE", "EXIT",
    "ANIMATION", "REPAIR",    "SELL",        "SPECIAL", "FRAMESYNC", "MESSAGE",  "RESPONSE_TIME", "FRAMEINFO",
};

GameEvent& MakeEvent(GameEvent& event, EventType type) {
    event.SetType(type);
    event.SetFrameAndHouse(GameFrame, PlayerHouseIndex);
    return event;
}

GameEvent& MakeTargetEvent(GameEvent& event, EventType type, uint16_t target) {
    MakeEvent(event, type).PutU16(kEventData, target);
    return event;
}

GameEvent& MakeValueEvent(GameEvent& event, EventType type, int32_t value) {
    // The cast keeps the bit pattern of a negative value: -1 is stored as 0xFFFFFFFF.
    MakeEvent(event, type).PutU32(kEventData, static_cast<uint32_t>(value));
    return event;
}

GameEvent& MakeKindEvent(GameEvent& event, EventType type, uint8_t kind, int32_t value) {
    MakeEvent(event, type).PutU8(kEventData, kind);
    // The value follows the one-byte kind directly, without padding, in data bytes 1 to 4.
    event.PutU32(kEventData + 1, static_cast<uint32_t>(value));
    return event;
}

GameEvent& MakeSpecialPlaceEvent(GameEvent& event, EventType type, int32_t weapon, uint16_t cell) {
    MakeEvent(event, type).PutU32(kEventData, static_cast<uint32_t>(weapon));
    // The weapon fills data bytes 0 to 3, so the cell starts at 4.
    event.PutU16(kEventData + 4, cell);
    return event;
}

GameEvent& MakeMegaMissionEvent(GameEvent& event, uint16_t object, uint8_t mission, uint16_t target,
                                uint16_t destination) {
    MakeEvent(event, EventType::MegaMission).PutU16(event_field::kObject, object);
    event.PutU8(event_field::kMission, mission);
    event.PutU16(event_field::kTarget, target);
    event.PutU16(event_field::kDestination, destination);
    return event;
}

GameEvent& MakeAnimationEvent(GameEvent& event, uint8_t anim_type, uint8_t house_type, uint32_t coordinate) {
    MakeEvent(event, EventType::Animation).PutU8(event_field::kAnimType, anim_type);
    event.PutU8(event_field::kAnimHouse, house_type);
    event.PutU32(event_field::kAnimCoord, coordinate);
    return event;
}

GameEvent& MakeSpecialEvent(GameEvent& event, uint32_t option_bits) {
    MakeEvent(event, EventType::Special).PutU32(kEventData, option_bits);
    return event;
}
