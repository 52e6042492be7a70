/*
 * Takes a building through damage, ruin, demolition charges, repair, sale, capture and its release
 * from other objects. A planted charge runs down on the building's own countdown and ends in an
 * ordinary TakeDamage call, the same path a shot takes. Repair merely switches a flag, and
 * StepRepair then trades money for strength on a frame beat. A sale runs as a mission: Sell
 * assigns it, and MissionSelling carries it through mission_status 0 to 2 until the building
 * deletes itself. Capture first takes the building out of the old house's totals, then changes the
 * owner, then hands storage and factory counts to the new one, so the order of its steps matters.
 */
#include "core/game_build.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/coordinate_math.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/smudge.h"
#include "world/trigger.h"

namespace {

// The frames a saboteur's charge burns, and the flashes that show it.
constexpr int32_t kChargeFrames = 20;

void Sound(const char* name, Coordinate at) { PlaySoundNamed(name, at); }

// A house that cannot be looked up is passed over, so callers need no check of their own.
void HouseChanged(HouseId house) {
    if (House* side = HouseAt(house)) side->Set(HouseFlag::kRecheckBuildables, true);
}

void Credit(HouseId house, int32_t amount) {
    if (House* side = HouseAt(house)) AddCredits(*side, amount);
}

CombatObject* MakeInfantry(int32_t type, HouseId house) { return CreateInfantry(type, house); }

// Places a survivor at the coordinate with the scenario counter raised; deletes it when it finds no
// room. True when it stands.
bool PlaceSurvivor(CombatObject* man, Coordinate at) {
    // The counter is a depth, so a raise already made by a caller survives this one. It is lowered
    // before the delete, so the destructor runs at the outer depth.
    ++ScenarioSetupDepth;
    const bool placed = man->PlaceOnMap(at, 0);
    --ScenarioSetupDepth;
    if (!placed) delete man;
    return placed;
}

// Gives how full a house's storage is in 256ths: 500 stored of 1000 gives 128. The product is
// widened to 64 bits before the division. A missing house or empty storage gives 0, and stored
// goods with no capacity come back as the plain amount.
int32_t HouseStorageFraction(HouseId house) {
    const House* side = HouseAt(house);
    const int32_t capacity = side != nullptr ? side->Capacity() : 0;
    const int32_t stored = side != nullptr ? side->Stored() : 0;
    if (stored == 0) return 0;
    return capacity == 0 ? stored : static_cast<int32_t>(static_cast<int64_t>(stored) * 256 / capacity);
}

}  // namespace

