#pragma once

#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "world/game_state.h"
#include "world/house.h"

// An ORCA and a HELI for the computer's side that is not the player's, on the first cells of row 24
// that take them, sent to hunt: the demo scenarios bring no aircraft of their own. False when one
// could not be made or placed.
inline bool AddHuntingAircraft() {
    const HouseId side = PlayerHouse != nullptr && PlayerHouse->Id() == HouseId::kGoodGuy ? HouseId::kBadGuy
                                                                                          : HouseId::kGoodGuy;
    int32_t column = 12;
    for (const int32_t type : {AircraftId::kOrca, AircraftId::kHelicopter}) {
        Aircraft* aircraft = CreateAircraft(type, side);
        if (aircraft == nullptr) return false;
        bool placed = false;
        ++ScenarioSetupDepth;
        for (; !placed && column < 52; ++column)
            placed = aircraft->PlaceOnMap(CellToCoord(static_cast<CellNumber>(24 * 64 + column)), 0);
        --ScenarioSetupDepth;
        if (!placed) return false;
        aircraft->AssignMission(Mission::Hunt);
    }
    return true;
}
