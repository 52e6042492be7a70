#include "tests/world/save_fixture.h"
#include "world/house.h"

void MakeTestSides(int32_t player) {
    ResetHouseState();
    AllocateHouse(0);
    AllocateHouse(1);
    SetPlayerHouse(HouseAt(player));
}

int32_t LiveSideCount() { return HousePool.LiveCount(); }
int32_t PlayerSideId() { return PlayerHouse != nullptr ? PlayerHouse->Id() : -1; }
int32_t SideCredits(int32_t id) { return HouseAt(id) != nullptr ? HouseAt(id)->Credits() : -1; }
void SetSideCredits(int32_t id, int32_t credits) {
    if (House* house = HouseAt(id)) house->SetCredits(credits);
}
void SetBuildLevelAndGrace(int32_t level, int32_t grace) {
    BuildLevel = level;
    StartGraceFrames = grace;
}
