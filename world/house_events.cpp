/*
 * Resolves house slots to House objects and forwards each request to the free function or accessor
 * that does the work. An action on a slot without a house does nothing, while queries fall back to
 * false, an empty name, 0 or -1. The leading :: is needed where names match, since the member
 * would otherwise hide the free function.
 */
#include "world/house_events.h"

#include "world/house.h"

bool HouseEventWorld::HouseExists(HouseSlot house) { return HouseInSlot(house) != nullptr; }

bool HouseEventWorld::IsAlliedWithHouse(HouseSlot house, HouseSlot other) {
    const House* side = HouseInSlot(house);
    // Only the first slot is tested here; the other side is handed on as a pointer that may be
    // null.
    return side != nullptr && ::IsAlliedWithHouse(*side, HouseInSlot(other));
}

void HouseEventWorld::FormAlliance(HouseSlot house, HouseSlot other) {
    House* side = HouseInSlot(house);
    const House* ally = HouseInSlot(other);
    // Both slots must resolve, because the free function takes the ally's house id, not its slot.
    if (side != nullptr && ally != nullptr) ::FormAlliance(*side, ally->Id());
}

void HouseEventWorld::BreakAlliance(HouseSlot house, HouseSlot other) {
    House* side = HouseInSlot(house);
    const House* ally = HouseInSlot(other);
    if (side != nullptr && ally != nullptr) ::BreakAlliance(*side, ally->Id());
}

void HouseEventWorld::ScheduleHouseDestruction(HouseSlot house) {
    // The result is dropped. If a win or loss is already scheduled, the request changes nothing.
    if (House* side = HouseInSlot(house)) ::ScheduleHouseDestruction(*side);
}

void HouseEventWorld::PlaceFinishedObject(HouseSlot house, CellNumber cell, ObjectKind kind) {
    // The kind travels on as its plain number, as PickAiProduction also takes it.
    if (House* side = HouseInSlot(house)) ::PlaceFinishedObject(*side, cell, static_cast<int32_t>(kind));
}

void HouseEventWorld::StartProduction(HouseSlot house, int32_t type_id, ObjectKind kind) {
    if (House* side = HouseInSlot(house)) ::StartProduction(*side, type_id, static_cast<int32_t>(kind));
}

void HouseEventWorld::HoldProduction(HouseSlot house, ObjectKind kind) {
    if (House* side = HouseInSlot(house)) ::HoldProduction(*side, static_cast<int32_t>(kind));
}

void HouseEventWorld::CancelProduction(HouseSlot house, ObjectKind kind) {
    if (House* side = HouseInSlot(house)) ::CancelProduction(*side, static_cast<int32_t>(kind));
}

void HouseEventWorld::FireSpecialWeapon(HouseSlot house, CellNumber cell, int weapon) {
    if (House* side = HouseInSlot(house)) ::FireSpecialWeapon(*side, cell, weapon);
}

void HouseEventWorld::SellWallAt(HouseSlot house, CellNumber cell) {
    if (House* side = HouseInSlot(house)) ::SellWallAt(*side, cell);
}

const char* HouseEventWorld::HouseName(HouseSlot house) {
    const House* side = HouseInSlot(house);
    return side != nullptr ? side->Name() : "";
}

int HouseEventWorld::HouseColor(HouseSlot house) {
    const House* side = HouseInSlot(house);
    return side != nullptr ? side->Type().color1 : 0;
}

int HouseEventWorld::HouseTypeOf(HouseSlot house) {
    const House* side = HouseInSlot(house);
    // Gives the index of the house id, which callers must not mix up with the slot.
    return side != nullptr ? IndexOf(side->Id()) : -1;
}
