#include "world/crate.h"

#include <array>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/scenario_state.h"

namespace {

// Building and unit types the crates ask about.
constexpr int32_t kConstructionYard = 6;
constexpr int32_t kRefinery = 7;
constexpr int32_t kPowerPlant = 12;
constexpr int32_t kHarvester = 10;
constexpr int32_t kMcv = 16;
constexpr int32_t kVisceroid = 5;
constexpr int32_t kUnitTypeCount = 22;
constexpr HouseId kSpecialHouse = HouseId::kSpecial;

// Animations.
constexpr int32_t kAnimFireball = 0;
constexpr int32_t kAnimNapalm = 10;
constexpr int32_t kAnimIonBlast = 59;
constexpr int32_t kAnimNuclearBlast = 60;
constexpr int32_t kAnimDeviator = 61;
constexpr int32_t kAnimDollar = 62;
constexpr int32_t kAnimEarth = 63;
constexpr int32_t kAnimPulse = 64;
constexpr int32_t kAnimInvulnerable = 65;
constexpr int32_t kAnimStealth = 68;
constexpr int32_t kAnimMissile = 69;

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

// The infantry of the squad: E1 six times in twelve, E2 to E6, the axe man.
constexpr std::array<int32_t, 12> kSquadTypes = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};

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

CombatObject* AsCombatObject(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

// Every object of the logic list owned by the house back to its type's full strength.
void HealHouse(HouseId house) {
    for (int32_t i = 0; i < ObjectLogicList.Count(); ++i) {
        GameObject* object = ObjectLogicList[i];
        if (object != nullptr && object->Owner() == house) object->strength = object->TypeOf()->max_strength;
    }
}

bool IsCloakable(const GameObject* object) {
    return object != nullptr && object->IsCombatObject() &&
           static_cast<const CombatObject*>(object)->HasCombatFlag(CombatFlag::kCloakable);
}

// Every combat object of the ground layer within the distance of the coordinate becomes cloakable.
void CloakNear(Coordinate coord, int32_t distance) {
    DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        CombatObject* object = AsCombatObject(ground[i]);
        if (object != nullptr && CoordDistance(object->coord, coord) < distance)
            object->SetCombatFlag(CombatFlag::kCloakable, true);
    }
}

// Every combat object of the player in the ground layer looks around again.
void PlayerLooksAround() {
    DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        CombatObject* object = AsCombatObject(ground[i]);
        if (object != nullptr && object->IsOwnedByPlayer()) object->LookAround();
    }
}

void CreateInfantryAt(int32_t type, HouseId house, CellNumber cell) {
    Infantry* infantry = CreateInfantry(type, house);
    if (infantry == nullptr) return;
    if (!infantry->PlaceOnMap(CellToCoord(cell), 0)) delete infantry;
}

void PlayAnim(int32_t anim, Coordinate coord) { CreateAnim(anim, coord); }

void Explode(Coordinate coord, int32_t damage, int32_t warhead) {
    ExplosionDamage(coord, damage, nullptr, warhead);
}

// A house without buildings and without an MCV, rich enough for a refinery and a power plant, while
// bases are on.
bool DeservesMcv(HouseId house) {
    return Bases() && BuildingCount(house) == 0 && !OwnsUnit(house, kMcv) &&
           Credits(house) > Cost(kRefinery) + Cost(kPowerPlant);
}

bool UnitTypeFits(int32_t id, int32_t houseType) {
    if (id == kMcv && !Bases()) return false;
    const UnitType* type = UnitTypeAt(id);
    return type != nullptr && type->HasOwnFlag(UnitOwnFlag::kGround) && houseType >= 0 && houseType < 32 &&
           (static_cast<uint32_t>(type->owners) >> houseType & 1) && type->tech_level <= BuildLevel + 2;
}

// The unit a free-unit crate gives the house; -1 when no unit type fits it.
int32_t CrateUnitType(HouseId house) {
    if (DeservesMcv(house)) return kMcv;
    if (Owns(house, kRefinery) && !OwnsUnit(house, kHarvester)) return kHarvester;
    const int32_t houseType = IndexOf(house);
    bool anyFits = false;
    for (int32_t id = 0; id < kUnitTypeCount && !anyFits; ++id) anyFits = UnitTypeFits(id, houseType);
    if (!anyFits) return -1;
    for (;;) {
        const int32_t id = RandomBetween(0, kUnitTypeCount - 1);
        if (UnitTypeFits(id, houseType)) return id;
    }
}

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

// A unit for the house at the cell's centre: true when it stands there.
bool PlaceUnit(int32_t unitType, HouseId house, Coordinate centre) {
    Unit* unit = CreateUnit(unitType, house);
    if (unit == nullptr) return false;
    if (unit->PlaceOnMap(centre, 0)) return true;
    delete unit;
    return false;
}

void GiveCharge(HouseId house, int32_t weapon, bool playerOwned) {
    House* side = HouseAt(house);
    SpecialWeaponCharge* charge = side != nullptr ? side->Charge(weapon) : nullptr;
    if (charge == nullptr || !EnableCharge(*charge, true, side == PlayerHouse, false)) return;
    if (playerOwned) FrontEnd().sidebar_add(weapon, kSpecialItemKind);
}

}  // namespace

