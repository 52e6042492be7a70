#include "interface/front_end_state.h"

#include "core/memory.h"

FrontEndRunState TheFrontEndRun;
FrontEndGameState TheFrontEndGame;

void ResetFrontEndRun() {
    // The picture palette is the run's own block: a new run gives back the one the last run took.
    if (TheFrontEndRun.picture_palette != nullptr) MemRelease(TheFrontEndRun.picture_palette);
    TheFrontEndRun = FrontEndRunState{};
}

void ResetFrontEndGame() { TheFrontEndGame = FrontEndGameState{}; }
