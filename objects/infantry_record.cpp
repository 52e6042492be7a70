#include "objects/infantry.h"

// The saved-game form of an infantry object. Its pointers are those of the levels below.

bool Infantry::ReadRecord(RecordReader& reader) {
    const bool lower = MobileUnit::ReadRecord(reader);
    RecordFields(reader, *this);
    if (!lower || !reader.Whole() || action < InfantryAction::kNone || action >= kInfantryActionCount) {
        owner = -1;  // never lived: its destructor leaves the side's books alone
        // A refused record leaves an object without a type, which its destructor leaves alone.
        type_ = nullptr;
        return false;
    }
    return true;
}
