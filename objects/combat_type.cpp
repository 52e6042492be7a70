/*
 * Fills a combat type's fields from its table values, and answers build-time queries by passing
 * them to BuildTimeFor together with the current game mode, options and local player.
 */
#include "objects/combat_type.h"

#include "objects/combat_rules.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// Changes a by-value copy, so the flag can be set within the initialiser list, before the
// ObjectType base is constructed.
ObjectTypeTraits RunningAi(ObjectTypeTraits traits) {
    traits.runs_ai = true;
    return traits;
}

}  // namespace

// The threat is computed here once; a later change of `primary` does not update it.
CombatType::CombatType(int32_t full_name, const char* ini_name, const ObjectTypeTraits& object_traits,
                       uint16_t max_strength, uint8_t armour, const CombatTraits& traits)
    : ObjectType(full_name, ini_name, RunningAi(object_traits), max_strength, armour),
      id(traits.id),
      combat_flags(traits.flags),
      sight(traits.sight),
      cost(traits.cost),
      scenario_level(traits.scenario_level),
      tech_level(traits.tech_level),
      prerequisites(traits.prerequisites),
      threat(WeaponThreat(traits.primary)),
      target_value(traits.target_value),
      speed(traits.speed),
      max_ammo(traits.max_ammo),
      owners(traits.owners),
      primary(traits.primary),
      secondary(traits.secondary) {}

// Asks the virtual OwnCost, not `cost`, so an override also changes the build time.
int32_t CombatType::BuildTime(HouseId house) const {
    const ObjectKind kind = Kind();
    return BuildTimeFor(OwnCost(), kind == ObjectKind::BuildingType, kind == ObjectKind::UnitType, owners,
                        GameType == GameMode::Single, SpecialOptions, house == LocalPlayerHouse());
}
