#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo_art.h"

// The interface shapes of the demo set: the dialog caption ornaments, the list, slider and music
// buttons, the sidebar strip, its arrows and clocks, the power marker, the tab, the selection and pip
// shapes, the shroud edges, the radar frames of every house tag and the special-weapon icons.

// The names made here, in a fixed order ("OPTIONS.SHP", ..., "RADAR.KEL", ...).
const std::vector<std::string>& InterfaceShapeNames();

// The frames of one of them (empty for a name not made here). All frames of a name have one size.
std::vector<Canvas> InterfaceFrames(const DemoContext& context, const std::string& name);

// TRANS.ICN, the placement marks as an icon-set image: 0 placeable, 1 placeable on rough ground,
// 2 blocked.
std::vector<uint8_t> MakePlacementIcons();