// Adjusts the damage, lets CombatObject::TakeDamage settle the result, then adds effects and
// return fire to suit that result. The damage is a reference, so the caller sees the adjusted
// figure.
DamageResult Building::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // 1.
    if (source == this) return DamageResult::None;
    // The cast is made only after IsCombatObject has confirmed the kind; for other sources
    // attacker stays null and no help is called.
    CombatObject* attacker =
        source != nullptr && source->IsCombatObject() ? static_cast<CombatObject*>(source) : nullptr;
    if (attacker != nullptr) CallForHelp(*this, *attacker);
    // 2.
    if (type->id == BuildingId::kSam && mission_status == 0) damage = damage / 2 + 1;
    // Half as much again in a single-player game: 100 becomes 150.
    if (GameType == GameMode::Single && type->id == BuildingId::kTmpl && warhead == 5) damage += damage / 2;
    // 3.
    const DamageResult result = CombatObject::TakeDamage(damage, distance, warhead, source);
    // The list holds offsets from Cell() and ends with kCellListEnd, so the loops below have no
    // count to go by.
    const int16_t* cells = type->OccupyCellList(false);
    // 4. and 5.
    if (result == DamageResult::BelowHalf && type->id == BuildingId::kV19) {
        // A cell is 256 units wide, so 304 puts the animation one cell and 48 units to the right
        // of the building's own coordinate.
        CreateNamedAnim("FLMSPT", MakeCoord(CoordX(coord) + 304, CoordY(coord) + 64), 0, 1, this);
    }
    if (result == DamageResult::BelowHalf || result == DamageResult::LastPoint) {
        Sound("XPLOBIG4", coord);
        for (const int16_t* p = cells; *p != kCellListEnd; ++p) {
            const Coordinate at = ScatterCoord(false, 96, CellToCoord(static_cast<CellNumber>(Cell() + *p)));
            if (warhead == 3) {
                // Draws 0 to 4 light BURN-S, 5 to 7 BURN-M and 8 alone BURN-L; 9 to 13 leave the
                // cell without fire.
                const int32_t r = RandomBetween(0, 13);
                if (r < 5) {
                    CreateNamedAnim("BURN-S", at, 0, RandomBetween(1, 3), this);
                } else if (r < 8) {
                    CreateNamedAnim("BURN-M", at, 0, RandomBetween(1, 3), this);
                } else if (r == 8) {
                    CreateNamedAnim("BURN-L", at, 0, 1, this);
                }
            } else if (RandomBetween(0, 1) == 1) {
                // Drawn ahead of the call because C++ leaves the order of argument evaluation
                // open. Two draws inside one call could come out in a different order from
                // compiler to compiler and change the random sequence.
                const int32_t delay = RandomBetween(0, 7);
                CreateNamedAnim("FIRE3", at, delay, RandomBetween(1, 3), this);
            }
        }
    }
    // 6.
    if (result == DamageResult::Destroyed) {
        while (GameObject* carried = CargoDetachFirst(cargo)) delete carried;
        Sound("XPLOBIG4", coord);
        for (const int16_t* p = cells; *p != kCellListEnd; ++p) {
            const Coordinate cell_centre = CellToCoord(static_cast<CellNumber>(Cell() + *p));
            PlaceSmudge(static_cast<int8_t>(RandomBetween(0, 5)), cell_centre, HouseId::kNone);
            if (RandomBetween(0, 1) == 1) {
                const Coordinate at = ScatterCoord(false, 128, cell_centre);
                const int32_t delay = RandomBetween(0, 7);
                // Attached to no object, unlike the fires on a damaged building, because a
                // destroyed one will not stay to carry them.
                CreateNamedAnim("FIRE3", at, delay, RandomBetween(1, 3), nullptr);
                if (RandomBetween(0, 1) == 1) {
                    const Coordinate at2 = ScatterCoord(false, 64, cell_centre);
                    const int32_t delay2 = RandomBetween(0, 7);
                    CreateNamedAnim("FIRE2", at2, delay2, RandomBetween(1, 3), nullptr);
                }
            }
            const Coordinate at = ScatterCoord(false, 64, cell_centre);
            CreateNamedAnim("FBALL1", at, RandomBetween(0, 3), 1, nullptr);
        }
        // One shake for each full 400 of cost: a building of 1000 gives 2, and one below 400 gives
        // none.
        const int32_t shakes = type->Cost() / 400;
        if (shakes != 0) FrontEnd().display_changed({DisplayPart::Shake, shakes});
        Sound("CRUMBLE", coord);
        // The countdown is shared with the demolition charge, so destruction overwrites whatever
        // time a charge had left. A building lost in mid-sale gets no delay and its animation is
        // stopped; otherwise 8 is set.
        if (mission == Mission::Selling) {
            countdown.Set(0);
            anim_stage.rate = 0;
        } else {
            countdown.Set(8);
        }
        // Written at each destruction, so the later loss of another building puts it back to 0.
        TempleStruck = type->id == BuildingId::kTmpl && warhead == 5 ? 1 : 0;
    }
    // 7.
    if (result != DamageResult::None && source != nullptr) {
        if (House* side = HouseAt(owner)) AnnounceBaseAttacked(*side);
        // Keeps the attacker's house, not the object, so nothing is left dangling when the
        // attacker goes.
        last_attacker = static_cast<uint8_t>(source->Owner());
        // Striking back needs a building that still stands, is not kSam, has a primary weapon and
        // was hit by a house it is not allied with. A target already in range is kept rather than
        // swapped for the newest attacker.
        if (result != DamageResult::Destroyed && type->id != BuildingId::kSam &&
            !HousesAllied(owner, source->Owner()) && type->HasPrimaryWeapon() &&
            !(TargetIsSet(target) && InRangeOfTarget(target, 0))) {
            const bool aircraft = source->Kind() == ObjectKind::Aircraft;
            if (aircraft || (HouseIsHuman(owner) && !SpecialOptionOn(kSpecialEverySideHitsBack))) {
                // In these cases no target is assigned. A turret at rest merely turns to a random
                // facing, and one already turning is left to finish.
                if (type->HasCombatFlag(CombatTypeFlag::kTurret) && facing.current == facing.desired)
                    SetDesiredFacing(facing, static_cast<Facing>(RandomBetween(0, 254)));
            } else {
                // Building::AssignTarget turns an attacker out of range into no target, so a
                // long-range shot draws no useless aim.
                AssignTarget(source->AsTarget());
            }
        }
    }
    return result;
}

