#include "world/house_events.h"

#include "world/house.h"

namespace {

House* HouseOfIndex(int index) {
    if (index < 0 || index >= kHousePoolCapacity) return nullptr;
    return HousePool.ObjectAtIndex(static_cast<uint32_t>(index));
}

}  // namespace

bool HouseEventWorld::HouseExists(int house) { return HouseOfIndex(house) != nullptr; }

bool HouseEventWorld::IsAlliedWithHouse(int house, int other) {
    const House* side = HouseOfIndex(house);
    return side != nullptr && ::IsAlliedWithHouse(*side, HouseOfIndex(other));
}

void HouseEventWorld::FormAlliance(int house, int other) {
    House* side = HouseOfIndex(house);
    const House* ally = HouseOfIndex(other);
    if (side != nullptr && ally != nullptr) ::FormAlliance(*side, ally->Id());
}

void HouseEventWorld::BreakAlliance(int house, int other) {
    House* side = HouseOfIndex(house);
    const House* ally = HouseOfIndex(other);
    if (side != nullptr && ally != nullptr) ::BreakAlliance(*side, ally->Id());
}

void HouseEventWorld::ScheduleHouseDestruction(int house) {
    if (House* side = HouseOfIndex(house)) ::ScheduleHouseDestruction(*side);
}

void HouseEventWorld::PlaceFinishedObject(int house, CellNumber cell, ObjectKind kind) {
    if (House* side = HouseOfIndex(house)) ::PlaceFinishedObject(*side, cell, static_cast<int32_t>(kind));
}

void HouseEventWorld::StartProduction(int house, int32_t type_id, ObjectKind kind) {
    if (House* side = HouseOfIndex(house)) ::StartProduction(*side, type_id, static_cast<int32_t>(kind));
}

void HouseEventWorld::HoldProduction(int house, ObjectKind kind) {
    if (House* side = HouseOfIndex(house)) ::HoldProduction(*side, static_cast<int32_t>(kind));
}

void HouseEventWorld::CancelProduction(int house, ObjectKind kind) {
    if (House* side = HouseOfIndex(house)) ::CancelProduction(*side, static_cast<int32_t>(kind));
}

void HouseEventWorld::FireSpecialWeapon(int house, CellNumber cell, int weapon) {
    if (House* side = HouseOfIndex(house)) ::FireSpecialWeapon(*side, cell, weapon);
}

void HouseEventWorld::SellWallAt(int house, CellNumber cell) {
    if (House* side = HouseOfIndex(house)) ::SellWallAt(*side, cell);
}

const char* HouseEventWorld::HouseName(int house) {
    const House* side = HouseOfIndex(house);
    return side != nullptr ? side->name : "";
}

int HouseEventWorld::HouseColor(int house) {
    const House* side = HouseOfIndex(house);
    return side != nullptr ? side->type->color1 : 0;
}

int HouseEventWorld::HouseTypeOf(int house) {
    const House* side = HouseOfIndex(house);
    return side != nullptr ? side->Id() : -1;
}
