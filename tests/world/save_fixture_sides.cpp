/*
 * Turns the plain side numbers of the saved-game tests into house ids, so that those tests need no
 * house type.
 */
#include "tests/world/save_fixture.h"
#include "world/house.h"

void MakeTestSides(int32_t player) {
    ResetHouseState();
    AllocateHouse(HouseId::kGoodGuy);
    AllocateHouse(HouseId::kBadGuy);
    // Looked up only now, since both houses must be allocated first.
    SetPlayerHouse(HouseAt(HouseIdOf(player)));
}

void SetPlayerSide(int32_t player) { SetPlayerHouse(HouseAt(HouseIdOf(player))); }
int32_t LiveSideCount() { return HousePool.LiveCount(); }
int32_t PlayerSideId() { return IndexOf(LocalPlayerHouse()); }
int32_t SideCredits(int32_t id) {
    // -1 tells a side that was not made from one with 0 credits.
    return HouseAt(HouseIdOf(id)) != nullptr ? HouseAt(HouseIdOf(id))->Credits() : -1;
}
void SetSideCredits(int32_t id, int32_t credits) {
    // Without such a house nothing is set.
    if (House* house = HouseAt(HouseIdOf(id))) house->SetCredits(credits);
}
void SetBuildLevelAndGrace(int32_t level, int32_t grace) {
    BuildLevel = level;
    StartGraceFrames = grace;
}