// Works cell by cell over the footprint: first a special survivor in one scenario case, then
// ordinary crew, then smoke and smudges. A demolisher changes both the odds of survivors and what
// they do next.
void Building::SpawnSurvivors(GameObject* demolisher_object) {
    const Coordinate centre = CenterCoord();
    const int16_t* cells = type->OccupyCellList(false);
    // 1.
    const HouseId player = LocalPlayerHouseId();
    if (GameType == GameMode::Single && type->id == BuildingId::kMiss &&
        HouseActsLike(player) == HouseId::kBadGuy && BuildLevel == 10) {
        if (CombatObject* chan = MakeInfantry(19, owner)) {
            // PlaceSurvivor deletes the man when there is no room, so he may be touched only
            // inside this branch.
            if (PlaceSurvivor(chan, centre)) {
                chan->trigger = FindTriggerByName("CHAN");
                chan->strength = static_cast<uint16_t>(RandomBetween(5, chan->TypeOf()->max_strength));
                chan->Scatter(0, true, ScatterScope::ByOptions);
                chan->AssignMission(Mission::AreaGuard);
            }
        }
    }
    // 2.
    int32_t n = demolisher_object != nullptr ? 1 : 2;
    if (HasBuildingFlag(BuildingFlag::kForeign)) n += 6;
    const House* side = HouseAt(owner);
    const bool pending = side != nullptr && side->Has(HouseFlag::kDestructScheduled);
    for (const int16_t* p = cells; *p != kCellListEnd; ++p) {
        if (pending || HasBuildingFlag(BuildingFlag::kNoSurvivors)) break;
        if (RandomBetween(0, n) != 1) continue;
        CombatObject* man = MakeInfantry(CrewType(), owner);
        if (man == nullptr) continue;
        // On failure the man is already deleted, so the loop must move on without using him.
        if (!PlaceSurvivor(man, CellToCoord(static_cast<CellNumber>(Cell() + *p)))) continue;
        // A civilian leaving a proper building is named as a survivor, not by its type.
        if (auto* civilian = dynamic_cast<Infantry*>(man);
            civilian != nullptr && civilian->Type().IsCivilian() && type->BuildupShape() != nullptr) {
            civilian->infantry_flags |= InfantryState::kSurvivor;
        }
        man->strength = static_cast<uint16_t>(RandomBetween(5, man->TypeOf()->max_strength));
        man->Scatter(0, true, ScatterScope::ByOptions);
        // Survivors go for the demolisher unless his house is an ally. Without such an enemy, a
        // human house's men stand guard and a computer house's men hunt.
        if (demolisher_object != nullptr && !HousesAllied(demolisher_object->Owner(), owner)) {
            man->AssignTarget(demolisher_object->AsTarget());
            man->AssignMission(Mission::Attack);
        } else {
            man->AssignMission(HouseIsHuman(owner) ? Mission::Guard : Mission::Hunt);
        }
    }
    // 3.
    for (const int16_t* p = cells; *p != kCellListEnd; ++p) {
        const Coordinate cell_centre = CellToCoord(static_cast<CellNumber>(Cell() + *p));
        // Draws 0 to 2 out of 0 to 5 pass, so about half the cells smoke.
        if (RandomBetween(0, 5) <= 2) {
            const Coordinate at = ScatterCoord(false, 80, cell_centre);
            const int32_t delay = RandomBetween(0, 5);
            CreateNamedAnim("SMOKE_M", at, delay, RandomBetween(1, 2), nullptr);
        }
        // Three cells in four get a smudge from 0 to 5, scattered off the centre; the fourth gets
        // one from 6 to 11 exactly on the centre.
        if (RandomBetween(0, 3) != 0) {
            const int8_t crater = static_cast<int8_t>(RandomBetween(0, 5));
            PlaceSmudge(crater, ScatterCoord(false, 128, cell_centre), HouseId::kNone);
        } else {
            PlaceSmudge(static_cast<int8_t>(RandomBetween(6, 11)), cell_centre, HouseId::kNone);
        }
    }
}

