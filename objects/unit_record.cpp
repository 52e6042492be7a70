#include "objects/unit.h"

// The saved-game form of a vehicle: the levels below, then the type as its id and the carried flag.
// Its pointers are those of the levels below.

static_assert(kTurretVehicleRecordSize + 5 <= Unit::kRecordSize);

bool Unit::FinishRecord(const RecordReader& reader) {
    const bool lower = TargetingVehicle::FinishRecord(reader);
    const bool flag_ok = RecordHouseInRange(IndexOf(carried_flag));
    if (!lower || !reader.Whole() || !flag_ok) {
        owner = HouseId::kNone;  // never lived: its destructor leaves the side's books alone
        // A refused record leaves a vehicle without a type, which its destructor leaves alone.
        type_ = nullptr;
        return false;
    }
    return true;
}
