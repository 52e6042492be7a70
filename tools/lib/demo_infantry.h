#pragma once

#include <string>
#include <vector>

#include "objects/infantry_type.h"
#include "tools/lib/draw_canvas.h"

// The infantry's shapes. The game draws a figure's frame centred 2 pixels left of and 4 below its
// position, so the feet stand 2 right of and 4 above the frame's centre.
constexpr int kInfantryWidth = 24;
constexpr int kInfantryHeight = 32;

// The frames a frame table reaches: one past the highest first + step + 7 × frames per direction.
int InfantryFrameCount(const InfantryFrameTable& table);
// Every frame of "NAME.SHP": each action of the type's frame table posed at each of its steps and
// directions (actions without directions facing south-west).
std::vector<Canvas> InfantryShapeFrames(const std::string& name);
// The figure as its sidebar icon shows it.
Canvas InfantryPicture(const std::string& name);