// The object must be a Building, as the static_cast does not check it. Charging a building again
// restarts the count at kChargeFrames and replaces the saboteur.
void SetDemolitionCharge(GameObject& building, Target saboteur) {
    auto& charged = static_cast<Building&>(building);
    charged.SetBuildingFlag(BuildingFlag::kCharge, true);
    charged.countdown.Set(kChargeFrames);
    charged.Flash(kChargeFrames);
    charged.demolisher = saboteur;
}

// Waits for the countdown, then blows the charge through TakeDamage in the saboteur's name. He is
// held as a Target and looked up only now; if DetachTarget has cleared him meanwhile, the blast
// has no source.
void Building::StepDemolition() {
    if (!HasBuildingFlag(BuildingFlag::kCharge) || !countdown.RunOut()) return;
    // Cleared before the blast so that one charge goes off once, even if the building survives it.
    SetBuildingFlag(BuildingFlag::kCharge, false);
    LastDemolishedType = static_cast<uint8_t>(type->id);
    GameObject* by = TargetToObject(demolisher);
    // TakeDamage wants a variable it can change. A kSam at status 0, for instance, cuts the 5000
    // to 2501.
    int32_t damage = 5000;
    TakeDamage(damage, 0, 3, by != nullptr && by->IsCombatObject() ? by : nullptr);
    if (IsLive()) Redraw();
}

// Takes 1 for on, 0 for off and -1 to toggle. A request that would change nothing returns before
// the sound, which lets MissionSelling and CaptureBy call Repair(0) freely.
void Building::Repair(int32_t control) {
    const bool repairing = HasBuildingFlag(BuildingFlag::kRepairing);
    if (control == 1) {
        if (repairing) return;
        SetBuildingFlag(BuildingFlag::kRepairing, true);
    } else if (control == 0) {
        if (!repairing) return;
        SetBuildingFlag(BuildingFlag::kRepairing, false);
    } else if (control == -1) {
        SetBuildingFlag(BuildingFlag::kRepairing, !repairing);
    }
    const char* sound = "BUTTON";
    if (HasBuildingFlag(BuildingFlag::kRepairing)) {
        if (strength >= type->max_strength) {
            sound = "SCOLD2";
        } else {
            Flash(7);
            SetBuildingFlag(BuildingFlag::kRepairBlink, true);
        }
    }
    if (IsOwnedByPlayer()) Sound(sound, coord);
}

// On each 15th game frame, blinks the repair mark, pays for one step and adds its strength. Repair
// ends when the money runs short or the strength reaches its maximum.
void Building::StepRepair() {
    if (!HasBuildingFlag(BuildingFlag::kRepairing) || GameFrame % 15 != 0) return;
    SetBuildingFlag(BuildingFlag::kRepairBlink, !HasBuildingFlag(BuildingFlag::kRepairBlink));
    Redraw();
    const int32_t cost = type->RepairCost();
    House* side = HouseAt(owner);
    // A missing house counts as having no money, so a step with any cost stops the repair.
    const int32_t money = side != nullptr ? MoneyOnHand(*side) : 0;
    if (money < cost) {
        SetBuildingFlag(BuildingFlag::kRepairing, false);
        return;
    }
    if (side != nullptr) ChargeMoney(*side, cost);
    // Summed in 32 bits because strength is 16 bits wide, then cut to the maximum: 390 with a step
    // of 20 and a maximum of 400 ends at 400. The last step costs the full price even when part of
    // it is cut off.
    const int32_t next = strength + type->RepairStep();
    if (next >= type->max_strength) {
        strength = type->max_strength;
        SetBuildingFlag(BuildingFlag::kRepairing, false);
    } else {
        strength = static_cast<uint16_t>(next);
    }
}

