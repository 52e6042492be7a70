#pragma once

#include "world/event_execute.h"

// The sides' part of what executed events act on, by side pool index. The game's EventWorld derives
// from it and adds the objects, teams, animations and options.
class HouseEventWorld : public EventWorld {
  public:
    bool HouseExists(int house) override;
    bool IsAlliedWithHouse(int house, int other) override;
    void FormAlliance(int house, int other) override;
    void BreakAlliance(int house, int other) override;
    void ScheduleHouseDestruction(int house) override;
    void PlaceFinishedObject(int house, CellNumber cell, ObjectKind kind) override;
    void StartProduction(int house, int32_t type_id, ObjectKind kind) override;
    void HoldProduction(int house, ObjectKind kind) override;
    void CancelProduction(int house, ObjectKind kind) override;
    void FireSpecialWeapon(int house, CellNumber cell, int weapon) override;
    void SellWallAt(int house, CellNumber cell) override;
    const char* HouseName(int house) override;
    int HouseColor(int house) override;
    int HouseTypeOf(int house) override;
};
