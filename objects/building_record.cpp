#include "objects/building.h"
#include "objects/factory.h"
#include "objects/saved_record.h"

// The saved-game form of a building.

namespace {

bool AnimStateInRange(uint8_t state) {
    return state < kBuildingAnimStates || state == static_cast<uint8_t>(BuildingAnimState::None);
}

}  // namespace

void ResetBuildingPool() { BuildingPool.ResetPool(); }

void Building::EncodePointers() {
    CombatObject::EncodePointers();
    const int32_t index = factory != nullptr ? FactoryPool.PoolIndexOf(factory) : -1;
    coded_factory = static_cast<uint16_t>(index >= 0 ? index + 1 : 0);
}

void Building::DecodePointers() {
    CombatObject::DecodePointers();
    factory = coded_factory != 0 ? FactoryPool.ObjectAtIndex(coded_factory - 1u) : nullptr;
}

void Building::WriteRecord(RecordWriter& writer) const {
    CombatObject::WriteRecord(writer);
    writer.Put32(type != nullptr ? static_cast<uint32_t>(type->id) : 0xFFFFFFFFu);
    writer.Put32(coded_factory);
    writer.Put8(design_side);
    writer.Put8(building_flags);
    writer.Put32(static_cast<uint32_t>(countdown.start));
    writer.Put32(static_cast<uint32_t>(countdown.duration));
    writer.Put8(static_cast<uint8_t>(anim_state));
    writer.Put8(static_cast<uint8_t>(queued_state));
    writer.Put8(last_attacker);
    writer.Put16(demolisher);
    writer.Put32(last_strength);
    writer.Put32(static_cast<uint32_t>(exit_countdown.start));
    writer.Put32(static_cast<uint32_t>(exit_countdown.duration));
    writer.Skip(kRecordSize - writer.Position());
}

bool Building::ReadRecord(RecordReader& reader) {
    CombatObject::ReadRecord(reader);
    const uint32_t type_id = reader.Get32();
    const uint32_t factory_number = reader.Get32();
    design_side = reader.Get8();
    building_flags = reader.Get8();
    countdown.start = static_cast<int32_t>(reader.Get32());
    countdown.duration = static_cast<int32_t>(reader.Get32());
    const uint8_t state = reader.Get8();
    const uint8_t queued = reader.Get8();
    last_attacker = reader.Get8();
    demolisher = reader.Get16();
    last_strength = reader.Get32();
    exit_countdown.start = static_cast<int32_t>(reader.Get32());
    exit_countdown.duration = static_cast<int32_t>(reader.Get32());
    reader.Skip(kRecordSize - reader.Position());
    factory = nullptr;
    if (reader.Overflowed() || type_id >= static_cast<uint32_t>(kBuildingTypeCount)) return false;
    if (factory_number > static_cast<uint32_t>(FactoryPool.Capacity())) return false;
    if (!AnimStateInRange(state) || !AnimStateInRange(queued)) return false;
    // 255: no side (a building whose owner has no side object).
    if ((design_side != 255 && !RecordHouseInRange(design_side)) ||
        (last_attacker != 255 && !RecordHouseInRange(last_attacker))) {
        return false;
    }
    if (!RecordTargetInRange(demolisher) ||
        !CombatLevelsInRange(*this, coded_next, coded_trigger, coded_contact)) {
        return false;
    }
    // The type is set last: a refused record leaves a building without one, which its destructor
    // leaves alone.
    coded_factory = static_cast<uint16_t>(factory_number);
    anim_state = static_cast<BuildingAnimState>(state);
    queued_state = static_cast<BuildingAnimState>(queued);
    type = BuildingTypeAt(static_cast<int32_t>(type_id));
    return type != nullptr;
}
