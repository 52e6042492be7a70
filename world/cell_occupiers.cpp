// The cell operations on the objects standing in and reaching into a cell, and the drawing of a cell.
#include <cstdint>

#include "core/icon_set.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "core/text_window.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/placement_cursor.h"
#include "world/smudge.h"
#include "world/tile_template.h"

namespace {

// Units and aircraft share one bit. Kinds not named here give 0, so adding or removing them leaves
// the cell's occupancy as it is, and they count only through the occupier list.
uint8_t OccupancyBitOf(const GameObject* object) {
    switch (object->Kind()) {
        case ObjectKind::Unit:
        case ObjectKind::Aircraft: return kOccupiedByVehicle;
        case ObjectKind::Building: return kOccupiedByBuilding;
        case ObjectKind::Terrain: return kOccupiedByTerrain;
        default: return 0;
    }
}

}  // namespace

void MarkDiscoveredByPlayer(GameObject* object) {
    const HouseId player = LocalPlayerHouse();
    if (player != HouseId::kNone) object->MarkDiscoveredBy(player);
}

// Drops inactive objects from the head of the list for good, which is why the cell is not const.
// Inactive ones behind an active head stay, so code walking the list must still test for them
// where it matters.
GameObject* CellFirstOccupier(Cell& cell) {
    while (cell.occupiers != nullptr && !cell.occupiers->IsActive()) cell.occupiers = cell.occupiers->next;
    return cell.occupiers;
}

// New occupiers go in at the head, so among several of a kind the latest added is found.
GameObject* CellOccupierOfKind(const Cell& cell, ObjectKind kind) {
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
        if (object->Kind() == kind) return object;
    }
    return nullptr;
}

GameObject* CellBuildingOccupier(const Cell& cell) { return CellOccupierOfKind(cell, ObjectKind::Building); }
GameObject* CellTerrainOccupier(const Cell& cell) { return CellOccupierOfKind(cell, ObjectKind::Terrain); }
GameObject* CellUnitOccupier(const Cell& cell) { return CellOccupierOfKind(cell, ObjectKind::Unit); }

// Takes a pixel position within the cell, y before x, and returns the combat object whose centre
// lies nearest. There is no distance limit: a lone combat object is returned wherever the point
// is.
GameObject* CellObjectNearPoint(const Cell& cell, int32_t pixelY, int32_t pixelX) {
    // Clearing the low byte of each half moves the centre back to the cell's corner, from which
    // the pixel offset is counted.
    const Coordinate corner = CellCenterCoord(cell) & 0xFF00FF00;
    // A cell is 24 pixels or 256 coordinate units wide; adding 12 before the division rounds to
    // the nearest unit. Pixel 12 gives 3084 / 24 = 128, the middle, and pixel 1 gives 268 / 24 =
    // 11.
    const Coordinate point = corner + MakeCoord(static_cast<uint32_t>((pixelX * 256 + 12) / 24),
                                                static_cast<uint32_t>((pixelY * 256 + 12) / 24));
    GameObject* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
        if (!object->IsCombatObject()) continue;
        const int32_t distance = CoordDistance(object->CenterCoord(), point);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = object;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Aircraft win over everything on the ground, and terrain is chosen only when no combat object is
// there. PickSpread passes 0, 0 because it needs to know only whether anything is present.
GameObject* CellPickObject(const Cell& cell, int32_t pixelY, int32_t pixelX) {
    if (GameObject* aircraft = CellOccupierOfKind(cell, ObjectKind::Aircraft)) return aircraft;
    if (GameObject* near = CellObjectNearPoint(cell, pixelY, pixelX)) return near;
    return CellTerrainOccupier(cell);
}

bool IsCellClear(const Cell& cell) { return IsCellClearWithout(cell, nullptr); }

// Answers as if the lifted object had already left, so an object can be tested against a cell it
// still occupies. With null, every active occupier blocks.
bool IsCellClearWithout(const Cell& cell, const GameObject* lifted) {
    // During scenario setup every cell counts as clear. DropRandomCrate sets the depth to 0 around
    // its search to get a real answer.
    if (ScenarioSetupDepth != 0) return true;
    uint8_t occupancy = cell.occupancy;
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
        if (object == lifted) {
            // The bit is taken from a local copy; the cell itself stays unchanged.
            occupancy &= static_cast<uint8_t>(~OccupancyBitOf(object));
        } else if (object->IsActive()) {
            return false;
        }
    }
    // A bit still set blocks the cell even when the list shows no active object.
    if (occupancy != 0 || (cell.flags & kCellHouseFlag)) return false;
    // A bib blocks only while the cell has an owner; the smudge alone leaves it free.
    if (IsBibSmudge(cell.smudge) && cell.owner != HouseId::kNone) return false;
    if (IsWallOverlay(cell.overlay)) return false;
    return LandRowOf(cell.land).buildable != 0;
}

