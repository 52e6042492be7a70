/*
 * Carries out what a crate gives to the mover that enters its cell. ApplyCrateInCell notes the
 * mover's Target and calls CellPickUpCrate, which clears the crate from the cell, has the outcome
 * chosen and then applies it. The result is 1 when the way stays open and 0 when what was given
 * stands in the cell. Since an outcome may destroy the mover, the caller looks the Target up again
 * before letting it drive on.
 */
#include "world/crate.h"

#include <array>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/combat_object.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/scenario_state.h"

// A mover takes the crate of a cell: what the crate gives is made, placed and shown.

namespace {

constexpr int32_t kVisceroid = 5;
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

// The infantry of the squad: E1 six times in twelve, E2 to E6, the axe man.
constexpr std::array<int32_t, 12> kSquadTypes = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};

// Passes null through and gives null for objects of other kinds, so callers can test the result
// once.
CombatObject* AsCombatObject(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

// Every object of the logic list owned by the house back to its type's full strength.
void HealHouse(HouseId house) {
    // Objects that are not on the logic list are not healed.
    for (int32_t i = 0; i < ObjectLogicList.Count(); ++i) {
        GameObject* object = ObjectLogicList[i];
        if (object != nullptr && object->Owner() == house) object->strength = object->TypeOf()->max_strength;
    }
}

// Every combat object of the ground layer within the distance of the coordinate becomes cloakable.
void CloakNear(Coordinate coord, int32_t distance) {
    DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        CombatObject* object = AsCombatObject(ground[i]);
        // An object at exactly the given distance is left out.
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

// Reports nothing: if the infantry cannot be created or finds no place, the squad is simply one
// man smaller.
void CreateInfantryAt(int32_t type, HouseId house, CellNumber cell) {
    Infantry* infantry = CreateInfantry(type, house);
    if (infantry == nullptr) return;
    if (!infantry->PlaceOnMap(CellToCoord(cell), 0)) delete infantry;
}

void PlayAnim(int32_t anim, Coordinate coord) { CreateAnim(anim, coord); }

void Explode(Coordinate coord, int32_t damage, int32_t warhead) {
    ExplosionDamage(coord, damage, nullptr, warhead);
}

// A unit for the house at the cell's centre: true when it stands there.
bool PlaceUnit(int32_t unitType, HouseId house, Coordinate centre) {
    Unit* unit = CreateUnit(unitType, house);
    if (unit == nullptr) return false;
    if (unit->PlaceOnMap(centre, 0)) return true;
    // A unit that was not placed is still owned here and has to be deleted.
    delete unit;
    return false;
}

// The sidebar entry is added only after EnableCharge has accepted the charge, and only for the
// local player's house.
void GiveCharge(HouseId house, int32_t weapon, bool playerOwned) {
    House* side = HouseAt(house);
    SpecialWeaponCharge* charge = side != nullptr ? side->Charge(weapon) : nullptr;
    if (charge == nullptr || !EnableCharge(*charge, true, side == PlayerHouse, false)) return;
    if (playerOwned) FrontEnd().sidebar_add(weapon, kSpecialItemKind);
}

}  // namespace

// Returns 1 when the mover may go on, also when there was no crate or no object, and 0 when the
// cell is now taken.
int32_t CellPickUpCrate(Cell& cell, GameObject* object) {
    if (!IsCrateOverlay(cell.overlay) || object == nullptr) return 1;
    const bool steel = cell.overlay == kOverlaySteelCrate;
    CellRedraw(cell, false);
    // The crate goes before its effects are applied, so units and blasts meet a cell without it.
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    const Coordinate centre = CellCenterCoord(cell);
    // The owner is read now because the mover may not survive the outcome.
    const HouseId house = object->Owner();
    // Steel crates end here: they draw no outcome and do not lower CrateCount. One house gains a
    // nuke piece from them, the others nothing.
    if (steel) {
        if (house == HouseId::kBadGuy) {
            if (House* side = HouseAt(house)) GainNukePiece(*side, -1);
            PlayAnim(kAnimPulse, centre);
        }
        return 1;
    }

    CrateOutcome outcome = ChooseCrateOutcome(house, object);
    // The count drops in each game mode because the decrement stands first. The timer starts when
    // no counted crate is left, except in single player or while it is already running.
    if (--CrateCount <= 0 && GameType != GameMode::Single && !CrateDrops.running) StartCrateTimer();
    int32_t unitType = -1;
    if (outcome == CrateOutcome::Unit) {
        // The type is settled before the switch so that a house no unit fits can still be sent to
        // the Money case.
        unitType = CrateUnitType(house);
        if (unitType < 0) outcome = CrateOutcome::Money;  // no unit type fits the taker
    }
    const bool playerOwned = house == LocalPlayerHouse();
    switch (outcome) {
        case CrateOutcome::Money: {
            PlayAnim(kAnimDollar, centre);
            // Outside single player the sum runs from 100 to 2000 in steps of 100; a draw of 7
            // gives 800.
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
            // The radius of 768 is three cells of 256.
            CloakNear(centre, 768);
            return 1;
        case CrateOutcome::Explosions: {
            int32_t damage = 400;
            // The mover is hit directly first. It may be gone afterwards, so the five blasts that
            // follow use only the centre of the cell.
            object->TakeDamage(damage, 0, 1, nullptr);
            for (int i = 0; i < 5; ++i) {
                // Each blast lands at a random distance of up to 512, two cells, from the centre.
                const Coordinate point = ScatterCoord(false, RandomBetween(0, 512), centre);
                PlayAnim(kAnimFireball, point);
                Explode(point, 400, 1);
            }
            return 1;
        }
        case CrateOutcome::Napalm: {
            const Coordinate from = object->CenterCoord();
            // Each axis is averaged by itself because a coordinate packs both. A mover at x 896
            // and a cell centre at x 1152 put the blast at x 1024, on the border between the two
            // cells.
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
            // Reports the cell as taken however many of the five found a place.
            return 0;
        // The visceroid belongs to the special house, not to the taker.
        case CrateOutcome::Visceroid: return PlaceUnit(kVisceroid, kSpecialHouse, centre) ? 0 : 1;
        case CrateOutcome::Darkness:
            PlayAnim(kAnimPulse, centre);
            // Only the local player's view is darkened; for another taker just the animation
            // plays.
            if (playerOwned) {
                for (uint32_t i = 0; i < GameMap->Size(); ++i) {
                    Cell& darkened = (*GameMap)[i];
                    // Cells that are already dark are passed over, so only those that change are
                    // redrawn.
                    if (!(darkened.flags & (kCellMapped | kCellVisible))) continue;
                    darkened.flags &= static_cast<uint8_t>(~(kCellMapped | kCellVisible));
                    CellRedraw(darkened, false);
                }
                // Must follow the darkening, so that what the player's own objects see is opened
                // again.
                PlayerLooksAround();
                GameMap->FlagToRedraw(true);
            }
            return 1;
        case CrateOutcome::Reveal:
            PlayAnim(kAnimPulse, centre);
            // The flag is set for any house that exists and makes later crates refuse it this
            // outcome, while the cells themselves are opened only for the local player.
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
    // Taken before the pickup, while the mover surely exists. Afterwards the lookup compares
    // addresses without reading the object, so it also works when the mover is gone.
    const Target self = object.AsTarget();
    const bool clear = CellPickUpCrate(at, &object) != 0;
    return clear && TargetToObject(self) == &object;
}
