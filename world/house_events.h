#pragma once

#include "world/event_execute.h"

// The sides' part of what executed events act on, by side pool slot. The game's EventWorld derives
// from it and adds the objects, teams, animations and options.
class HouseEventWorld : public EventWorld {
  public:
    bool HouseExists(HouseSlot house) override;
    bool IsAlliedWithHouse(HouseSlot house, HouseSlot other) override;
    void FormAlliance(HouseSlot house, HouseSlot other) override;
    void BreakAlliance(HouseSlot house, HouseSlot other) override;
    void ScheduleHouseDestruction(HouseSlot house) override;
    void PlaceFinishedObject(HouseSlot house, CellNumber cell, ObjectKind kind) override;
    void StartProduction(HouseSlot house, int32_t type_id, ObjectKind kind) override;
    void HoldProduction(HouseSlot house, ObjectKind kind) override;
    void CancelProduction(HouseSlot house, ObjectKind kind) override;
    void FireSpecialWeapon(HouseSlot house, CellNumber cell, int weapon) override;
    void SellWallAt(HouseSlot house, CellNumber cell) override;
    const char* HouseName(HouseSlot house) override;
    int HouseColor(HouseSlot house) override;
    int HouseTypeOf(HouseSlot house) override;
};
