#pragma once

#include "objects/coordinate.h"

class GameObject;

// Lines the battle screen draws over the tactical view for the objects: the obelisk's beam and, as a
// development aid, a selected object's planned path.

// The beam's colours: the two outer lines and the core.
constexpr uint8_t kBeamEdgeColour = 125;
constexpr uint8_t kBeamCoreColour = 127;
// The colour of a planned path's lines.
constexpr uint8_t kPlannedPathColour = 15;

// The obelisk's beam from the firing point to the point it hit. When the segment can be clipped to
// the view of the installed battle map and the screen is in the game's mode, three lines are drawn
// straight onto the screen, one pixel left and one right of the firing point in the edge colour and
// from the point itself in the core colour; the beam stays up one tick, then the whole display is
// flagged for redraw, which takes it away again. Nothing is drawn (and nothing waits) otherwise.
void DrawLaserBeam(Coordinate from, Coordinate to);

// The planned path of a vehicle or a soldier as a chain of lines from the centre of the cell it
// stands in to the centre of each cell its path steps into, drawn on the current drawing surface
// inside the tactical view's window. Other objects, and a map that is not the battle screen's, draw
// nothing.
void DrawPlannedPath(GameObject& object);