CrateOutcome ChooseCrateOutcome(HouseId house, const GameObject* taker) {
    if (GameType == GameMode::Single) return CrateOutcome::Money;
    if (BuildingCount(house) > 0 && RandomBetween(0, 1) == 0) return CrateOutcome::Money;
    if (Owns(house, kConstructionYard) && !Owns(house, kRefinery) && Credits(house) < Cost(kRefinery)) {
        return CrateOutcome::Money;
    }
    if (DeservesMcv(house) && RandomBetween(0, 1) == 0) return CrateOutcome::Unit;
    for (;;) {
        const CrateOutcome outcome =
            kOutcomeTable[static_cast<size_t>(RandomBetween(0, kOutcomeTable.size() - 1))];
        if (!Refused(outcome, house, taker)) return outcome;
    }
}

int32_t CellPickUpCrate(Cell& cell, GameObject* object) {
    if (!IsCrateOverlay(cell.overlay) || object == nullptr) return 1;
    const bool steel = cell.overlay == kOverlaySteelCrate;
    CellRedraw(cell, false);
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    const Coordinate centre = CellCenterCoord(cell);
    const HouseId house = object->Owner();
    if (steel) {
        if (house == HouseId::kBadGuy) {
            if (House* side = HouseAt(house)) GainNukePiece(*side, -1);
            PlayAnim(kAnimPulse, centre);
        }
        return 1;
    }

    CrateOutcome outcome = ChooseCrateOutcome(house, object);
    if (--CrateCount <= 0 && GameType != GameMode::Single && !CrateDrops.running) StartCrateTimer();
    int32_t unitType = -1;
    if (outcome == CrateOutcome::Unit) {
        unitType = CrateUnitType(house);
        if (unitType < 0) outcome = CrateOutcome::Money;  // no unit type fits the taker
    }
    const bool playerOwned = house == LocalPlayerHouse();
    switch (outcome) {
        case CrateOutcome::Money: {
            PlayAnim(kAnimDollar, centre);
            const int32_t amount = GameType == GameMode::Single ? 2000 : 100 * (1 + RandomBetween(0, 19));
            if (House* side = HouseAt(house)) AddCredits(*side, amount);
            return 1;
        }
        case CrateOutcome::Unit: return PlaceUnit(unitType, house, centre) ? 0 : 1;
        case CrateOutcome::NuclearBlast: PlayAnim(kAnimNuclearBlast, centre); return 1;
        case CrateOutcome::IonBlast: PlayAnim(kAnimIonBlast, centre); return 1;
        case CrateOutcome::NuclearMissile:
            PlayAnim(kAnimMissile, centre);
            GiveCharge(house, 2, playerOwned);
            return 1;
        case CrateOutcome::IonCannon:
            PlayAnim(kAnimEarth, centre);
            GiveCharge(house, 1, playerOwned);
            return 1;
        case CrateOutcome::Airstrike:
            PlayAnim(kAnimDeviator, centre);
            GiveCharge(house, 3, playerOwned);
            return 1;
        case CrateOutcome::Heal:
            PlayAnim(kAnimInvulnerable, centre);
            HealHouse(house);
            return 1;
        case CrateOutcome::Cloak:
            PlayAnim(kAnimStealth, centre);
            CloakNear(centre, 768);
            return 1;
        case CrateOutcome::Explosions: {
            int32_t damage = 400;
            object->TakeDamage(damage, 0, 1, nullptr);
            for (int i = 0; i < 5; ++i) {
                const Coordinate point = ScatterCoord(false, RandomBetween(0, 512), centre);
                PlayAnim(kAnimFireball, point);
                Explode(point, 400, 1);
            }
            return 1;
        }
        case CrateOutcome::Napalm: {
            const Coordinate from = object->CenterCoord();
            const Coordinate middle =
                MakeCoord((CoordX(from) + CoordX(centre)) / 2, (CoordY(from) + CoordY(centre)) / 2);
            PlayAnim(kAnimNapalm, middle);
            Explode(middle, 600, 3);
            return 1;
        }
        case CrateOutcome::Squad:
            for (int i = 0; i < 5; ++i) {
                const int32_t type =
                    kSquadTypes[static_cast<size_t>(RandomBetween(0, kSquadTypes.size() - 1))];
                CreateInfantryAt(type, house, CellNumberOf(cell));
            }
            return 0;
        case CrateOutcome::Visceroid: return PlaceUnit(kVisceroid, kSpecialHouse, centre) ? 0 : 1;
        case CrateOutcome::Darkness:
            PlayAnim(kAnimPulse, centre);
            if (playerOwned) {
                for (uint32_t i = 0; i < GameMap->Size(); ++i) {
                    Cell& darkened = (*GameMap)[i];
                    if (!(darkened.flags & (kCellMapped | kCellVisible))) continue;
                    darkened.flags &= static_cast<uint8_t>(~(kCellMapped | kCellVisible));
                    CellRedraw(darkened, false);
                }
                PlayerLooksAround();
                GameMap->FlagToRedraw(true);
            }
            return 1;
        case CrateOutcome::Reveal:
            PlayAnim(kAnimPulse, centre);
            if (House* side = HouseAt(house)) side->Set(HouseFlag::kMapRevealed, true);
            if (playerOwned) {
                for (int32_t c = 0; c < kMapCellCount; ++c)
                    GameMap->RevealCell(static_cast<CellNumber>(c), house);
            }
            return 1;
    }
    return 1;
}

bool ApplyCrateInCell(CellNumber cell, GameObject& object) {
    if (GameMap == nullptr || !CellOnMap(cell)) return true;
    Cell& at = GameMap->CellAt(cell);
    if (!IsCrateOverlay(at.overlay)) return true;
    const Target self = object.AsTarget();
    const bool clear = CellPickUpCrate(at, &object) != 0;
    return clear && TargetToObject(self) == &object;
}
