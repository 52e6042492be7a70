#pragma once

#include <string>
#include <vector>

#include "tools/lib/draw_canvas.h"

// The buildings' shapes, each a canvas of the footprint's size (24 pixels a cell).

// Frames of the build-up ("NAMEMAKE.SHP"), played forward while the building goes up and backward
// when it is sold.
constexpr int kBuildupFrames = 15;

// The main shape "NAME.SHP": its loops, the damaged looks and the rubble, in the order the game's
// drawing picks them; empty for a name without art here (walls, civilian buildings).
std::vector<Canvas> BuildingFrames(const std::string& name);
std::vector<Canvas> BuildupFrames(const std::string& name);
// The finished building as its sidebar icon shows it (a wall: a short run of it).
Canvas BuildingPicture(const std::string& name);
// The weapons factory's door: stages 0 (shut) to 9 (open), then the same below half strength.
std::vector<Canvas> WeaponsFactoryDoorFrames();
