/*
 * Decides what a crate gives without making or placing it. Fixed rules for the game mode and for
 * houses that are poor or have no base come first, then a weighted table is drawn from until an
 * outcome is not refused. The unit of a free-unit crate is chosen by a separate call that looks at
 * the house afresh. Both choices draw from the shared random generator, so changing the number or
 * order of the draws also changes later random results.
 */
#include "world/crate.h"

#include <array>

#include "core/random.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/unit_type.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario_state.h"

// What a wooden crate gives the side of the mover that takes it: the outcome, and the unit of a
// free-unit crate.

namespace {

// Building and unit types the crates ask about.
constexpr int32_t kConstructionYard = 6;
constexpr int32_t kRefinery = 7;
constexpr int32_t kPowerPlant = 12;
constexpr int32_t kHarvester = 10;
constexpr int32_t kMcv = 16;

// An outcome's weight is the number of times it is repeated: Squad and Unit fill 5 of the 34
// places each, Visceroid one. Money is not in the table and comes from the rules applied before
// the draw.
constexpr std::array<CrateOutcome, 34> kOutcomeTable = {
    CrateOutcome::Darkness,   CrateOutcome::Darkness,     CrateOutcome::Reveal,
    CrateOutcome::Reveal,     CrateOutcome::NuclearBlast, CrateOutcome::NuclearMissile,
    CrateOutcome::IonCannon,  CrateOutcome::IonCannon,    CrateOutcome::Airstrike,
    CrateOutcome::Airstrike,  CrateOutcome::Airstrike,    CrateOutcome::Airstrike,
    CrateOutcome::Heal,       CrateOutcome::Heal,         CrateOutcome::Cloak,
    CrateOutcome::Cloak,      CrateOutcome::Explosions,   CrateOutcome::Explosions,
    CrateOutcome::Explosions, CrateOutcome::Explosions,   CrateOutcome::Napalm,
    CrateOutcome::Napalm,     CrateOutcome::Napalm,       CrateOutcome::Squad,
    CrateOutcome::Squad,      CrateOutcome::Squad,        CrateOutcome::Squad,
    CrateOutcome::Squad,      CrateOutcome::Unit,         CrateOutcome::Unit,
    CrateOutcome::Unit,       CrateOutcome::Unit,         CrateOutcome::Unit,
    CrateOutcome::Visceroid,
};

// A house that does not exist owns nothing; the helpers below likewise give it no credits,
// buildings or charges.
bool OwnsType(HouseId house, CensusClass kind, int32_t type) {
    const House* side = HouseAt(house);
    return side != nullptr && (side->Census(kind).all & CensusBit(type)) != 0;
}
bool Owns(HouseId house, int32_t building) { return OwnsType(house, CensusClass::Building, building); }
bool OwnsUnit(HouseId house, int32_t unit) { return OwnsType(house, CensusClass::Unit, unit); }
int32_t Credits(HouseId house) {
    const House* side = HouseAt(house);
    return side != nullptr ? MoneyOnHand(*side) : 0;
}
int32_t BuildingCount(HouseId house) {
    const House* side = HouseAt(house);
    return side != nullptr ? side->LiveBuildings() : 0;
}
int32_t Cost(int32_t building) {
    const BuildingType* type = BuildingTypeAt(building);
    return type != nullptr ? type->cost : 0;
}
bool Bases() { return MultiplayerBases; }
// Special weapons: 1 ion cannon, 2 nuclear missile, 3 airstrike.
bool HasCharge(HouseId house, int32_t weapon) {
    House* side = HouseAt(house);
    const SpecialWeaponCharge* charge = side != nullptr ? side->Charge(weapon) : nullptr;
    return charge != nullptr && charge->IsPresent();
}
bool MapRevealed(HouseId house) {
    const House* side = HouseAt(house);
    return side != nullptr && side->Has(HouseFlag::kMapRevealed);
}

bool IsCloakable(const GameObject* object) {
    return object != nullptr && object->IsCombatObject() &&
           static_cast<const CombatObject*>(object)->HasCombatFlag(CombatFlag::kCloakable);
}

// A house without buildings and without an MCV, rich enough for a refinery and a power plant, while
// bases are on.
bool DeservesMcv(HouseId house) {
    // The comparison is strict: if the two buildings cost 2000 and 300, a house with 2300 credits
    // does not qualify and one with 2301 does.
    return Bases() && BuildingCount(house) == 0 && !OwnsUnit(house, kMcv) &&
           Credits(house) > Cost(kRefinery) + Cost(kPowerPlant);
}

// The house type is checked against 0 to 31 before it is used as a shift count into the owners
// mask. Types up to two tech levels above the build level fit, so level 3 admits a type of level
// 5.
bool UnitTypeFits(int32_t id, int32_t houseType) {
    if (id == kMcv && !Bases()) return false;
    const UnitType* type = UnitTypeAt(id);
    return type != nullptr && type->HasOwnFlag(UnitOwnFlag::kGround) && houseType >= 0 && houseType < 32 &&
           (static_cast<uint32_t>(type->owners) >> houseType & 1) && type->tech_level <= BuildLevel + 2;
}

// Turns down outcomes that would give the taker something it already has.
bool Refused(CrateOutcome outcome, HouseId house, const GameObject* taker) {
    switch (outcome) {
        case CrateOutcome::Reveal: return MapRevealed(house);
        case CrateOutcome::Airstrike: return HasCharge(house, 3);
        case CrateOutcome::NuclearMissile: return HasCharge(house, 2);
        case CrateOutcome::IonCannon: return HasCharge(house, 1);
        case CrateOutcome::Cloak: return IsCloakable(taker);
        default: return false;
    }
}

}  // namespace

CrateOutcome ChooseCrateOutcome(HouseId house, const GameObject* taker) {
    if (GameType == GameMode::Single) return CrateOutcome::Money;
    // The coin is tossed only for a house with buildings, because the second test is not evaluated
    // otherwise.
    if (BuildingCount(house) > 0 && RandomBetween(0, 1) == 0) return CrateOutcome::Money;
    // A house with a construction yard that cannot afford its missing refinery is sure to get
    // money.
    if (Owns(house, kConstructionYard) && !Owns(house, kRefinery) && Credits(house) < Cost(kRefinery)) {
        return CrateOutcome::Money;
    }
    if (DeservesMcv(house) && RandomBetween(0, 1) == 0) return CrateOutcome::Unit;
    // The loop ends because outcomes such as Heal, Napalm and Squad are never refused.
    for (;;) {
        const CrateOutcome outcome =
            kOutcomeTable[static_cast<size_t>(RandomBetween(0, kOutcomeTable.size() - 1))];
        if (!Refused(outcome, house, taker)) return outcome;
    }
}

int32_t CrateUnitType(HouseId house) {
    // The MCV and the replacement harvester are given before UnitTypeFits is asked, so neither the
    // tech level nor the owners mask holds them back.
    if (DeservesMcv(house)) return kMcv;
    if (Owns(house, kRefinery) && !OwnsUnit(house, kHarvester)) return kHarvester;
    const int32_t houseType = IndexOf(house);
    bool anyFits = false;
    // Looks for one fitting type before drawing, since the loop below would never end if there
    // were none. The scan itself uses no random numbers.
    for (int32_t id = 0; id < kUnitTypeCount && !anyFits; ++id) anyFits = UnitTypeFits(id, houseType);
    if (!anyFits) return -1;
    for (;;) {
        const int32_t id = RandomBetween(0, kUnitTypeCount - 1);
        if (UnitTypeFits(id, houseType)) return id;
    }
}
