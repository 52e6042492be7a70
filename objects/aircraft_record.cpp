#include "objects/aircraft.h"

// The saved-game form of an aircraft. Its pointers are those of the levels below.

namespace {
constexpr uint32_t kAircraftFieldBytes = 26;
static_assert(kMobileUnitRecordSize + kAircraftFieldBytes <= Aircraft::kRecordSize);
constexpr uint8_t kFlightFlagMask = FlightFlag::kLanding | FlightFlag::kTakingOff | FlightFlag::kAttackRun;
}  // namespace

void Aircraft::WriteRecord(RecordWriter& writer) const {
    MobileUnit::WriteRecord(writer);
    flight.WriteRecord(writer);
    writer.Put32(type_ != nullptr ? static_cast<uint32_t>(type_->id) : 0xFFFFFFFFu);
    writer.Put8(body.current);
    writer.Put8(body.desired);
    writer.Put8(flight_flags);
    writer.Put8(hover);
    writer.Put32(static_cast<uint32_t>(altitude));
    writer.Put32(static_cast<uint32_t>(sight_countdown.start));
    writer.Put32(static_cast<uint32_t>(sight_countdown.duration));
    writer.Put8(reloads);
    writer.Skip(kRecordSize - writer.Position());
}

bool Aircraft::ReadRecord(RecordReader& reader) {
    const bool lower = MobileUnit::ReadRecord(reader);
    flight.ReadRecord(reader);
    const uint32_t type_id = reader.Get32();
    body.current = reader.Get8();
    body.desired = reader.Get8();
    flight_flags = reader.Get8();
    hover = reader.Get8();
    altitude = static_cast<int32_t>(reader.Get32());
    sight_countdown.start = static_cast<int32_t>(reader.Get32());
    sight_countdown.duration = static_cast<int32_t>(reader.Get32());
    reloads = reader.Get8();
    reader.Skip(kRecordSize - reader.Position());
    type_ = nullptr;
    if (!lower || reader.Overflowed() || type_id >= static_cast<uint32_t>(kAircraftTypeCount) ||
        altitude < 0 || altitude > kFlightHeight || (flight_flags & ~kFlightFlagMask) != 0) {
        owner = -1;  // never lived: its destructor leaves the side's books alone
        return false;
    }
    // The type is set last: a refused record leaves an object without one, which its destructor
    // leaves alone.
    type_ = AircraftTypeAt(static_cast<int32_t>(type_id));
    return type_ != nullptr;
}
