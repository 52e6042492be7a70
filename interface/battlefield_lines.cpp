/*
 * Draws lines over the battle map, turning world coordinates into pixels through the installed
 * map. The beam goes straight to the screen and needs a redraw to remove it, while the planned
 * path goes to the current drawing surface through a view limited to the tactical window.
 */
#include "interface/battlefield_lines.h"

#include "core/draw_primitives.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "core/timer.h"
#include "core/video_state.h"
#include "interface/display_steps.h"
#include "interface/tactical_map.h"
#include "objects/game_object.h"
#include "objects/mobile_object.h"
#include "objects/path_find.h"
#include "world/cell_map.h"

namespace {

// Null when no map is installed or it is of another kind, so callers must test the result.
const TacticalMap* BattleMap() { return dynamic_cast<const TacticalMap*>(GameMap); }

}  // namespace

void DrawLaserBeam(Coordinate from, Coordinate to) {
    const TacticalMap* map = BattleMap();
    if (map == nullptr || VideoModeGet() != kVideoMode13) return;
    // Clipping comes before the conversion, since a beam may start or end outside the view and a
    // point that does not convert abandons the whole beam.
    if (!map->ClipSegmentToView(from, to)) return;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!map->CoordToPixel(from, x1, y1) || !map->CoordToPixel(to, x2, y2)) return;
    // The conversion counts from the view's corner; the screen from its own.
    x1 += map->ViewX();
    x2 += map->ViewX();
    y1 += map->ViewY();
    y2 += map->ViewY();
    // The outer lines start beside the core but share its end point: from x1 = 100 they leave at
    // 99 and 101, so the beam narrows towards the target. The core is drawn last and stays on top
    // where they meet.
    ViewDrawLine(ScreenSurface, x1 - 1, y1, x2, y2, kBeamEdgeColour);
    ViewDrawLine(ScreenSurface, x1 + 1, y1, x2, y2, kBeamEdgeColour);
    ViewDrawLine(ScreenSurface, x1, y1, x2, y2, kBeamCoreColour);
    WaitTicks(1);
    // The beam is on the screen only: a complete redraw puts back every pixel that differs.
    FlagDisplayRedraw(true);
}

void DrawPlannedPath(GameObject& object) {
    const TacticalMap* map = BattleMap();
    const ObjectKind kind = object.Kind();
    if (map == nullptr || CurrentDrawSurface == nullptr ||
        (kind != ObjectKind::Unit && kind != ObjectKind::Infantry))
        return;
    const MobileUnit& mover = static_cast<const MobileUnit&>(object);
    const TextWindow& window = TextWindows[kTacticalWindow];
    PixelView view(CurrentDrawSurface, window.x * kTextWindowColumnPixels, window.y,
                   window.width * kTextWindowColumnPixels, window.height);
    CellNumber cell = CoordToCell(object.coord);
    int32_t x = 0, y = 0;
    bool shown = map->CoordToPixel(CellToCoord(cell), x, y);
    for (const uint8_t facing : mover.path) {
        if (facing == kPathEnd) break;
        if (facing >= AdjacentCellOffset.size()) continue;  // a step the smoothing took out
        // Added up in a signed 32-bit value, so that a step off the map is caught before the
        // number is narrowed to a CellNumber.
        const int32_t next = cell + AdjacentCellOffset[facing];
        if (!CellOnMap(next)) break;
        cell = static_cast<CellNumber>(next);
        int32_t next_x = 0, next_y = 0;
        const bool next_shown = map->CoordToPixel(CellToCoord(cell), next_x, next_y);
        // A line needs both ends in view. A hidden cell only interrupts the chain: the walk goes
        // on, and drawing resumes at the next two neighbouring cells that are both shown.
        if (shown && next_shown) ViewDrawLine(view, x, y, next_x, next_y, kPlannedPathColour);
        x = next_x;
        y = next_y;
        shown = next_shown;
    }
}