// Starts the sale by assigning the mission; MissionSelling does the work. A type without a buildup
// shape is refused, since the sale plays the BuildUp state before the building goes.
void Building::Sell(int32_t control) {
    if (type->buildup_shape == nullptr) return;
    const bool selling = mission == Mission::Selling;
    // A toggle becomes a plain 1 when no sale is running and 0 when one is.
    if (control == -1) control = selling ? 0 : 1;
    if (control == 1) {
        if (selling) return;
        AssignMission(Mission::Selling);
        if (IsOwnedByPlayer()) {
            Flash(7);
            Sound("BUTTON", 0);
        }
        return;
    }
    if (control == 0 && !selling) return;
    if (IsOwnedByPlayer()) Sound("BUTTON", 0);
}

// Refuses types without a buildup shape, buildings still going up, and a kProc with a harvester
// inside. Sell itself checks only the shape, so the other refusals hold only where the caller asks
// here first.
bool Building::CanSell() const {
    if (type->id == BuildingId::kHosp && GameBuild::AtLeast(GameVersion::V120)) return false;
    if (type->buildup_shape == nullptr) return false;
    if (anim_state == BuildingAnimState::BuildUp || mission == Mission::Construction) return false;
    if (type->id == BuildingId::kProc && cargo.first != nullptr) return false;
    return true;
}

// In the older rules the refund also covers this building's part of the house's stored goods,
// taken as its storage times the house's fill. Storage 1000 at a fill of 128 adds 500; the 128
// added before the division rounds to the nearest whole.
int32_t Building::RefundAmount() const {
    int32_t refund = CombatObject::RefundAmount();
    if (CompatibilityMode || GameBuild::Is107()) {
        int64_t share = static_cast<int64_t>(type->storage) * HouseStorageFraction(owner);
        refund += static_cast<int32_t>((share + 128) / 256);
    }
    return refund;
}

// Draws afresh on each call, so a caller must keep the answer rather than ask twice. A kFact that
// was not captured and belongs to a human gives type 5 one time in four; a kSilo gives 13 or 7
// evenly.
int32_t Building::CrewType() const {
    if (type->id == BuildingId::kFact) {
        if (!HasBuildingFlag(BuildingFlag::kForeign) && HouseIsHuman(owner) && RandomBetween(0, 3) == 0)
            return 5;
    } else if (type->id == BuildingId::kSilo) {
        return RandomBetween(0, 1) != 0 ? 13 : 7;
    }
    return CombatObject::CrewType();
}

