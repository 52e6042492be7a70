#include "objects/building.h"
#include "objects/factory.h"
#include "objects/saved_record.h"

// The saved-game form of a building.

void Building::EncodePointers() {
    CombatObject::EncodePointers();
    const int32_t index = factory != nullptr ? FactoryPool.PoolIndexOf(factory) : -1;
    coded_factory = static_cast<uint16_t>(index >= 0 ? index + 1 : 0);
}

void Building::DecodePointers() {
    CombatObject::DecodePointers();
    factory = coded_factory != 0 ? FactoryPool.ObjectAtIndex(coded_factory - 1u) : nullptr;
}

bool Building::FactoryNumberField::Load(uint32_t raw, uint16_t& number) {
    if (raw > static_cast<uint32_t>(FactoryPool.Capacity())) return false;
    number = static_cast<uint16_t>(raw);
    return true;
}

bool Building::AnimStateField::Load(uint32_t raw, BuildingAnimState& state) {
    if (raw >= static_cast<uint32_t>(kBuildingAnimStates) &&
        raw != static_cast<uint32_t>(BuildingAnimState::None))
        return false;
    state = static_cast<BuildingAnimState>(raw);
    return true;
}

bool Building::FinishRecord(const RecordReader& reader) {
    factory = nullptr;
    // 255: no side (a building whose owner has no side object).
    const bool good = reader.Whole() && RecordHouseInRange(IndexOf(design_side)) &&
                      (last_attacker == 255 || RecordHouseInRange(last_attacker)) &&
                      RecordTargetInRange(demolisher) &&
                      CombatLevelsInRange(*this, coded_next, coded_trigger, coded_contact);
    // A refused record leaves a building without a type, which its destructor leaves alone.
    if (!good) type = nullptr;
    return good;
}