int32_t CellRadarColor(const Cell& cell, bool noTerrain) {
    // A building's house colour comes first, even with noTerrain, which suppresses just the land
    // colour.
    if (const GameObject* building = CellBuildingOccupier(cell)) {
        return HouseColorOf(building->Owner());
    }
    return noTerrain ? 0 : LandRowOf(cell.land).radarColor;
}

void CellAddOccupier(Cell& cell, GameObject* object) {
    if (object == nullptr) return;
    // An object already in the list is left where it is, since linking it again would make the
    // list run in a circle.
    for (GameObject* in = cell.occupiers; in != nullptr; in = in->next) {
        if (in == object) return;
    }
    object->next = cell.occupiers;
    cell.occupiers = object;
    GameMap->PlotRadar(CellNumberOf(cell));
    // Outside single player the object is marked as discovered even when the cell is not visible.
    if ((cell.flags & kCellVisible) || GameType != GameMode::Single) MarkDiscoveredByPlayer(object);
    cell.occupancy |= OccupancyBitOf(object);
}

void CellRemoveOccupier(Cell& cell, GameObject* object) {
    if (object == nullptr) return;
    // Walks the links rather than the objects, so removing the head works the same way as removing
    // a later entry.
    for (GameObject** link = &cell.occupiers; *link != nullptr; link = &(*link)->next) {
        if (*link != object) continue;
        *link = object->next;
        // Cleared so that the removed object no longer points into this cell's list. The loop must
        // stop here, as the link it stands on has changed.
        object->next = nullptr;
        break;
    }
    GameMap->PlotRadar(CellNumberOf(cell));
    cell.occupancy &= static_cast<uint8_t>(~OccupancyBitOf(object));
}

void CellAddOverlapper(Cell& cell, GameObject* object) {
    if (object != nullptr) CellAddOverlapper(cell, CellNumberOf(cell), object);
}

void CellRemoveOverlapper(Cell& cell, GameObject* object) {
    CellRemoveOverlapper(cell, CellNumberOf(cell), object);
}

void CellRedraw(Cell& cell, bool forced) { CellRedraw(cell, CellNumberOf(cell), forced); }

// Without forced, a cell already marked is skipped, so repeated calls in one frame cost little. A
// cell out of view is skipped even when forced.
void CellRedraw(Cell& cell, CellNumber number, bool forced) {
    if (!GameMap->IsCellInView(number)) return;
    if (!forced && IsCellMarkedForRedraw(number)) return;
    GameMap->FlagToRedraw(false);
    GameMap->FlagTacticalRedraw();
    // Marked before the objects are notified, so an unforced redraw of this cell that they cause
    // finds the mark and ends there.
    CellRedrawMap.SelectBit(number);
    CellRedrawMap.SetCachedValue(1);
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next)
        object->MarkOnMap(MarkMode::Changed);
    // Objects standing elsewhere but reaching into this cell are notified too, as their part here
    // has to be drawn again.
    for (GameObject* object : cell.overlappers) {
        if (object != nullptr) object->MarkOnMap(MarkMode::Changed);
    }
}

