// The cell-map operations on the objects of the map: the footprint walks, mineral growth and spread, the
// closest object to a point, the consistency check and the pointer coding around a save.
#include <cstdint>
#include <cstdlib>

#include "core/random.h"
#include "core/special_options.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/footprint_keep.h"
#include "world/footprint_walk.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

// The greatest distance at which ClosestObject still accepts an object, itself included: 181
// passes and 182 does not.
constexpr int32_t kClosestReach = 181;
// Steps in cell numbers, where a row is 64 cells: the centre first, then the four sides, then the
// four corners. On equal distances ClosestObject keeps the earlier find, so this order settles
// ties.
constexpr int16_t kClosestOffsets[9] = {0, -1, 1, -64, 64, 63, 65, -63, -65};
constexpr uint8_t kBridgeTemplates[4] = {165, 167, 169, 171};  // BRIDGE1 to BRIDGE4, intact

GameObject* SlotObject(uint32_t word) { return reinterpret_cast<GameObject*>(static_cast<uintptr_t>(word)); }

// Turns a pointer into the object's target number, kept in the same pointer field; null becomes 0.
// The result is a number in disguise and must not be dereferenced until DecodeSlot has turned it
// back.
GameObject* EncodeSlot(GameObject* object) {
    return SlotObject(object != nullptr ? static_cast<uint32_t>(object->AsTarget()) : 0);
}

GameObject* DecodeSlot(GameObject* slot) {
    return TargetToObject(static_cast<Target>(reinterpret_cast<uintptr_t>(slot)));
}

bool IsBridge(uint8_t templateType) {
    for (const uint8_t bridge : kBridgeTemplates) {
        if (templateType == bridge) return true;
    }
    return false;
}

// Looks at the first terrain object in the cell's list. The cast holds because CellTerrainOccupier
// returns only objects of the Terrain kind.
bool SpawnsMinerals(const Cell& cell) {
    const GameObject* terrain = CellTerrainOccupier(cell);
    return terrain != nullptr &&
           (static_cast<const Terrain*>(terrain)->Type().flags & kTerrainSpawnsMinerals);
}

// A live object of a pool, on the map, at a cell of the map.
bool IsSaneObject(GameObject* object) {
    // Going from object to target and back must give the same pointer; an object whose target
    // leads elsewhere is refused.
    if (!object->IsActive() || TargetToObject(object->AsTarget()) != object) return false;
    if (object->IsOffMap()) return false;
    return CellOnMap(CoordToCell(object->coord));
}

}  // namespace

// Only the head of each occupier list and the overlapper slots are coded here, as the links
// further down belong to the objects themselves. From here until DecodePointers, nothing may walk
// a cell's list.
void CellMap::EncodePointers() {
    ForEachUnclearedCell([](Cell& cell, uint32_t) {
        cell.occupiers = EncodeSlot(cell.occupiers);
        for (GameObject*& slot : cell.overlappers) slot = EncodeSlot(slot);
        return true;
    });
    ScreenLayer::EncodePointers();
}

void CellMap::DecodePointers() {
    ForEachUnclearedCell([](Cell& cell, uint32_t) {
        cell.occupiers = DecodeSlot(cell.occupiers);
        for (GameObject*& slot : cell.overlappers) slot = DecodeSlot(slot);
        return true;
    });
    ScreenLayer::DecodePointers();
}

// The common path of the four footprint methods below. put chooses between placing and lifting;
// occupy says whether the cells the object stands in take part, or just those it reaches into.
// Object and cell must match between a put and its lift, since both work from the object's cell
// lists.
void CellMap::WalkFootprint(GameObject* object, CellNumber cell, bool put, bool occupy) {
    if (object == nullptr) return;
    // A lift held for a step (world/footprint_keep.h) is put back or made first.
    if (MeetHeldLift(*this, object, cell, put && occupy)) return;
    if (!put) {
        // The list is fetched once and serves both the attempt to hold the lift and the immediate
        // lift when holding is refused.
        const int16_t* occupied = occupy ? object->OccupyCellList(false) : nullptr;
        if (occupy && HoldLift(*this, object, cell, occupied)) return;
        static constexpr int16_t kNoCells[1] = {kCellListEnd};
        // Lifting the overlap alone passes a list that ends at its first entry, so no occupied
        // cell is touched.
        LiftFootprintNow(*this, object, cell, occupy ? occupied : kNoCells);
        return;
    }
    if (occupy) {
        for (const int16_t* offset = object->OccupyCellList(false); *offset != kCellListEnd; ++offset) {
            const int32_t number = cell + *offset;
            // An offset can lead off the map: cell 10 with offset -64 gives -54, which must not
            // reach CellAt.
            if (!CellOnMap(number)) continue;
            Cell& target = CellAt(static_cast<CellNumber>(number));
            CellAddOccupier(target, object);
            CellRecalcLand(target);
            RedrawVisitedCell(CurrentViewMasks(), target, static_cast<CellNumber>(number));
        }
    }
    // Reached with and without occupy, so a full put places the overlap as well.
    PutOverlapCells(*this, object, cell, object->OverlapCellList());
}