// Status 0 sends the contact away, status 1 lets the crew out and starts the animation, and status
// 2 waits for its end, then pays and deletes the building.
int32_t Building::MissionSelling() {
    // Stops repair spending on a building that is being sold; silent when no repair is running.
    Repair(0);
    switch (mission_status) {
        case 0: {
            if (type->id == BuildingId::kFix && contact != nullptr) {
                // The pointer is taken before OverAndOut, as contact may be cleared by it. With a
                // unit standing within half a cell of the centre, the sale passes to that unit and
                // the building returns to guard.
                CombatObject* unit = static_cast<CombatObject*>(contact);
                if (AnswersRoger(RadioMessage::NeedToMove) &&
                    CoordDistance(unit->CenterCoord(), CenterCoord()) < 128) {
                    TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
                    unit->Sell(1);
                    AssignMission(Mission::Guard);
                    return 1;
                }
            }
            SetBuildingFlag(BuildingFlag::kAnimDone, false);
            TransmitRadio(RadioMessage::RunAway, nullptr, nullptr);
            mission_status = 1;
            return 1;
        }
        case 1: {
            // Holds the sale while a vehicle is still tethered, telling it again to leave.
            if (HasCombatFlag(CombatFlag::kTethered)) {
                TransmitRadio(RadioMessage::RunAway, nullptr, nullptr);
                return 1;
            }
            // Under this option a kFact sends out no crew here, because status 2 can turn it into
            // a vehicle.
            if (!(SpecialOptionOn(kSpecialMcvRedeploy) && type->id == BuildingId::kFact)) {
                const int32_t d = HasBuildingFlag(BuildingFlag::kForeign) ? 400 : 200;
                // One man per 200 of cost, or per 400 when captured, rounded up and held between 1
                // and 5. A cost of 450 gives 3 men, or 2 from a captured building.
                int32_t count = (type->OwnCost() + d - 1) / d;
                count = count < 1 ? 1 : count > 5 ? 5 : count;
                bool engineer_left = false;
                for (int32_t i = 0; i < count; ++i) {
                    // At most one man of type 5 leaves; once he is out, the crew type is drawn
                    // again until it is another.
                    int32_t crew = CrewType();
                    while (crew == 5 && engineer_left) crew = CrewType();
                    if (crew == 5) engineer_left = true;
                    CombatObject* man = MakeInfantry(crew, owner);
                    if (man == nullptr) continue;
                    // Out of the building's upper half, a cell of its own that it is about to leave
                    // (so that no survivor lands on the wall, water or cliff above it): forced, as the
                    // building still stands there.
                    const Coordinate at = MakeCoord(CoordX(CenterCoord()), CoordY(CenterCoord()) - 128);
                    ++ForcedPlacement;
                    const bool placed = PlaceSurvivor(man, at);
                    --ForcedPlacement;
                    if (!placed) continue;
                    if (auto* civilian = dynamic_cast<Infantry*>(man);
                        civilian != nullptr && civilian->Type().IsCivilian()) {
                        civilian->infantry_flags |= InfantryState::kSurvivor;
                    }
                    man->Scatter(0, true, ScatterScope::ByOptions);
                    man->AssignMission(Mission::AreaGuard);
                }
            }
            if (IsOwnedByPlayer()) Sound("CASHTURN", coord);
            mission_status = 2;
            SetAnimState(BuildingAnimState::BuildUp);
            DetachAll(true);
            TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
            // Cleared last, so that a flag left from an earlier animation cannot end the wait in
            // status 2 at once.
            SetBuildingFlag(BuildingFlag::kAnimDone, false);
            return 1;
        }
        case 2: {
            if (!HasBuildingFlag(BuildingFlag::kAnimDone)) return 1;
            // Copied because owner cannot be read once the building has deleted itself.
            const HouseId house = owner;
            if (SpecialOptionOn(kSpecialMcvRedeploy) && type->id == BuildingId::kFact &&
                HouseIsHuman(owner)) {
                // Health and refund are read while the object exists; after the delete below only
                // these locals may be used.
                const int32_t ratio = HealthRatio();
                const int32_t refund = RefundAmount();
                // The map is 64 cells wide, so adding 64 moves one row down.
                const CellNumber south = static_cast<CellNumber>(CoordToCell(CenterCoord()) + 64);
                HouseChanged(house);
                // Created before the building goes but placed only after, when the ground is free.
                // With no unit or no room for it, the house gets the refund instead.
                CombatObject* mcv = CreateUnit(kMcvType, house);
                delete this;
                if (mcv == nullptr) {
                    Credit(house, refund);
                    return 1;
                }
                if (mcv->PlaceOnMap(CellToCoord(south), 160)) {
                    // Carries the building's health over as a share of 256: ratio 128 with a
                    // maximum of 600 gives 300.
                    mcv->strength = static_cast<uint16_t>((ratio * mcv->TypeOf()->max_strength + 128) / 256);
                } else {
                    Credit(house, refund);
                    delete mcv;
                }
                return 1;
            }
            last_attacker = 255;
            RecordKill(nullptr);
            // RefundAmount reads this object, so the payment must come before the removal and the
            // delete.
            Credit(house, RefundAmount());
            HouseChanged(house);
            RemoveFromMap();
            delete this;
            return 1;
        }
        default: return 1;
    }
}

