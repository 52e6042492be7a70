#pragma once

#include <vector>

#include "tools/lib/demo_set.h"

// The files of the screens between missions: the score screens' background animations and shapes,
// the territory screen's globe and map animations, its click maps (each country region painted in
// its click value, where the country shapes and the map's land lie too) and its dark palettes.
std::vector<DemoMember> ScoreScreenMembers();
