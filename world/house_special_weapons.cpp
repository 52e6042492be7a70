/*
 * Fires a side's special weapon at a cell and spends its charge. ChooseSpecialWeaponTarget
 * searches the building pool for the most valuable building that is not an ally's and hands its
 * cell to FireSpecialWeapon, which checks the charge, sets off the weapon and then uses the charge
 * up. The nuclear pieces are flags of the side: GainNukePiece sets them, HasFullNuke reads them,
 * and a launch from a temple clears them.
 */
#include "world/house.h"

#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/game_sound.h"
#include "objects/live_objects.h"
#include "objects/mission_id.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/reinforce.h"
#include "world/scenario_state.h"

// A side's special weapons: firing them, choosing their targets, and the pieces of the nuclear missile.

namespace {

constexpr int32_t kIonBlastAnim = 59;     // IONSFX
constexpr int32_t kEdgeMissileType = 14;  // the multiplayer missile
constexpr int32_t kSpeechNuclearLaunch = 21;
constexpr int32_t kAirstrikeAircraftType = 1;  // the airstrike's bombers

}  // namespace

void IonBlast(House& house, CellNumber cell) {
    if (Anim* blast = CreateAnim(kIonBlastAnim, CellToCoord(cell))) blast->owner = house.Id();
}

// The side's first live temple on the map takes the Missile mission; false when it has none.
bool LaunchFromTemple(House& house, CellNumber) {
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* temple = BuildingPool.LiveObjectAt(i);
        if (temple->owner != house.Id() || temple->CombatTypeOf()->id != BuildingId::kTmpl ||
            temple->IsOffMap())
            continue;
        temple->AssignMission(Mission::Missile);
        temple->CommenceMission();
        return true;
    }
    return false;
}

// The multiplayer missile falls from the top edge above the target's column, facing south.
void LaunchMissileFromEdge(House&, CellNumber cell) {
    Bullet* missile = CreateBullet(kEdgeMissileType);
    if (missile == nullptr) return;
    missile->strength = 1;
    missile->AssignBulletTarget(CellToTarget(cell));
    // The column is the remainder by 64, and a cell is 256 units wide, so + 128 is its middle:
    // cell 650 has column 10 and x = 2688.
    const Coordinate top = MakeCoord(static_cast<uint32_t>((cell % 64) * 256 + 128), 128);
    if (!missile->PlaceOnMap(top, 128)) {
        missile->Delete();
        return;
    }
    SaySpeech(kSpeechNuclearLaunch);
    PlaySoundNamed("NUKEMISL", top);
}

// Gives 0 only when a side in a single-player game has no temple for its missile; 1 covers both a
// weapon fired and a charge that is absent or not ready.
int32_t FireSpecialWeapon(House& house, CellNumber cell, int32_t weapon) {
    SpecialWeaponCharge* charge = house.Charge(weapon);
    if (charge == nullptr || !charge->IsReady()) return 1;
    switch (weapon) {
        case kIonCannon: IonBlast(house, cell); break;
        case kNuclearMissile:
            if (LaunchFromTemple(house, cell)) {
                house.SetNukeCell(cell);
                house.Set(HouseFlag::kNukePieces, false);
            } else if (!IsMultiplayer()) {
                // Leaves before UseCharge, so the missile's charge is kept.
                return 0;
            } else {
                LaunchMissileFromEdge(house, cell);
            }
            break;
        default: {
            // Build level 7 sends 2 bombers, level 2 comes to 0 and is raised to 1, and 25
            // multiplayer units give 5, cut to 3.
            int32_t count = IsMultiplayer() ? MultiplayerUnitCount / 5 : BuildLevel / 3;
            if (count < 1) count = 1;
            if (count > 3) count = 3;
            CreateAircraftForHouse(house, kAirstrikeAircraftType, count, Mission::Hunt, CellToTarget(cell),
                                   kNoTarget);
            break;
        }
    }
    if (&house == PlayerHouse) FrontEnd().display_changed(DisplayPart::SpecialWeaponFired);
    UseCharge(*charge, &house == PlayerHouse);
    house.Set(HouseFlag::kRecheckBuildables, true);
    return 1;
}

bool ChooseSpecialWeaponTarget(House& house, int32_t weapon) {
    GameObject* best = nullptr;
    int32_t best_value = 0;
    const ObjectPool* pool = PoolOfKind(TargetKind::Building);
    if (pool == nullptr) return false;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* building = pool->LiveMapObjectAt(i);
        if (building == nullptr || !building->IsActive() || building->IsOffMap() || building->strength == 0)
            continue;
        if (IsAlliedWithObject(house, building)) continue;
        const int32_t value = building->Value();
        // The null test lets the first candidate in even at a value of 0 or less; on equal values
        // the earlier one in the pool stays.
        if (best == nullptr || value > best_value) {
            best = building;
            best_value = value;
        }
    }
    if (best == nullptr) return false;
    FireSpecialWeapon(house, CoordToCell(best->CenterCoord()), weapon);
    return true;
}

void GainNukePiece(House& house, int32_t piece) {
    // -1 asks for a missing piece, tried in the order 3, 2, 1; with all three held, piece 1 is set
    // again, which changes nothing.
    if (piece == -1) {
        if (!house.Has(HouseFlag::kNukePiece3)) {
            piece = 3;
        } else if (!house.Has(HouseFlag::kNukePiece2)) {
            piece = 2;
        } else {
            piece = 1;
        }
    }
    // Needs the three flags in adjacent bits: piece 3 is the first flag shifted by 2. Other
    // numbers are ignored.
    if (piece >= 1 && piece <= 3) house.Set(HouseFlag::kNukePiece1 << (piece - 1), true);
}

bool HasFullNuke(const House& house) {
    if (IsMultiplayer() || !house.IsHuman()) return true;
    return (house.Flags() & HouseFlag::kNukePieces) == HouseFlag::kNukePieces;
}
