#pragma once

#include <string>
#include <vector>

#include "tools/lib/draw_canvas.h"

// The effects' and projectiles' shapes.

// The names ("FBALL1", "120mm", ...) of every animation and visible projectile type, each once,
// without the dinosaurs (their death animations play the vehicle bodies).
std::vector<std::string> EffectShapeNames();
// Every frame of "NAME.SHP"; empty for a name without art.
std::vector<Canvas> EffectFrames(const std::string& name);
