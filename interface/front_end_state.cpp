#include "interface/front_end_state.h"

FrontEndRunState TheFrontEndRun;
FrontEndGameState TheFrontEndGame;

void ResetFrontEndRun() { TheFrontEndRun = FrontEndRunState{}; }

void ResetFrontEndGame() { TheFrontEndGame = FrontEndGameState{}; }
