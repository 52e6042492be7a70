/*
 * Supplies the base level's starting state, health scaling and pointer coding for saved games, and
 * loads the selection shapes.
 */
#include "objects/game_object.h"

#include "core/mix_archive.h"
#include "objects/object_pool.h"
#include "objects/target_pools.h"

const uint8_t* SelectShape = nullptr;
const uint8_t* PipsShape = nullptr;

// ---------------------------------------------------------------------------------------------------
// Records

void GameObject::EncodePointers() {
    coded_next = next != nullptr ? next->AsTarget() : kNoTarget;
    // Coded through its pool, whereas `next` names itself by AsTarget.
    coded_trigger = TargetOfPoolElement(TargetKind::Trigger, trigger);
}

void GameObject::DecodePointers() {
    next = TargetToObject(coded_next);
    trigger = TargetToTrigger(coded_trigger);
}

// ---------------------------------------------------------------------------------------------------
// The object level

GameObject::GameObject() : flags(0), next(nullptr), trigger(nullptr), strength(255) {
    // Replaces the 0 that Entity's constructor set, so a new object has no place yet.
    coord = kNoCoordinate;
    flags = ObjectFlag::kOffMap;
}

int32_t GameObject::HealthRatio() const {
    const uint32_t maximum = TypeOf()->max_strength;
    // Avoids dividing by zero.
    if (maximum == 0) return strength;
    // Multiplied before dividing to keep the fraction: 150 of 200 gives 192.
    return static_cast<int32_t>(static_cast<uint32_t>(strength) * 256 / maximum);
}

// ---------------------------------------------------------------------------------------------------
// Selection

void LoadSelectionShapes() {
    SelectShape = RetrieveMixData("SELECT.SHP");
    PipsShape = RetrieveMixData("PIPS.SHP");
}

void ResetSelectedList() { SelectedList.Clear(); }
