#include "objects/infantry.h"

// The saved-game form of an infantry object. Its pointers are those of the levels below.

void Infantry::WriteRecord(RecordWriter& writer) const {
    MobileUnit::WriteRecord(writer);
    writer.Put32(type_ != nullptr ? static_cast<uint32_t>(type_->id) : 0xFFFFFFFFu);
    writer.Put8(static_cast<uint8_t>(action));
    writer.Put32(static_cast<uint32_t>(action_timer.start));
    writer.Put32(static_cast<uint32_t>(action_timer.duration));
    writer.Put32(infantry_flags);
    writer.Put8(fear);
    writer.Skip(kRecordSize - writer.Position());
}

bool Infantry::ReadRecord(RecordReader& reader) {
    const bool lower = MobileUnit::ReadRecord(reader);
    const uint32_t type_id = reader.Get32();
    action = static_cast<int8_t>(reader.Get8());
    action_timer.start = static_cast<int32_t>(reader.Get32());
    action_timer.duration = static_cast<int32_t>(reader.Get32());
    infantry_flags = reader.Get32();
    fear = reader.Get8();
    reader.Skip(kRecordSize - reader.Position());
    type_ = nullptr;
    if (!lower || reader.Overflowed() || type_id >= static_cast<uint32_t>(kInfantryTypeCount) ||
        action < InfantryAction::kNone || action >= kInfantryActionCount) {
        owner = -1;  // never lived: its destructor leaves the side's books alone
        return false;
    }
    // The type is set last: a refused record leaves an object without one, which its destructor
    // leaves alone.
    type_ = InfantryTypeAt(static_cast<int32_t>(type_id));
    return type_ != nullptr;
}