void ScatterCellObjects(Cell& cell, Coordinate from, bool forced, ScatterScope scope) {
    const bool everyone = EveryoneScatters(scope);
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
        // Unless the scope covers everyone, only combat objects outside human control move. An
        // object whose owner has no house counts as not human.
        if (!everyone) {
            if (!object->IsCombatObject()) continue;
            const HouseId owner = object->Owner();
            const House* house = HouseAt(owner);
            if (house != nullptr && house->IsHuman()) continue;
        }
        object->Scatter(from, forced, scope);
    }
}

void UncloakCellObjects(Cell& cell) {
    for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) object->Shimmer();
}

void AdjustThreatNearCell(const Cell& cell, int32_t value, HouseId house) {
    // Threat is kept by region, so neighbouring cells of one region give the same result.
    SpreadThreatFromSide(house, value, RegionOfCell(CellNumberOf(cell)));
}

// Draws from the ground up: template icon, smudge, overlay, placement square, flag. Each covers
// what came before, so the order matters. The position is given as y before x.
void CellDraw(const Cell& cell, int32_t y, int32_t x) {
    if (CurrentDrawSurface == nullptr) return;
    const TextWindow& window = TextWindows[kTacticalWindow];
    // The window's x and width are in text columns and are turned into pixels here, while y and
    // height are used as they are.
    const int32_t clipX = window.x * kTextWindowColumnPixels;
    const int32_t clipWidth = window.width * kTextWindowColumnPixels;
    // A cell without a template (or whose template has no icon set) shows the clear template's icon
    // for its position; the clear template's set holds one icon for each of the 4 × 4 positions.
    const bool clear = cell.templateType == kNoTemplate || TemplateShape(cell.templateType) == nullptr;
    const uint8_t templateType = clear ? kClearTemplate : cell.templateType;
    const uint8_t icon = clear ? ClearTileIcon(cell) : cell.icon;
    const uint8_t* iconSet = TemplateShape(templateType);
    // The clear icon is computed from the cell's position, so it is checked against the number of
    // icons in the set; a template's own icon is checked for being empty instead.
    const bool drawable = clear ? iconSet != nullptr && icon < IconSetIconCount(iconSet)
                                : !TemplateIconIsEmpty(templateType, icon);
    if (drawable) {
        DrawIconClipped(*CurrentDrawSurface, iconSet, icon, x, y, nullptr, clipX, window.y, clipWidth,
                        window.height);
    }
    if (const SmudgeType* smudge = SmudgeTypeAt(cell.smudge)) smudge->DrawSmudge(cell.smudgeData, x, y);
    if (const OverlayType* overlay = OverlayTypeAt(cell.overlay))
        overlay->DrawOverlayIcon(cell.overlayData, x, y);
    // The placement cursor's squares: allowed (icon 0) or refused (icon 2). A footprint that may not
    // stand where it is (away from the base) is refused in every square, so the player sees why a
    // click there does nothing.
    const uint8_t* placement_icons =
        (cell.flags & kCellPlacementGrid) ? RetrieveMixData("TRANS.ICN") : nullptr;
    if (placement_icons != nullptr) {
        // The type is tested first, so without a pending placement the square shows as refused.
        const bool allowed = PendingPlacementType != nullptr && PlacementCursorAllows() && IsCellClear(cell);
        DrawIconClipped(*CurrentDrawSurface, placement_icons, allowed ? 0 : 2, x, y, nullptr, clipX, window.y,
                        clipWidth, window.height);
    }
    const uint8_t* flag = (cell.flags & kCellHouseFlag) ? FlagShape() : nullptr;
    if (flag != nullptr) {
        const House* owner = HouseAt(cell.owner);
        // With no house for the owner, the flag is drawn in its own colours.
        const uint8_t* remap = owner != nullptr ? HouseColorRemap(*owner, true, false) : nullptr;
        // The animation runs through frames 0 to 13 and starts over at game frame 14. Adding 12 to
        // both coordinates aims at the middle of the 24-pixel cell.
        FrontEnd().draw_shape(flag, static_cast<int32_t>(GameFrame % 14), x + 12, y + 12, kTacticalWindow,
                              remap != nullptr ? 0x120 : 0x20, remap, nullptr);
    }
}