// Copies the cells' overlapper slots into each object's own record of marks. The slots must hold
// real pointers, so this belongs after decoding, and the records must not yet list these cells: a
// second run would find every mark present and empty the slots.
void CellMap::RecordOverlapMarks() {
    ForEachUnclearedCell([](Cell& cell, uint32_t number) {
        GameObject** slots = cell.overlappers;
        for (int32_t slot = 0; slot < 3; ++slot) {
            GameObject* object = slots[slot];
            if (object == nullptr) continue;
            // A mark its object could not lift again (a second one in the cell, or one past what the
            // record holds, as only a damaged file gives) is dropped.
            const CellNumber cell_number = static_cast<CellNumber>(number);
            if (object->overlap_marks.Has(cell_number) || !object->overlap_marks.Add(cell_number))
                slots[slot] = nullptr;
        }
        return true;
    });
}

void CellMap::PutFootprint(GameObject* object, CellNumber cell) { WalkFootprint(object, cell, true, true); }
void CellMap::LiftFootprint(GameObject* object, CellNumber cell) { WalkFootprint(object, cell, false, true); }
void CellMap::PutOverlapFootprint(GameObject* object, CellNumber cell) {
    WalkFootprint(object, cell, true, false);
}
void CellMap::LiftOverlapFootprint(GameObject* object, CellNumber cell) {
    WalkFootprint(object, cell, false, false);
}

// Adds at the end while there is room. Once full, the new cell replaces a random entry and the
// count stays put, so cells late in the scan still get a chance.
void CellMap::EnterCandidate(int16_t* list, int32_t& count, int16_t cell) {
    if (count < kCandidateCapacity) {
        list[count++] = cell;
    } else {
        list[RandomBetween(0, count - 1)] = cell;
    }
}

// Examines at most kScanStep cells and resumes there on the next call, which spreads the cost of a
// pass over many calls. The lists therefore build up between calls.
void CellMap::ScanForCandidates() {
    const bool growth = SpecialOptionOn(kSpecialMineralGrows);
    const bool spread = SpecialOptionOn(kSpecialMineralSpreads);
    int32_t position = scanPosition_;
    for (int32_t n = 0; n < kScanStep && position < kMapCellCount; ++n, ++position) {
        // The position always counts up; a backward pass mirrors it, so position 0 stands for the
        // last cell, 4095.
        const CellNumber number =
            static_cast<CellNumber>(ScanForward() ? position : kMapCellCount - 1 - position);
        const Cell& cell = CellAt(number);
        const bool mineral = cell.land == LandType::Mineral;
        if (growth && mineral && cell.overlayData <= 10) EnterCandidate(growth_, growthCount_, number);
        // Terrain that spawns minerals qualifies even when the spread option is off or the ground
        // under it bears none.
        if ((spread && mineral && cell.overlayData > 6) || SpawnsMinerals(cell)) {
            // A cell with terrain is entered three times, which gives it three chances in the draw
            // of PickSpread.
            const int entries = CellTerrainOccupier(cell) != nullptr ? 3 : 1;
            for (int i = 0; i < entries; ++i) EnterCandidate(spread_, spreadCount_, number);
        }
    }
    scanPosition_ = static_cast<int16_t>(position);
}

void CellMap::PickGrowth(int32_t picks) {
    for (int32_t i = 0; i < picks && growthCount_ > 0; ++i) {
        Cell& cell = CellAt(growth_[RandomBetween(0, growthCount_ - 1)]);
        // Tested again because the cell may have changed since it was scanned, or been drawn
        // twice: at 10 the first draw makes it 11 and the second does nothing.
        if (cell.land == LandType::Mineral && cell.overlayData < 11) ++cell.overlayData;
    }
    // Emptied even if candidates remain, so the next pass starts from a fresh list.
    growthCount_ = 0;
}