// Returns false with nothing changed when the type cannot be captured or the house already owns
// it. Anything booked to the old house is undone before CombatObject::CaptureBy changes the owner.
bool Building::CaptureBy(HouseId house) {
    // 1.
    if (!type->Has(BuildingTypeFlag::kCapturable) || house == owner) return false;
    const HouseId old = owner;
    // 2.
    {
        if (old == HouseId::kGoodGuy) SaySpeech(25);
        if (old == HouseId::kBadGuy) SaySpeech(24);
    }
    if (old == LocalPlayerHouseId()) PowerBarAndMapChanged();
    // 3.
    int32_t set_aside = 0;
    if (House* side = HouseAt(old)) {
        // Must run while the old house still owns the building, so that its totals lose what this
        // building gave them.
        side->AddPowerOutput(-PowerOutput());
        side->AddPowerDrain(-static_cast<int32_t>(type->drain));
        // What no longer fits is handed back rather than paid out, as it goes to the new owner.
        set_aside =
            ChangeStorageCapacity(*side, StorageExcess::Returned, -static_cast<int32_t>(type->storage));
    }
    last_strength = 0;
    // 4.
    if (CombatObject* harvester = BuildingAsCombat(cargo.first)) harvester->CaptureBy(house);
    // A unit that answers Roger and stands within 64 units, a quarter of a cell, of the dock
    // changes hands with the building. Any other contact is sent away and the link closed.
    if (contact != nullptr) {
        CombatObject* other = BuildingAsCombat(contact);
        if (other != nullptr && AnswersRoger(RadioMessage::NeedToMove) &&
            CoordDistance(other->CenterCoord(), DockingCoord()) < 64) {
            other->CaptureBy(house);
        } else {
            TransmitRadio(RadioMessage::RunAway, nullptr, nullptr);
            TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
        }
    }
    // 5.
    if (GameBuild::AtLeast(GameVersion::V120)) ReleaseFactory(true);
    // Balanced by the +1 for the new house further down; the pair must stay matched or the factory
    // counts drift.
    if (type->product_kind != 0) CountFactories(old, type->product_kind, -1);
    // 6.
    HouseChanged(old);
    HouseChanged(house);
    SetBuildingFlag(BuildingFlag::kForeign, true);
    CellNumber bib_cell = Cell();
    int8_t bib = -1;
    // The bib is looked up before the owner changes, then taken up and laid again in the new
    // house's name.
    const bool has_bib = type->BibInfo(bib_cell, bib);
    CombatObject::CaptureBy(house);
    // 7.
    if (has_bib) {
        RemoveBibFromCells(bib, bib_cell);
        PutSmudgeIntoCells(bib, CellToCoord(bib_cell), house);
    }
    // 8.
    if (House* side = HouseAt(house); set_aside != 0 && side != nullptr) StoreHarvest(*side, set_aside);
    if (type->product_kind != 0) CountFactories(house, type->product_kind, 1);
    // Ends a repair begun by the old owner, so that the new one does not pay for it unasked.
    Repair(0);
    OnConstructed(true);
    Redraw();
    if (house == LocalPlayerHouseId()) LookAround();
    return true;
}

// Gives up the factory and cancels the house's production of this kind if no other building can
// carry it on. This must come before the building leaves its house, since the search goes by
// owner.
void Building::DetachAll(bool all) {
    ReleaseFactory(true);
    const int32_t kind = type->product_kind;
    House* side = HouseAt(owner);
    const uint32_t mask = kind != 0 && side != nullptr ? ProducingOwnerMask(*side, kind) : 0;
    if (mask != 0) {
        bool other = false;
        for (int32_t i = 0; i < BuildingPool.LiveCount() && !other; ++i) {
            const Building* b = BuildingPool.LiveObjectAt(i);
            other = b != this && !b->IsOffMap() && b->owner == owner && b->type->product_kind == kind &&
                    (mask & (1u << (IndexOf(b->design_side) & 15))) != 0;
        }
        if (!other) CancelProduction(*side, kind);
    }
    CombatObject::DetachAll(all);
}

// BroadcastDetach calls this only where MayNameTarget (objects/game_object.cpp) finds a field that may
// name the target: a field compared here is compared there too.
void Building::DetachTarget(Target leaving, bool all) {
    CombatObject::DetachTarget(leaving, all);
    // Without this, a charge still burning would name an object that is gone when StepDemolition
    // looks it up.
    if (demolisher == leaving) demolisher = kNoTarget;
}
