#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_set.h"

// The demo set's animations (TRANSIT.MIX) and movies (MOVIES.MIX): scenes drawn by code in the game's
// palette, a globe for the territory screens, a turning emblem for the side choice, banners for the
// score screen and the side choice's movies, and the movies of the game's flow (tools/lib/demo_finales.h).

const std::vector<std::string>& DemoAnimationNames();
const std::vector<std::string>& DemoMovieNames();

bool MakeDemoAnimation(const DemoContext& context, const std::string& name, DemoBytes& out,
                       std::string& error);
bool MakeDemoMovie(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error);