void CellMap::PickSpread(int32_t picks) {
    for (int32_t i = 0; i < picks && spreadCount_ > 0; ++i) {
        const CellNumber number = spread_[RandomBetween(0, spreadCount_ - 1)];
        // A candidate outside the playable area uses up its pick without spreading.
        if (!InMapBounds(number)) continue;
        Cell& cell = CellAt(number);
        const int32_t start = RandomBetween(0, 7);
        for (int32_t step = 0; step < 8; ++step) {
            // Tries all eight directions from a random one, wrapping round: a start of 6 gives 6,
            // 7, 0, 1 and so on to 5. The random start keeps spread from favouring one side.
            Cell& neighbour = CellNeighbour(cell, (start + step) & 7);
            if (CellPickObject(neighbour, 0, 0) != nullptr || neighbour.land != LandType::Clear ||
                neighbour.overlay != kNoOverlay || IsBridge(neighbour.templateType))
                continue;
            const int8_t mineral =
                static_cast<int8_t>(RandomBetween(kOverlayFirstMineral, kOverlayLastMineral));
            CreateOverlay(mineral, CellNumberOf(neighbour), HouseId::kNone);
            // Set after the overlay is created, so the new patch starts at stage 1 whatever
            // creation left there.
            neighbour.overlayData = 1;
            break;
        }
    }
    spreadCount_ = 0;
}

void CellMap::GrowMinerals() {
    if (!SpecialOptionOn(kSpecialMineralGrows) && !SpecialOptionOn(kSpecialMineralSpreads)) return;
    ScanForCandidates();
    // Nothing grows until the pass has covered the whole map; before that, calls only collect
    // candidates.
    if (scanPosition_ < kMapCellCount) return;
    // Two draws from each list in a multiplayer game or with the faster option, otherwise one.
    const int32_t picks = SpecialOptionOn(kSpecialMineralGrowsFaster) || GameType != GameMode::Single ? 2 : 1;
    scanPosition_ = 0;
    scanFlags_ ^= 1;
    PickGrowth(picks);
    PickSpread(picks);
}

GameObject* CellMap::ClosestObject(Coordinate coord) {
    const CellNumber centre = CoordToCell(coord);
    const HouseId player = LocalPlayerHouse();
    GameObject* closest = nullptr;
    int32_t closestDistance = 0;
    for (const int16_t offset : kClosestOffsets) {
        const int32_t number = centre + offset;
        if (!InMapBounds(number)) continue;
        const Cell& cell = CellAt(static_cast<CellNumber>(number));
        for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
            // Another side's cloaked object is passed over, so the player cannot find it by
            // pointing there; the player's own cloaked objects still count.
            if (object->IsCombatObject() && object->Owner() != player &&
                static_cast<const CombatObject*>(object)->cloak == CloakState::Cloaked)
                continue;
            int32_t distance;
            if (object->Kind() == ObjectKind::Building) {
                // A building is measured to the centre of the cell being looked at, not its own
                // centre, so any cell of a large one can be hit.
                distance = CoordDistance(coord, CellCenterCoord(cell));
                if (distance > kClosestReach) continue;
            } else {
                distance = CoordDistance(coord, object->CenterCoord());
            }
            if (closest == nullptr || distance < closestDistance) {
                closest = object;
                closestDistance = distance;
            }
        }
    }
    // Testing the winner is enough: if the nearest object is out of reach, so are the rest.
    return closest != nullptr && closestDistance <= kClosestReach ? closest : nullptr;
}

// True when the visited cells pass every test. It is not purely a read, because CellFirstOccupier
// unlinks inactive objects from the head of a list.
bool CellMap::ValidateMap() {
    return ForEachUnclearedCell([](Cell& cell, uint32_t) {
        if (cell.templateType >= kTemplateTypeCount && cell.templateType != kNoTemplate) return false;
        if (cell.templateType != kNoTemplate) {
            // The type was checked above, so the index stays inside the table. A template of 3 by
            // 2 icons accepts 0 to 5, less those marked empty.
            const TemplateTypeRow& row = TemplateTypeTable[cell.templateType];
            if (cell.icon >= row.width * row.height || TemplateIconIsEmpty(cell.templateType, cell.icon))
                return false;
        }
        if (cell.overlay < -1 || cell.overlay >= kOverlayTypeCount) return false;
        if (cell.smudge < -1 || cell.smudge >= kSmudgeTypeCount) return false;
        if (static_cast<int>(cell.land) < 0 || static_cast<int>(cell.land) >= kLandTypeCount) return false;
        if (GameObject* first = CellFirstOccupier(cell); first != nullptr && !IsSaneObject(first))
            return false;
        for (GameObject* object : cell.overlappers) {
            if (object != nullptr && !IsSaneObject(object)) return false;
        }
        return true;
    });
}
