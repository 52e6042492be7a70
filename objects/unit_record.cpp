#include "objects/unit.h"

// The saved-game form of a vehicle: the levels below, then the type as its id and the carried flag.
// Its pointers are those of the levels below.

static_assert(kTurretVehicleRecordSize + 5 <= Unit::kRecordSize);

void Unit::WriteRecord(RecordWriter& writer) const {
    TargetingVehicle::WriteRecord(writer);
    writer.Put32(type_ != nullptr ? static_cast<uint32_t>(type_->id) : 0xFFFFFFFFu);
    writer.Put8(carried_flag);
    writer.Skip(kRecordSize - writer.Position());
}

bool Unit::ReadRecord(RecordReader& reader) {
    const bool lower = TargetingVehicle::ReadRecord(reader);
    const uint32_t type_id = reader.Get32();
    carried_flag = reader.Get8();
    reader.Skip(kRecordSize - reader.Position());
    type_ = nullptr;
    const bool flag_ok = carried_flag == kNoFlag || RecordHouseInRange(carried_flag);
    if (!lower || reader.Overflowed() || type_id >= static_cast<uint32_t>(kUnitTypeCount) || !flag_ok) {
        owner = -1;  // never lived: its destructor leaves the side's books alone
        return false;
    }
    // The type is set last: a refused record leaves a vehicle without one, which its destructor leaves
    // alone.
    type_ = UnitTypeAt(static_cast<int32_t>(type_id));
    return type_ != nullptr;
}
