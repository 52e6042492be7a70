#include "objects/infantry.h"

// The saved-game form of an infantry object. Its pointers are those of the levels below.

bool Infantry::FinishRecord(const RecordReader& reader) {
    const bool lower = MobileUnit::FinishRecord(reader);
    if (!lower || !reader.Whole() || action < InfantryAction::kNone || action >= kInfantryActionCount) {
        owner = HouseId::kNone;  // never lived: its destructor leaves the side's books alone
        // A refused record leaves an object without a type, which its destructor leaves alone.
        type_ = nullptr;
        return false;
    }
    return true;
}
