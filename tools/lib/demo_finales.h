#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_set.h"

// The demo set's movies of the game's flow (the logo, the intro, the trailers and both campaigns'
// finales) and the pictures and sounds of the finales: short scenes drawn by code in the game's
// palette, each with a few notes of synthesised sound.

const std::vector<std::string>& DemoFlowMovieNames();
bool MakeDemoFlowMovie(const DemoContext& context, const std::string& name, DemoBytes& out,
                       std::string& error);

// ATTRACT2.CPS (the trailers' picture), SATSEL.CPS and SATSEL.PAL (the second faction's target
// picture and its palette), ZOLTFINL.AUD and LOOPIE6M.AUD (the leader's words and the music loop).
std::vector<DemoMember> FinaleMembers();

