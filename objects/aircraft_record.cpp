#include "objects/aircraft.h"

// The saved-game form of an aircraft. Its pointers are those of the levels below.

namespace {
constexpr uint32_t kAircraftFieldBytes = 26;
static_assert(kMobileUnitRecordSize + kAircraftFieldBytes <= Aircraft::kRecordSize);
constexpr uint8_t kFlightFlagMask = FlightFlag::kLanding | FlightFlag::kTakingOff | FlightFlag::kAttackRun;
}  // namespace

bool Aircraft::FinishRecord(const RecordReader& reader) {
    const bool lower = MobileUnit::FinishRecord(reader);
    if (!lower || !reader.Whole() || altitude < 0 || altitude > kFlightHeight ||
        (flight_flags & ~kFlightFlagMask) != 0) {
        owner = HouseId::kNone;  // never lived: its destructor leaves the side's books alone
        // A refused record leaves an object without a type, which its destructor leaves alone.
        type_ = nullptr;
        return false;
    }
    return true;
}
