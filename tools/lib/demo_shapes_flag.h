#pragma once

#include <vector>

#include "tools/lib/draw_canvas.h"

// The flag of a capture-the-flag game, "FLAGFLY.SHP": 14 frames of a pennant waving on its pole,
// drawn centred on the flag's cell (or on the vehicle that carries it) in the side colours, so that
// each house's remap shows its own flag.
constexpr int kFlagFrames = 14;
std::vector<Canvas> FlagFrames();
