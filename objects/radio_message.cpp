/*
 * Turns a radio message's number into its fixed text by indexing one table, with a range check in
 * front.
 */
#include "objects/radio_message.h"

namespace {

// Indexed by the enum's value, so the order must follow RadioMessage: RepairOneStep is 26 and
// finds "Repair one step.". A text too many fails to compile, but one too few leaves a null entry
// at the end.
constexpr const char* kRadioMessageTexts[kRadioMessageCount] = {
    "hisssss",
    "Roger.",
    "Come in.",
    "Over and out.",
    "Requesting transport.",
    "Attach to transport.",
    "I've got a delivery for you.",
    "I'm performing load/unload maneuver. Be careful.",
    "I'm clear.",
    "You are clear to unload. Driving away now.",
    "Am unable to comply.",
    "I'm starting construction now... act busy.",
    "I've finished construction. You are free.",
    "We bumped, redraw yourself please.",
    "I'm trying to load up now.",
    "May I become a passenger?",
    "Are you ready to receive shipment?",
    "Are you trying to become a passenger?",
    "Move to location X.",
    "Do you need to move?",
    "All right already. Now what?",
    "I'm a passenger now.",
    "Backup into refinery now.",
    "Run away!",
    "Tether established.",
    "Tether broken.",
    "Repair one step.",
    "Are you prepared to fight?",
    "Attack this target please.",
    "Reload one step.",
    "Take this kick! You... You...",
    "Take this punch! You... You...",
    "Fancy a little fisticuffs, eh?",
};

}  // namespace

const char* RadioMessageText(RadioMessage message) {
    const int32_t number = static_cast<int32_t>(message);
    // The enum's base type is signed, so a cast byte may be negative; both bounds are tested
    // before indexing.
    return number >= 0 && number < kRadioMessageCount ? kRadioMessageTexts[number] : nullptr;
}
